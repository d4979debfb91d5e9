// One update run of the direct and callback modes, from the connected reader to the update
// sequence.
#include <string>

#include "datamodel/error_codes.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/file_ops.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

// The serial speed and frame search before a run: 300 ms per probe, both protocol frames.
constexpr int kScanTimeoutMs = 300;
constexpr int kScanBothFrames = 3;

}  // namespace

void QSDM_FwUpdModule::ReportCodeText(int code, bool log) {
    std::string text;
    GetErrorText(text, code);
    ReportError(text.c_str(), code);
    if (log) {
        AppendUpdateLog(text.c_str(), true);
    }
}

int QSDM_FwUpdModule::RunUpdate(const std::string& path) {
    // Every way out before the sequence runs is a failed run, whose logs are kept.
    const auto fail = [this](int code) {
        runFailed = true;
        return code;
    };
    // One that ends before the reader is identified still gets its update log, which says
    // what failed, and the run's names for its library logs.
    const auto failUnidentified = [this, &fail](int code, int reportedCode) {
        if (!noUpdateLog) {
            PrepareUpdateLog(/*readerIdentified=*/false);
        }
        ReportCodeText(reportedCode, !noUpdateLog);
        return fail(code);
    };
    readerInfo = ReaderInfo{};

    const int portHandle = readerObject->GetPortHandle();
    if (portHandle <= 0) {
        // Without a port there is no reader to update; a handle of 0 is no error text "OK".
        return failUnidentified(kQsdmErrNotConnected,
                                portHandle < 0 ? portHandle : kQsdmErrNotConnected);
    }
    if (KindOfPortHandle(portHandle) == PortHandleKind::kSerial &&
        (startFlags & FWUPD_FLAG_NO_BAUD_SCAN) == 0 &&
        readerObject->ScanSerialSettings(nullptr, kScanTimeoutMs, kScanBothFrames, nullptr,
                                         nullptr) != 0) {
        return failUnidentified(kQsdmErrNotConnected, kQsdmErrNotConnected);
    }

    const ReaderInfo* record = readerObject->ReadCompleteReaderInfo(kFrameStandard);
    if (record == nullptr) {
        // A reader that wants a login leaves its status, not an error.
        int code = readerObject->GetLastErrorCode();
        if (code == 0) {
            code = readerObject->GetLastStatusByte();
        }
        if (code == 0) {
            code = kQsdmErrNoReaderFound;
        }
        return failUnidentified(code, code);
    }
    readerInfo = *record;

    if (!noUpdateLog) {
        if (const int result = PrepareUpdateLog(); result < 0) {
            return fail(result);
        }
    }
    if (!readerInfo.WasRead(0x00)) {
        ReportCodeText(FwUpdErrMissingReaderInfo, true);
        return fail(FwUpdErrMissingReaderInfo);
    }
    if (const int result = OpenFirmwareFile(path); result != 0) {
        ReportCodeText(result, true);
        return fail(result);
    }
    if (const int result = CheckFirmwareFile(); result != 0) {
        return fail(result);
    }

    if ((startFlags & FWUPD_FLAG_OWN_THREAD) != 0) {
        detachedRunMode_ = startMode;
        if (const int result = StartUpdateWorker(); result != 0) {
            detachedRunMode_ = 0;
            return fail(result);
        }
        return 0;
    }
    const int result = ProcessUpdates();
    if (ReportRunEnd(result)) {
        return result;
    }
    DeleteUpdateLogUnlessKept();
    return 0;
}

void QSDM_FwUpdModule::DeleteUpdateLogUnlessKept() {
    if (noUpdateLog || updateLogPath.empty() || settings.keepLogFiles) {
        return;
    }
    try {
        platform::RemoveFile(updateLogPath);
    } catch (const platform::FileError&) {
        // A log that is already gone is what was wanted.
    }
}
