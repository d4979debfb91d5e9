// The engine's entry: the start modes and what a start does with the logs.
#include <cstring>
#include <string>

#include "datamodel/error_codes.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/file_ops.h"
#include "platform/path.h"
#include "reader/qscom.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace {

// Longest firmware path and update-log name that a start accepts.
constexpr std::size_t kMaxFirmwarePath = 255;
constexpr std::size_t kMaxUpdateLogName = 511;

QSDM_FwUpdModule::WizardRunner& RegisteredWizardRunner() {
    static QSDM_FwUpdModule::WizardRunner runner = nullptr;
    return runner;
}

bool IsGiven(const char* text) {
    return text != nullptr && *text != '\0';
}

}  // namespace

void QSDM_FwUpdModule::SetWizardRunner(WizardRunner runner) {
    RegisteredWizardRunner() = runner;
}

int QSDM_FwUpdModule::StartUpdate(void* userArgument, const char* firmwarePathText,
                                  const char* updateLogName, const char* logDirectoryText,
                                  int flags, FwUpdProgressCallback callback) {
    if (readerObject == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (WorkerRuns()) {
        // A run that goes on on the worker still uses the reader, the file and the logs.
        return kQsdmErrTaskRunning;
    }
    updateLogPath.clear();
    portLogPath.clear();
    runSuffix.clear();
    const bool directoryGiven = IsGiven(logDirectoryText);
    logDirectory = directoryGiven && std::strlen(logDirectoryText) < kLogDirectoryLimit
                       ? logDirectoryText
                       : "";
    if ((flags & FWUPD_FLAG_NO_LOG) != 0) {
        noUpdateLog = true;
    } else {
        if (IsGiven(updateLogName) && std::strlen(updateLogName) <= kMaxUpdateLogName) {
            updateLogPath = updateLogName;
        }
        if (settings.protocolLogWanted) {
            EnableProtocolLog();
        } else {
            SetReaderParameter("LogFile", "0");
        }
        if (settings.portLogWanted) {
            EnablePortLog();
        } else if (OnSerialPort()) {
            QSCOM_SetPortPara(readerObject->GetPortHandle(), "LogFile", "0");
        }
    }

    const int mode = flags & 0xFF;
    cancelRequested = false;
    runFailed = false;
    noResetInBetween = false;
    severalUpdates = false;
    reuseDecodedImage = false;
    repeatOptionGiven_ = false;

    int result;
    switch (mode) {
        case FWUPD_MODE_DIRECT:
        case FWUPD_MODE_CALLBACK:
            if (firmwarePathText == nullptr) {
                return kQsdmErrNullPointer;
            }
            if (*firmwarePathText == '\0' || std::strlen(firmwarePathText) > kMaxFirmwarePath) {
                if (mode == FWUPD_MODE_CALLBACK) {
                    std::string text;
                    GetErrorText(text, kQsdmErrStringLength);
                    ReportError(text.c_str(), kQsdmErrStringLength);
                }
                result = kQsdmErrStringLength;
                break;
            }
            if (mode == FWUPD_MODE_CALLBACK && callback == nullptr) {
                return kQsdmErrNullPointer;
            }
            // Sets the last error itself: a run that goes on on the worker owns it.
            return StartSingleRun(mode, flags, firmwarePathText, callback, userArgument);
        case FWUPD_MODE_UNSUPPORTED:
            result = kQsdmErrNotSupported;
            break;
        case FWUPD_MODE_WIZARD:
            result = RunWizard(flags, userArgument,
                               directoryGiven ? logDirectoryText : platform::CurrentDirectory());
            break;
        default:
            result = kQsdmErrParameterOutOfRange;
            break;
    }
    SetLastError(result);
    return result;
}

int QSDM_FwUpdModule::StartSingleRun(int mode, int flags, const char* firmwarePathText,
                                     FwUpdProgressCallback callback, void* userArgument) {
    const bool ownThread = (flags & FWUPD_FLAG_OWN_THREAD) != 0;
    if (mode == FWUPD_MODE_CALLBACK) {
        progressCallback = callback;
        callbackArgument = userArgument;
    }
    firmwarePath = firmwarePathText;
    startMode = mode;
    startFlags = flags & 0xFF00;
    busy = true;
    const int result = RunUpdate(firmwarePath);
    const bool workerGoesOn = ownThread && result == 0;
    if (workerGoesOn) {
        // The worker reports, finishes the logs, leaves the last error and clears busy when
        // the run has ended; the start mode and the callback stay until the next start.
        return 0;
    }
    // The run has ended here: its update log takes no line of a later check.
    EndUpdateLog();
    busy = false;
    startMode = 0;
    if (mode == FWUPD_MODE_CALLBACK) {
        progressCallback = nullptr;
        callbackArgument = nullptr;
        if (!noUpdateLog) {
            FinaliseLibraryLogs();
        }
    }
    SetLastError(result);
    return result;
}

int QSDM_FwUpdModule::RunWizard(int flags, void* userArgument,
                                const std::string& workingDirectory) {
    const WizardRunner runner = RegisteredWizardRunner();
    if (runner == nullptr) {
        return kQsdmErrNotSupported;
    }
    callbackArgument = userArgument;
    busy = true;
    startMode = FWUPD_MODE_WIZARD;
    startFlags = flags & 0xFF00;
    repeatOptionGiven_ = (flags & FWUPD_FLAG_REPEAT_OPTION) != 0;
    runner(*this, readerObject, repeatOptionGiven_, workingDirectory);
    mainDialog.reset();
    callbackArgument = nullptr;
    startMode = 0;
    busy = false;
    // The wizard's own outcome is not the program's.
    return 0;
}

void QSDM_FwUpdModule::FinaliseLibraryLogs() {
    const bool keep = runFailed || (startFlags & FWUPD_FLAG_KEEP_LOGS) != 0;
    // Each file operation comes before its switch.
    if (settings.protocolLogActive) {
        if (keep) {
            KeepProtocolLog();
        } else {
            try {
                platform::RemoveFile(protocolLogPath);
            } catch (const platform::FileError&) {
                // A log that is already gone is what was wanted.
            }
        }
        settings.protocolLogActive = false;
        SetReaderParameter("LogFile", "0");
    }
    if (OnSerialPort() && settings.portLogActive) {
        if (keep) {
            KeepPortLog();
        } else {
            DeletePortLog();
        }
        settings.portLogActive = false;
        QSCOM_SetPortPara(readerObject->GetPortHandle(), "LogFile", "0");
    }
}
