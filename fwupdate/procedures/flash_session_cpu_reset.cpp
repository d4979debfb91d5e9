// The CPU resets of the FPGA readers: before the update, when the reader says its
// configuration was reset, and after it, when the part asks the RF controller to start again.
// Both reach the reader over the connection that stays open and look for it on TCP/IP again
// afterwards.
#include <cstdint>
#include <string>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Reader command bytes. The hex texts below name the data fields that the commands read or write,
// and are passed to SetDataById as they stand.
constexpr std::uint8_t kBaudRateProbe = 0x52;
constexpr std::uint8_t kCpuReset = 0x63;
constexpr std::uint8_t kReadSoftwareVersion = 0x65;
constexpr std::uint8_t kReadReaderInfo = 0x66;
constexpr std::uint8_t kReadConfigurationBlock = 0x80;

constexpr char kReadBlockNumber[] = "03 10 01 02 01 00 06";
constexpr char kReadBlockLocation[] = "03 10 01 02 01 07 01";
constexpr std::uint8_t kBlock1 = 1;
constexpr char kReaderInfoPage[] = "03 10 20 00 01 00 00";
constexpr std::uint8_t kGeneralPage = 0x00;

// 0x80 answers this when the reader's configuration was reset and wants a restart.
constexpr int kConfigurationReset = 0x10;

// Port time-out while the reader is sought, so each unanswered probe or poll gives up after about
// a second.
constexpr int kSearchTimeoutMs = 1000;
constexpr std::uint32_t kFirstLookPauseMs = 1000;
constexpr std::uint32_t kProbePauseMs = 10;
constexpr int kCpuResetLimitSeconds = 10;
constexpr int kRfcResetLimitSeconds = 30;

}  // namespace

// An answer from 0x80 other than exactly 0x10 lets the update go on without a reset. An error
// result counts here too, and so does any other status.
bool FlashSession::ResetCpuBeforeUpdate() {
    reader_.SetDataById(kReadBlockNumber, kBlock1);
    reader_.SetDataById(kReadBlockLocation, false);
    if (reader_.ExecuteCommand(kReadConfigurationBlock) != kConfigurationReset) {
        return true;
    }
    Header("Waiting for CPU Reset...");
    // Only a negative library result fails the step with -416. A non-zero status from the reader
    // still leads into the wait.
    const int result = reader_.ExecuteCommand(kCpuReset);
    if (result < 0) {
        Fail(FwUpdErrReset);
        ReportLibraryFailure(result);
        return false;
    }
    SetPortTimeout(kSearchTimeoutMs);
    // The deadline is taken before the first pause, so that pause, the probes and any TCP/IP
    // reconnection all share the same 10 s.
    const std::int64_t deadline = QsdmCurrentTime() + kCpuResetLimitSeconds;
    if (!Pause(kFirstLookPauseMs)) {
        return false;
    }
    // Probes every 10 ms until status 0. Each unanswered probe costs up to about 1.01 s with the 1
    // s port time-out.
    while (reader_.ExecuteCommand(kBaudRateProbe) != 0) {
        if (QsdmCurrentTime() > deadline) {
            RestoreSavedTimeout();
            FailWait(kCpuResetLimitSeconds, false);
            return false;
        }
        if (!Pause(kProbePauseMs)) {
            return false;
        }
    }
    RestoreSavedTimeout();
    // On TCP/IP the connection is dropped and rebuilt even after a good probe, within what is left
    // of the deadline. A cancellation has already ended the run, so only a time-out is reported
    // here.
    if (KindOfPortHandle(reader_.GetPortHandle()) == PortHandleKind::kTcp) {
        reader_.Disconnect();
        reader_.SetPortHandle(0);
        bool cancelled = false;
        if (!PollOnceASecond(
                deadline, false, [this] { return ReconnectTcp(); }, cancelled)) {
            if (!cancelled) {
                FailWait(kCpuResetLimitSeconds, false);
            }
            return false;
        }
    }
    Line("reconnected successful");
    return true;
}

// Unlike ResetCpuBeforeUpdate, a reader that does not come back still returns true. Only a failed
// reset or a cancellation returns false.
bool FlashSession::ResetRfc(bool readerInfoPoll) {
    Header("5. Step: Reset RFC...");
    const int result = reader_.ExecuteCommand(kCpuReset);
    if (result < 0) {
        RestoreSavedTimeout();
        Fail(FwUpdErrReset);
        ReportLibraryFailure(result);
        return false;
    }
    Line("OK");
    Header("Waiting for reboot of Reader...");
    SetPortTimeout(kSearchTimeoutMs);
    const std::int64_t deadline = QsdmCurrentTime() + kRfcResetLimitSeconds;
    if (!Pause(kFirstLookPauseMs)) {
        return false;
    }
    if (readerInfoPoll) {
        reader_.SetDataById(kReaderInfoPage, kGeneralPage);
    }
    // Any non-negative result of the poll counts as the reader being back.
    const std::uint8_t poll = readerInfoPoll ? kReadReaderInfo : kReadSoftwareVersion;
    bool cancelled = false;
    // Any status counts: the reader runs again.
    bool back = PollOnceASecond(
        deadline, false, [&] { return reader_.ExecuteCommand(poll) >= 0; }, cancelled);
    if (cancelled) {
        return false;
    }
    const int port = reader_.GetPortHandle();
    // On TCP/IP the reconnection is tried even when the poll found no reader. The result is back
    // only when both succeeded.
    if (port > 0 && KindOfPortHandle(port) == PortHandleKind::kTcp) {
        reader_.Disconnect();
        reader_.SetPortHandle(0);
        const bool connected = PollOnceASecond(
            deadline, false, [this] { return ReconnectTcp(); }, cancelled);
        if (cancelled) {
            return false;
        }
        back = back && connected;
    }
    // The code is -419 even on a USB port, because FailWait is told the port is not USB.
    if (!back) {
        FailWait(kRfcResetLimitSeconds, false);
    }
    if (back) {
        Line("reconnected successful");
    }
    return true;
}
