// The steps of the loader that writes its flash only after the upload: the write request with
// the wait for its end, the check that the reader runs again after the reset, and the reset of
// the access controller.
#include <cstdint>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/progress_marks.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

constexpr std::uint8_t kResetAccessController = 0x64;
constexpr std::uint8_t kReadSoftwareVersion = 0x65;
constexpr std::uint8_t kReadReaderInfo = 0x66;

constexpr char kReaderInfoPage[] = "03 10 20 00 01 00 00";
constexpr std::uint8_t kBootloaderPage = 0x05;
constexpr char kResetMode[] = "03 10 03 10 01 00 00";
constexpr std::uint8_t kResetAccessControllerOnly = 1;

constexpr int kFlashWriteLimitSeconds = 120;
// The port time-out and the pause before the first look while the loader writes.
constexpr int kFlashWriteTimeoutMs = 5000;
constexpr std::uint32_t kFlashWritePauseMs = 5000;
constexpr int kRestartLimitSeconds = 20;
constexpr std::uint32_t kRestartPauseMs = 1000;
constexpr std::uint32_t kMarkPauseMs = 1000;

}  // namespace

bool FlashSession::UpdateFlashAndWait() {
    if (!RunFrameStep("4. Step: Update Flash...", FLASH_FN_DELETE_FLASH, kFrameReplyCapacity, false,
                      /*sayOk=*/false)) {
        Fail(FwUpdErrFlash);
        return false;
    }
    // The loader answers nothing while it writes; the reader information tells when it is done.
    const std::int64_t deadline = QsdmCurrentTime() + kFlashWriteLimitSeconds;
    SetPortTimeout(kFlashWriteTimeoutMs);
    if (!Pause(kFlashWritePauseMs)) {
        return false;
    }
    ProgressMarks marks(engine_);
    for (;;) {
        if (QsdmCurrentTime() > deadline) {
            RestoreSavedTimeout();
            Line("failed: RFC-Bootloader doesn't respond in the space of 2 minutes");
            Fail(FwUpdErrWaitFlash);
            return false;
        }
        reader_.SetDataById(kReaderInfoPage, kBootloaderPage);
        if (reader_.ExecuteCommand(kReadReaderInfo) == 0) {
            Line("...OK");
            return true;
        }
        marks.Mark();
        if (!Pause(kMarkPauseMs)) {
            return false;
        }
    }
}

bool FlashSession::CheckRestart() {
    const std::int64_t deadline = QsdmCurrentTime() + kRestartLimitSeconds;
    if (!Pause(kRestartPauseMs)) {
        return false;
    }
    bool cancelled = false;
    const bool answered = PollOnceASecond(
        deadline, false, [this] { return reader_.ExecuteCommand(kReadSoftwareVersion) >= 0; },
        cancelled);
    if (cancelled) {
        return false;
    }
    if (answered && Pause(kRestartPauseMs) && QsdmCurrentTime() <= deadline) {
        Line("OK");
        return true;
    }
    if (engine_.cancelRequested) {
        return false;
    }
    RestoreSavedTimeout();
    Line("failed: RFC doesn't reboot in the space of 20 seconds");
    Fail(FwUpdErrReset);
    return false;
}

bool FlashSession::ResetAccessController() {
    Header("6. Step: Reset ACC...");
    reader_.SetDataById(kResetMode, kResetAccessControllerOnly);
    const int result = reader_.ExecuteCommand(kResetAccessController);
    if (result == 0) {
        Line("OK");
        return true;
    }
    RestoreSavedTimeout();
    if (result < 0) {
        ReportLibraryFailure(result);
    } else {
        // The reader refused the reset: the access controller still runs its old firmware.
        Line(FormatText("failed (status byte = 0x%02X)", result));
    }
    Fail(FwUpdErrReset);
    return false;
}
