// The RF-controller update through the reader's bootloader terminal: command 0x55 starts the
// bootloader, which then talks characters on the serial line or the USB terminal interface.
// The program wakes its prompt, types "FLASHALL", waits for the NCG byte 'C', sends the image
// in XMODEM-CRC packages (see terminal_package.h), ends the transfer with EOT, waits for the
// flash to be written, types "RESET" and finally resets the reader with command 0x63.
//
// A restart (the user's Yes, or direct mode's one automatic restart) begins again at the
// prompt, without a second 0x55. A cancel or a give-up in the package loop still ends the
// transfer and resets the reader, so that it does not stay in its bootloader. Whenever the
// dialogue gets as far as "RESET", the serial line goes back to the reader's own speed and
// frame before the CPU reset, which must reach the reader there.
#include <algorithm>
#include <array>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/terminal_dialogue.h"
#include "fwupdate/procedures/terminal_package.h"
#include "fwupdate/procedures/terminal_port.h"
#include "fwupdate/text_format.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_records.h"

namespace {

constexpr std::uint8_t kStartFlashLoader = 0x55;
constexpr std::uint8_t kCpuReset = 0x63;
// 0x55 answers this when the reader's EEPROM is damaged.
constexpr int kEepromError = 0x10;

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kNcg = 'C';
constexpr char kPrompt = '>';

using namespace terminal_dialogue;
using Answer = std::array<std::uint8_t, kAnswerRoom>;

// Only this reader type gets a longer refusal text for TCP/IP in RefusedPort.
constexpr int kReaderTypeTbj62U = 61;
// Only this reader type re-finds its USB device after the CPU reset in WaitForReboot; every other
// type just gets a one-second pause.
constexpr int kReaderTypeGhw410 = 92;

// Used on USB as well, both for the prompt exchanges in EnterTerminal and for each receive in
// WaitForNcg, which raises the USB timeout to this value and then sets it back to kUsbTimeoutMs.
constexpr int kSerialTimeoutMs = 10000;
constexpr int kUsbTimeoutMs = 1000;
// Each try is one CR exchange of up to 10 s followed by a 500 ms pause, so five silent tries can
// hold EnterTerminal for about 52.5 s.
constexpr int kPromptTries = 5;
// Counted only for receives that bring no data, and never reset, so five of them in one wait end
// it even when chatter came in between.
constexpr int kNcgFailureLimit = 5;
// Receives that bring data but neither 'C' nor "ERROR": a terminal that only chatters does
// not hold the update for ever.
constexpr int kNcgChatterLimit = 10;
// Measured against TickCount differences in WaitForFlash and matching the "max. 30 seconds" its
// header promises.
constexpr int kFlashWaitMs = 30000;
// Becomes a deadline of 20 * 1000 = 20000 ms after the USB handle is closed in WaitForReboot.
constexpr int kUsbRefindSeconds = 20;

constexpr char kPowerUpAdvice[] =
    "Please finish this application, power-up the Reader and repeat the update again";

// True when `wanted` occurs anywhere in `bytes`; an empty span gives false.
bool Holds(std::span<const std::uint8_t> bytes, std::uint8_t wanted) {
    return std::find(bytes.begin(), bytes.end(), wanted) != bytes.end();
}

// A terminal answer without the line end that comes before it on a serial line (the echo of
// the CR); an answer too short for one is shown whole.
std::span<const std::uint8_t> WithoutLineEcho(std::span<const std::uint8_t> answer) {
    // For a five-byte answer only its last three bytes are shown; a one-byte answer is shown as it
    // is.
    return answer.size() >= 2 ? answer.subspan(2) : answer;
}

// One run of the procedure.
class TerminalUpdate {
public:
    // The session always targets FLASH_TARGET_RFC, and `direct_` is fixed here from the start mode
    // for the whole run, restarts included.
    TerminalUpdate(QSDM_FwUpdModule& engine, std::span<const std::uint8_t> image)
        : engine_(engine),
          session_(engine, FLASH_TARGET_RFC),
          port_(engine),
          image_(image),
          direct_(engine.startMode == FWUPD_MODE_DIRECT) {}

    // Returns with the session's error code set on every failing path; only a run that reaches the
    // end without runFailed clears the last error.
    void Run(FwUpdControllerPart& part, const FlashFlags& flags);

private:
    // kDone moves Run on to the next stage, kRestart sends it back to EnterTerminal without a new
    // 0x55, and kFailed ends Run with its code already set.
    enum class Phase { kDone, kRestart, kFailed };
    // Chooses the error code Run sets after the package loop and the message SendReset gives when
    // RESET cannot be typed.
    enum class TransferEnd { kComplete, kCancelled, kGaveUp };

    bool Prepare(FwUpdControllerPart& part, const FlashFlags& flags);
    bool RefusedPort();
    bool StartBootloader();
    void SetUpPort();
    bool EnterTerminal();
    Phase StartTransfer();
    Phase WaitForNcg();
    Phase SendPackages(TransferEnd& end);
    bool EndTransfer();
    void WaitForFlash();
    bool SendReset(TransferEnd end);
    // Back to the line settings the reader had before the terminal (serial only). The serial
    // library lets the bytes already written leave first.
    void RestoreReaderLine();
    void ResetReader();
    void WaitForReboot();

    // "CAN" typed `times`, each followed by 200 ms, then a CR.
    void AbortTransfer(int times);
    // The user's restart: logged, the transfer aborted with `cans` times "CAN", `text`
    // reported as the start of a new run.
    Phase UserRestart(int cans, const char* text);
    // Types `command` on a serial line one character at a time, each exchanged for its echo
    // within `timeoutMs`; false at the first character that fails.
    bool TypeWithEcho(std::string_view command, int timeoutMs);
    // Asks `question` and the restart question, Yes/No.
    bool AskRestart(const std::string& question);
    void ReportRestart(const char* text);
    // Reported and logged as a line, shown only as far as it was received.
    void ShowReceived(std::span<const std::uint8_t> bytes);
    void Fail(int code) { session_.Fail(code); }

    QSDM_FwUpdModule& engine_;
    FlashSession session_;
    TerminalPort port_;
    std::span<const std::uint8_t> image_;
    const bool direct_;
    // Lets direct mode restart on its own only once per run; after that a FLASHALL failure goes to
    // the restart question.
    bool automaticRestartUsed_ = false;
    // Read in Prepare, before SetUpPort switches the line to 38400 8N1, and written back by
    // RestoreReaderLine just before the CPU reset.
    std::string savedBaud_;
    std::string savedFrame_;
};

// Fails only when the session does not take the part; otherwise it resets the progress display and
// starts it again with the package count, so that the bar counts terminal packages.
bool TerminalUpdate::Prepare(FwUpdControllerPart& part, const FlashFlags& flags) {
    if (!session_.TakeSinglePart(part, image_, flags.hasBank)) {
        return false;
    }
    engine_.ReportProgress(nullptr, false, FWUPD_REPORT_RESET);
    engine_.packetLength = static_cast<int>(kTerminalPackageData);
    engine_.totalPackages = TerminalPackageCount(image_.size());
    engine_.currentPackage = 0;
    engine_.ReportProgress(nullptr, false, FWUPD_REPORT_START);
    savedBaud_ = port_.SerialParameter("Baud");
    savedFrame_ = port_.SerialParameter("Frame");
    session_.AnnounceUpdate();
    return true;
}

// The terminal speaks on serial lines and USB only. A TCP/IP connection is refused before
// 0x55, so that the reader is not left in its bootloader.
bool TerminalUpdate::RefusedPort() {
    // Serial and USB ports pass; every other port is refused before anything is sent to the
    // reader.
    if (port_.serial() || port_.usb()) {
        return false;
    }
    if (session_.reader().GetReaderType() == kReaderTypeGhw410) {
        session_.Line(
            "\r\nThe detected RV VRX.GHW410 has an older RFC-Firmware with the old XModem based\r\n"
            "bootloader.\r\n"
            "This version of FlashWizard does not support XModem based firmware update\r\n"
            "over TCP/IP.\r\n"
            "You have to use an older version of FlashWizard up to V5.1.5.\r\n"
            "Alternatively, you can select the serial port.");
    } else {
        session_.Line("\r\nPort type TCP/IP is not supported for XModem based firmware update.");
    }
    // Returning true means "refused", which makes Run stop before StartBootloader.
    Fail(FwUpdErrPortType);
    return true;
}

bool TerminalUpdate::StartBootloader() {
    session_.Header("1. Step: Start the Flash Loader in the Reader...");
    // Zero is the only answer taken as success; every other answer gets its error text logged and
    // FwUpdErrActivation.
    const int result = session_.reader().ExecuteCommand(kStartFlashLoader);
    if (result == 0) {
        session_.Line("OK");
        return true;
    }
    if (result == kEepromError) {
        // In direct mode the power-up advice goes into the line; otherwise it is shown in a
        // message box.
        if (direct_) {
            session_.Line(
                "failed. The Reader signals EEPROM-Error.\nPlease power-up the Reader and repeat "
                "the update again");
        } else {
            session_.Line("failed");
            engine_.UserInterface().ShowMessage(
                std::string("The Reader signals EEPROM-Error\n") + kPowerUpAdvice, kCaption);
        }
    } else {
        session_.Line("failed");
    }
    std::string text;
    engine_.GetErrorText(text, result);
    session_.LogLine(text);
    Fail(FwUpdErrActivation);
    return false;
}

// The saved serial settings are only restored after RESET, so every terminal exchange in between
// runs at 38400 8N1; a USB port gets just its shorter timeout.
void TerminalUpdate::SetUpPort() {
    if (port_.serial()) {
        port_.SetSerialParameter("Baud", "38400");
        port_.SetSerialParameter("Frame", "8N1");
        port_.SetTimeout(kSerialTimeoutMs);
    } else {
        port_.SetTimeout(kUsbTimeoutMs);
    }
}

void TerminalUpdate::ShowReceived(std::span<const std::uint8_t> bytes) {
    session_.Line(TerminalText(bytes));
}

// A passive receive first catches a prompt the bootloader may already have sent; only without one
// is CR typed, up to five times.
bool TerminalUpdate::EnterTerminal() {
    session_.Line("2. Step: Enter Bootloader Terminal...");
    Answer answer{};
    const int received = port_.Receive(answer);
    if (received > 0) {
        const auto text = std::span<const std::uint8_t>(answer).first(received);
        if (Holds(text, kPrompt)) {
            // The echo is stripped only on a serial line, where the received text begins with it.
            ShowReceived(port_.serial() ? WithoutLineEcho(text) : text);
            return true;
        }
        ShowReceived(text);
    }
    for (int attempt = 0; attempt < kPromptTries; ++attempt) {
        const int got =
            engine_.BootloaderTerminalTransceive(&kCr, 1, answer.data(), kSerialTimeoutMs);
        // A failed exchange still uses up one of the five tries, as does an exchange that returns
        // no data, which shows nothing.
        if (got < 0) {
            engine_.ReportProgress(".", false, FWUPD_REPORT_PROGRESS);
            session_.LogLine("Waiting for Prompt");
        } else if (got > 0) {
            const auto text = std::span<const std::uint8_t>(answer).first(got);
            if (Holds(text, kPrompt)) {
                ShowReceived(WithoutLineEcho(text));
                return true;
            }
            ShowReceived(text);
        }
        platform::Sleep(500);
    }
    constexpr char kNoPrompt[] =
        "Get no response from Bootloader Terminal. Prompt '>' doesn't come";
    // After five tries without '>' the run ends with FwUpdErrActivation; the bootloader started by
    // 0x55 is not reset here.
    if (direct_) {
        session_.LogLine(std::string(kNoPrompt) +
                         "\nPlease power-up the Reader and repeat the update again");
    } else {
        session_.LogLine(kNoPrompt);
        engine_.UserInterface().ShowMessage(
            std::string("Get no response from Bootloader Terminal\nPrompt '>' doesn't come\n") +
                kPowerUpAdvice,
            kCaption);
    }
    Fail(FwUpdErrActivation);
    return false;
}

// The restart question is appended to `question`; true means the user chose Yes.
bool TerminalUpdate::AskRestart(const std::string& question) {
    return engine_.UserInterface().AskYesNo(question + kRestartQuestion, kCaption);
}

// With `times` 3 this sends three "CAN" strings over about 600 ms, then CR; with 0 only the CR
// goes out.
void TerminalUpdate::AbortTransfer(int times) {
    for (int i = 0; i < times; ++i) {
        port_.Transmit("CAN");
        platform::Sleep(200);
    }
    port_.Transmit(std::string(1, static_cast<char>(kCr)));
}

void TerminalUpdate::ReportRestart(const char* text) {
    engine_.ReportProgress(text, false, FWUPD_REPORT_START);
}

// Always yields kRestart, so a caller can return its result straight away.
TerminalUpdate::Phase TerminalUpdate::UserRestart(int cans, const char* text) {
    session_.LogLine("User selects restart of update");
    AbortTransfer(cans);
    ReportRestart(text);
    return Phase::kRestart;
}

// Only the exchange's return value is checked, not whether the echo matches the character sent; an
// empty command gives true.
bool TerminalUpdate::TypeWithEcho(std::string_view command, int timeoutMs) {
    Answer echo{};
    for (const char c : command) {
        const auto character = static_cast<std::uint8_t>(c);
        if (engine_.BootloaderTerminalTransceive(&character, 1, echo.data(), timeoutMs) < 0) {
            return false;
        }
    }
    return true;
}

// On USB the command goes out whole without any echo check, so only a serial line can fail here.
TerminalUpdate::Phase TerminalUpdate::StartTransfer() {
    static constexpr char kCommand[] = "FLASHALL";
    if (port_.usb()) {
        port_.Transmit(kCommand);
    } else if (!TypeWithEcho(kCommand, kSerialTimeoutMs)) {
        engine_.ReportProgress("Error while sending 'FLASHALL'", true, FWUPD_REPORT_PROGRESS);
        // The first failure in direct mode restarts with no question; a second one reaches
        // AskRestart like any other mode.
        if (direct_ && !automaticRestartUsed_) {
            automaticRestartUsed_ = true;
            session_.LogLine("Restart of update");
            AbortTransfer(3);
            return Phase::kRestart;
        }
        if (!AskRestart("Error while sending 'FLASHALL'\n")) {
            Fail(FwUpdErrActivation);
            return Phase::kFailed;
        }
        return UserRestart(3, "\n\nRestart of Update");
    }
    engine_.ReportProgress(kCommand, port_.usb(), FWUPD_REPORT_PROGRESS);
    engine_.AppendUpdateLog(kCommand, false);
    // On a serial line the typed command is only submitted by this CR.
    if (port_.serial()) {
        port_.Transmit(std::string(1, static_cast<char>(kCr)));
    }
    return Phase::kDone;
}

// Ends either with 'C' seen or after giving up: five receives without data, an answer containing
// "ERROR" in any letter case, or ten receives with data but no 'C'.
TerminalUpdate::Phase TerminalUpdate::WaitForNcg() {
    int failures = 0;
    int chatter = 0;
    bool ready = false;
    bool gaveUp = false;
    Answer answer{};
    while (!ready && !gaveUp) {
        if (port_.usb()) {
            port_.SetTimeout(kSerialTimeoutMs);
        }
        const int received = port_.Receive(answer, kSerialTimeoutMs);
        if (received <= 0) {
            ++failures;
            session_.LogLine(
                FormatText(" Failed %d. time with Communication Error: %d", failures, received));
            gaveUp = failures >= kNcgFailureLimit;
            continue;
        }
        const auto bytes = std::span<const std::uint8_t>(answer).first(received);
        // A lone byte counts only if it is 'C'; any other single byte is neither shown nor logged
        // but counts as chatter.
        if (received == 1) {
            ready = bytes[0] == kNcg;
        } else {
            const std::string text = TerminalText(bytes);
            engine_.ReportProgress(text.c_str(), port_.usb(), FWUPD_REPORT_PROGRESS);
            engine_.AppendUpdateLog(text.c_str(), false);
            const std::string upper =
                platform::ToUpperAscii(std::string(bytes.begin(), bytes.end()));
            if (upper.find("ERROR") != std::string::npos) {
                gaveUp = true;
                continue;
            }
            ready = Holds(bytes, kNcg);
        }
        gaveUp = !ready && ++chatter >= kNcgChatterLimit;
    }
    if (port_.usb()) {
        port_.SetTimeout(kUsbTimeoutMs);
    }
    if (ready) {
        return Phase::kDone;
    }
    session_.LogLine(
        "Get no response from the Bootloader Terminal. The NCG-Byte ('C') doesn't come");
    // Direct mode never asks and fails at once with FwUpdErrDeleteFlash, as does a No to the
    // question.
    if (direct_ || !AskRestart("Get no response from the Bootloader Terminal\nThe NCG-Byte ('C') "
                               "doesn't come\n\n")) {
        Fail(FwUpdErrDeleteFlash);
        return Phase::kFailed;
    }
    return UserRestart(3, "\n\nRestart of Update:");
}

// Package numbering starts over at zero on every call, so a restart sends the whole image again
// from its first package.
TerminalUpdate::Phase TerminalUpdate::SendPackages(TransferEnd& end) {
    platform::Sleep(20);
    engine_.currentPackage = 0;
    const bool wizard = engine_.startMode == FWUPD_MODE_WIZARD;
    while (engine_.currentPackage < engine_.totalPackages) {
        // Cancelling is checked only in wizard mode, between packages, and only a confirming
        // answer to the question ends the transfer.
        if (wizard && engine_.cancelRequested &&
            engine_.UserInterface().AskYesNo(kCancelQuestion, kCaption)) {
            session_.LogLine("The user has canceled the update process");
            end = TransferEnd::kCancelled;
            return Phase::kDone;
        }
        // Incremented before the send, so the progress report already shows the package that is
        // about to go out.
        ++engine_.currentPackage;
        engine_.ReportProgress(nullptr, false, FWUPD_REPORT_PROGRESS);
        const int result = engine_.BootloaderTerminalSendPackage(image_);
        switch (result) {
            case kAcknowledged:
                break;
            case kUserCancel:
                end = TransferEnd::kCancelled;
                return Phase::kDone;
            case kRestartAfterError:
            case kRestartAfterReaderCancel: {
                // A reader that cancelled has left the transfer already: no "CAN" for it.
                const int cans = result == kRestartAfterError ? 21 : 0;
                // UserRestart's result is not needed here; the 100 ms pause comes after the abort
                // and before Run returns to the prompt.
                UserRestart(cans, "\n\nRestart of Update");
                platform::Sleep(100);
                return Phase::kRestart;
            }
            // Any other result gives up, but Run still sends EOT and RESET, so the reader does not
            // stay in its bootloader.
            default:
                end = TransferEnd::kGaveUp;
                return Phase::kDone;
        }
    }
    end = TransferEnd::kComplete;
    return Phase::kDone;
}

bool TerminalUpdate::EndTransfer() {
    engine_.ReportProgress("\n", false, FWUPD_REPORT_PROGRESS);
    session_.Header("3. Step: Send EOT to Reader...");
    Answer answer{};
    // EOT is exchanged with the one-second timeout on either port; if it fails, Run returns before
    // RESET and the CPU reset.
    if (engine_.BootloaderTerminalTransceive(&kEot, 1, answer.data(), kUsbTimeoutMs) < 0) {
        session_.Line("failed");
        Fail(FwUpdErrDeleteFlash);
        return false;
    }
    session_.Line("OK");
    platform::Sleep(200);
    port_.Transmit(std::string(1, static_cast<char>(kCr)));
    return true;
}

// Returns at the first answer or after 30 s, and neither way counts as a failure; the flash
// outcome itself is not judged here.
void TerminalUpdate::WaitForFlash() {
    session_.Header("Flash of memory... Please wait (max. 30 seconds)...");
    const std::uint64_t start = platform::Clock::TickCount();
    Answer answer{};
    while (platform::Clock::TickCount() - start < kFlashWaitMs) {
        const int received = port_.Receive(answer);
        if (received > 0) {
            const auto text = std::span<const std::uint8_t>(answer).first(received);
            // The echo is stripped only on a serial line and only when the answer holds the
            // prompt.
            ShowReceived(port_.serial() && Holds(text, kPrompt) ? WithoutLineEcho(text) : text);
            return;
        }
    }
}

// Serial characters get only 500 ms each for their echo; false makes Run stop before the line is
// restored and before the CPU reset.
bool TerminalUpdate::SendReset(TransferEnd end) {
    static constexpr char kCommand[] = "RESET";
    session_.Header("4. Step: Send RESET to Reader...");
    if (port_.usb()) {
        port_.Transmit(kCommand);
    } else if (!TypeWithEcho(kCommand, 500)) {
        // FwUpdErrReset is set only after a complete transfer; a cancelled or abandoned one keeps
        // the code Run has already set.
        if (end == TransferEnd::kComplete) {
            session_.Line(
                "failed.\nBut the update of the firmware was successful.\nPlease power-up the "
                "Reader manually.");
            Fail(FwUpdErrReset);
        } else {
            // The transfer was not complete: its own code stays.
            session_.Line("failed.\nPlease power-up the Reader manually.");
        }
        return false;
    }
    session_.Line("OK");
    if (port_.serial()) {
        port_.Transmit(std::string(1, static_cast<char>(kCr)));
    }
    return true;
}

// Called on USB as well; the values are the ones read in Prepare.
void TerminalUpdate::RestoreReaderLine() {
    port_.SetSerialParameter("Baud", savedBaud_);
    port_.SetSerialParameter("Frame", savedFrame_);
}

// About four seconds of one-second pauses, each shown as a dot, come before the CPU reset; the
// reset's own answer is not checked.
void TerminalUpdate::ResetReader() {
    engine_.ReportProgress("Executing a Reader Reset. Please wait", false, FWUPD_REPORT_PROGRESS);
    engine_.AppendUpdateLog("Executing a Reader Reset.", false);
    for (int i = 0; i < 4; ++i) {
        platform::Sleep(1000);
        engine_.ReportProgress(".", false, FWUPD_REPORT_PROGRESS);
    }
    session_.Line("OK");
    session_.reader().ExecuteCommand(kCpuReset);
}

void TerminalUpdate::WaitForReboot() {
    session_.Header("Waiting for reboot of Reader...");
    QSDM_VRXReaderModule& reader = session_.reader();
    // Types other than TBJ62U get only a one-second pause; a TBJ62U on a serial line returns at
    // once.
    if (reader.GetReaderType() != kReaderTypeTbj62U) {
        platform::Sleep(1000);
        return;
    }
    if (!port_.usb()) {
        return;
    }
    // The device id is taken from the handle before it is closed, because the reopen needs that id
    // after the restart.
    const int handle = reader.GetPortHandle();
    const std::uint32_t deviceId = UsbDeviceIdOf(engine_, handle);
    engine_.UsbCloseDevice(handle);
    const std::uint64_t deadline = platform::Clock::TickCount() + kUsbRefindSeconds * 1000;
    // Each try comes after a one-second pause, and since the check is <= the last try may fall
    // right on the deadline; a positive handle becomes the reader's port.
    while (platform::Clock::TickCount() <= deadline) {
        platform::Sleep(1000);
        const int device = engine_.UsbOpenDevice(deviceId);
        if (device > 0) {
            reader.SetPortHandle(device);
            session_.Line("OK");
            return;
        }
    }
    session_.Line(FormatText("failed after %ds elapsed.", kUsbRefindSeconds));
    Fail(FwUpdErrEnumeration);
}

void TerminalUpdate::Run(FwUpdControllerPart& part, const FlashFlags& flags) {
    if (!Prepare(part, flags) || RefusedPort() || !StartBootloader()) {
        return;
    }
    SetUpPort();
    // The two-second pause comes after the port is set up and before the first prompt is looked
    // for.
    platform::Sleep(2000);
    // Stays kGaveUp unless SendPackages sets it, so it only matters once the package loop has
    // returned kDone.
    TransferEnd end = TransferEnd::kGaveUp;
    for (;;) {
        if (!EnterTerminal()) {
            return;
        }
        Phase phase = StartTransfer();
        if (phase == Phase::kDone) {
            phase = WaitForNcg();
        }
        if (phase == Phase::kDone) {
            phase = SendPackages(end);
        }
        if (phase == Phase::kFailed) {
            return;
        }
        if (phase == Phase::kDone) {
            break;
        }
    }
    // The code is set before EOT and RESET, so a cancelled or abandoned transfer still ends in a
    // reset, with runFailed keeping the clear at the end from happening.
    if (end == TransferEnd::kCancelled) {
        Fail(FwUpdErrUserCanceled);
    } else if (end == TransferEnd::kGaveUp) {
        Fail(FwUpdErrUpload);
    }
    if (!EndTransfer()) {
        return;
    }
    WaitForFlash();
    if (!SendReset(end)) {
        return;
    }
    if (end == TransferEnd::kComplete) {
        session_.Line("Update successfully finished.");
    }
    RestoreReaderLine();
    ResetReader();
    WaitForReboot();
    if (!engine_.runFailed) {
        engine_.SetLastError(0);
    }
    session_.ReportReady();
}

}  // namespace

// Builds a fresh TerminalUpdate for each call, so saved settings and the automatic restart never
// carry over between calls.
void QSDM_FwUpdModule::UpdateRfcViaBootloaderTerminal(QSDM_FwUpdModule& engine,
                                                      FwUpdControllerPart& part,
                                                      std::span<const std::uint8_t> image,
                                                      const FlashFlags& flags) {
    TerminalUpdate(engine, image).Run(part, flags);
}

// Opens a new TerminalPort for each exchange and returns -1 on any port that is neither serial nor
// USB; `answer` must have room for kAnswerRoom bytes.
int QSDM_FwUpdModule::BootloaderTerminalTransceive(const std::uint8_t* data, int count,
                                                   std::uint8_t* answer, int timeoutMs) {
    TerminalPort port(*this);
    if (!port.serial() && !port.usb()) {
        return -1;
    }
    const int result =
        port.Transceive({data, static_cast<std::size_t>(count)}, {answer, kAnswerRoom}, timeoutMs);
    // A 20 ms pause follows every exchange, whatever its result.
    platform::Sleep(20);
    return result;
}
