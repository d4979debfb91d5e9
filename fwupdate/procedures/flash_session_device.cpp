// The steps that need the user or the reader's own CPU: the button press that a handheld
// reader asks for, and the CPU reset that a reader asks for before its loader starts.
#include <memory>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/fwupd_user_interface.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

constexpr std::uint8_t kReadInput = 0x74;
constexpr std::uint8_t kCpuReset = 0x63;
// Bit 0 of the input byte that 0x74 leaves: the button.
constexpr char kButtonInput[] = "03 10 01 00 01 00 01";
// 0x74 answers this when the reader wants a CPU reset before its loader can start.
constexpr int kCpuResetWanted = 0x10;

constexpr std::uint32_t kButtonPollPauseMs = 1000;
constexpr int kButtonLimitSeconds = 30;
constexpr std::uint32_t kResetSettleMs = 1000;
constexpr std::uint32_t kResetPollPauseMs = 10;
constexpr int kResetLimitSeconds = 20;
constexpr int kResetPollTimeoutMs = 1000;

}  // namespace

bool FlashSession::WaitForButtonPress(int promptTemplate) {
    const auto readButton = [this](bool& pressed) {
        const int result = reader_.ExecuteCommand(kReadInput);
        if (result != 0) {
            Line(ErrorText(result));
            Fail(result);
            return false;
        }
        pressed = false;
        reader_.GetDataById(kButtonInput, &pressed);
        return true;
    };
    bool pressed = false;
    if (!readButton(pressed)) {
        return false;
    }
    if (pressed) {
        return true;
    }
    // The prompt goes with this scope: on a press, an error, the time limit and a cancel.
    const std::unique_ptr<FwUpdPrompt> prompt = engine_.UserInterface().ShowPrompt(promptTemplate);
    const std::int64_t shown = QsdmCurrentTime();
    std::int64_t polled = shown;
    bool answered = true;
    while (!pressed && polled - shown <= kButtonLimitSeconds) {
        if (!Pause(kButtonPollPauseMs)) {
            return false;
        }
        polled = QsdmCurrentTime();
        answered = readButton(pressed);
        if (!answered) {
            break;
        }
    }
    // A press that only a poll begun after the limit saw is too late too.
    if (polled - shown > kButtonLimitSeconds) {
        Line(FormatText("Press Button by User failed after %ds elapsed.", kButtonLimitSeconds));
        Fail(FwUpdErrReconnect);
        return false;
    }
    return answered;
}

bool FlashSession::WaitForCpuReset(std::uint8_t pollCommand) {
    if (reader_.ExecuteCommand(kReadInput) != kCpuResetWanted) {
        return true;
    }
    // The reset's own answer may be lost to the reset itself.
    reader_.ExecuteCommand(kCpuReset);
    Header("Waiting for CPU Reset...");
    const std::int64_t deadline = QsdmCurrentTime() + kResetLimitSeconds;
    if (!Pause(kResetSettleMs)) {
        return false;
    }
    SetPortTimeout(kResetPollTimeoutMs);
    bool back = false;
    for (;;) {
        if (reader_.ExecuteCommand(pollCommand) == 0) {
            back = true;
            break;
        }
        if (QsdmCurrentTime() > deadline) {
            break;
        }
        if (!Pause(kResetPollPauseMs)) {
            return false;
        }
    }
    RestoreSavedTimeout();
    if (!back) {
        Line(FormatText("failed after %ds elapsed.", kResetLimitSeconds));
        Fail(FwUpdErrReset);
        return false;
    }
    Line("OK");
    return true;
}
