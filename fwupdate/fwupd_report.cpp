// Reports of the engine: to the caller's callback in callback mode, to the wizard's Update
// page in wizard mode, nowhere in direct mode.
#include <cstring>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Results from 1 to this value are status bytes of the reader.
constexpr int kLastReaderStatus = 0xFF;

// The caller's text with a line feed, as the page and the callback show it. The caller's own
// buffer is never written to.
std::string LineOf(const char* text, bool addNewline) {
    std::string line(text);
    if (addNewline) {
        line += '\n';
    }
    return line;
}

}  // namespace

void QSDM_FwUpdModule::CallBack(int errorCode, int kind, int current, int total, const char* text) {
    if (progressCallback != nullptr) {
        progressCallback(callbackArgument, errorCode, kind, current, total, text);
    }
}

void QSDM_FwUpdModule::ReportProgress(const char* text, bool addNewline, int kind) {
    if (startMode == FWUPD_MODE_CALLBACK) {
        if (text != nullptr) {
            CallBack(0, FWUPD_CB_TEXT, 0, 0, LineOf(text, addNewline).c_str());
            return;
        }
        switch (kind) {
            case FWUPD_REPORT_PROGRESS:
                CallBack(0, FWUPD_CB_PROGRESS, currentPackage, totalPackages, nullptr);
                break;
            case FWUPD_REPORT_START:
                CallBack(0, FWUPD_CB_START, 0, totalPackages, nullptr);
                break;
            case FWUPD_REPORT_DONE:
                CallBack(0, FWUPD_CB_DONE, 0, 0, nullptr);
                break;
            case FWUPD_REPORT_FAILED: {
                const int error = GetLastError();
                std::string errorText;
                GetErrorText(errorText, error);
                CallBack(error, FWUPD_CB_FAILED, 0, 0, errorText.c_str());
                break;
            }
            default:
                break;
        }
        return;
    }
    // The page learns of the end of a run from ReportFinished, not from these two kinds.
    if (startMode != FWUPD_MODE_WIZARD || cancelRequested || !mainDialog ||
        kind == FWUPD_REPORT_DONE || kind == FWUPD_REPORT_FAILED) {
        return;
    }
    if (text == nullptr) {
        mainDialog->SendProgressToPage(nullptr, kind);
    } else {
        mainDialog->SendProgressToPage(LineOf(text, addNewline).c_str(), kind);
    }
}

void QSDM_FwUpdModule::ReportError(const char* text, int code) {
    lastErrorText = text != nullptr ? text : "";
    if (startMode == FWUPD_MODE_CALLBACK) {
        CallBack(code, FWUPD_CB_TEXT, 0, 0, LineOf(lastErrorText.c_str(), true).c_str());
    }
}

void QSDM_FwUpdModule::ReportFinished(int result) {
    if (cancelRequested) {
        EndUpdateLog();
        return;
    }
    // A reader status ends a run as a failure too; runFailed tells it from the activation
    // note of a complete run.
    if (result < 0 || (result != 0 && runFailed)) {
        std::string text;
        GetErrorText(text, result);
        AppendUpdateLog(text.c_str(), true);
        if (startMode == FWUPD_MODE_CALLBACK) {
            EndUpdateLog();
            CallBack(0, FWUPD_CB_TEXT, 0, 0, LineOf(text.c_str(), true).c_str());
            return;
        }
        // The procedure's own last lines may read well ("Ready"): the verdict comes last.
        ReportProgress(text.c_str(), true, FWUPD_REPORT_TEXT);
    }
    EndUpdateLog();
    if (startMode == FWUPD_MODE_WIZARD && mainDialog) {
        mainDialog->PostUpdateFinished(result);
    }
}

int QSDM_FwUpdModule::GetErrorText(std::string& text, int code) {
    if (code <= FwUpdErrChecksum && code >= kFwUpdLastReservedCode) {
        char buffer[kFwUpdErrorTextCapacity] = {};
        const int result = FirmwareUpdateErrorText(buffer, code);
        text = buffer;
        return result;
    }
    if (code == 0) {
        text = "OK";
        return 0;
    }
    if (code > 0 && code <= kLastReaderStatus) {
        // A run that a reader status ended names the status.
        text = FormatText("Reader status 0x%02X: %s", code,
                          readerObject->StatusTextOf(static_cast<std::uint8_t>(code)));
        return 0;
    }
    char buffer[kReaderTextCapacity] = {};
    const int result = readerObject->FormatErrorText(buffer, code);
    text.assign(buffer, strnlen(buffer, sizeof buffer));
    return result;
}

void QSDM_FwUpdModule::ReportAndLogLine(const char* text) {
    ReportProgress(text, true, FWUPD_REPORT_PROGRESS);
    AppendUpdateLog(text, true);
}
