// One package of the bootloader-terminal update and the reader's answer to it: ACK, NAK (the
// package again, a bounded number of times), CAN (the reader gives up, with its message) or
// anything else.
#include <algorithm>
#include <array>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/terminal_dialogue.h"
#include "fwupdate/procedures/terminal_package.h"
#include "fwupdate/procedures/terminal_port.h"
#include "fwupdate/text_format.h"
#include "platform/clock.h"

namespace {

using namespace terminal_dialogue;

constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kCan = 0x18;

constexpr int kExchangeTimeoutMs = 10000;
constexpr int kMessageTimeoutMs = 1000;
// A package that the reader keeps refusing is not sent for ever.
constexpr int kNakLimit = 10;
constexpr int kFollowUpReceives = 10;

// Reads what the reader sends on into `buffer` behind its first `have` bytes: one receive,
// then, while receives bring data, at most ten more, never beyond the buffer. The number of
// bytes the buffer then holds.
std::size_t ReadMessage(TerminalPort& port, std::array<std::uint8_t, kAnswerRoom>& buffer,
                        std::size_t have, int timeoutMs) {
    for (int receive = 0; receive <= kFollowUpReceives && have < buffer.size(); ++receive) {
        const int got = port.Receive(std::span(buffer).subspan(have), timeoutMs);
        if (got <= 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    return have;
}

}  // namespace

int QSDM_FwUpdModule::BootloaderTerminalSendPackage(std::span<const std::uint8_t> image) {
    const TerminalPackage package = BuildTerminalPackage(image, currentPackage);
    AppendUpdateLog(FormatText("%d. Package...", currentPackage).c_str(), false);
    TerminalPort port(*this);
    const bool direct = startMode == FWUPD_MODE_DIRECT;
    const auto restartOr = [&](const std::string& question, int restart) {
        if (direct) {
            return kGiveUp;
        }
        return UserInterface().AskYesNo(question + kRestartQuestion, kCaption) ? restart : kGiveUp;
    };
    std::array<std::uint8_t, kAnswerRoom> answer{};
    for (int naks = 0;;) {
        const int received = BootloaderTerminalTransceive(
            package.data(), static_cast<int>(package.size()), answer.data(), kExchangeTimeoutMs);
        if (received < 0) {
            AppendUpdateLog(
                FormatText("Error in Reader communication. Error Code: %d", received).c_str(),
                true);
            return restartOr(
                FormatText("Error in Reader communication\nError Code: %d\n\n", received),
                kRestartAfterError);
        }
        const auto bytes = std::span<const std::uint8_t>(answer).first(received);
        if (received > 0 && bytes[0] == kAck) {
            AppendUpdateLog("ACK", true);
            platform::Sleep(20);
            return kAcknowledged;
        }
        if (received > 0 && bytes[0] == kNak && ++naks < kNakLimit) {
            AppendUpdateLog("NAK", true);
            platform::Sleep(100);
            // Before the package goes again, a pending cancel is asked about once more.
            if (startMode == FWUPD_MODE_WIZARD && cancelRequested &&
                UserInterface().AskYesNo(kCancelQuestion, kCaption)) {
                AppendUpdateLog("The user has canceled the update process", true);
                return kUserCancel;
            }
            continue;
        }
        if (received > 0 && bytes[0] == kCan) {
            AppendUpdateLog("CAN", true);
            const auto cans =
                static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), kCan));
            const std::string said = TerminalText(bytes.subspan(std::min(cans, bytes.size())));
            ReportProgress(FormatText("CAN: %s", said.c_str()).c_str(), true,
                           FWUPD_REPORT_PROGRESS);
            const std::size_t length = ReadMessage(port, answer, 0, kMessageTimeoutMs);
            ReportAndLogLine(TerminalText(std::span(answer).first(length)).c_str());
            AppendUpdateLog("The Reader has canceled the update process", true);
            return restartOr("The Reader has cancled the update process\n",
                             kRestartAfterReaderCancel);
        }
        if (received > 0 && bytes[0] == kNak) {
            AppendUpdateLog(FormatText("NAK %d times", naks).c_str(), true);
        }
        ReportAndLogLine(TerminalText(bytes).c_str());
        const std::size_t length =
            ReadMessage(port, answer, static_cast<std::size_t>(received), kExchangeTimeoutMs);
        ReportAndLogLine(TerminalText(std::span(answer).first(length)).c_str());
        AppendUpdateLog("ACK, NAK or CAN requested, but not received", true);
        return restartOr("ACK, NAK or CAN requested, but not received.\n", kRestartAfterError);
    }
}
