// The update log of a run: its name and header, and the lines appended to it.
#include <ctime>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/log_names.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/update_log_file.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/reader_info_report.h"

namespace {

// The model name in the log names and the header of a run that failed before its reader was
// identified.
constexpr char kUnidentifiedReader[] = "unknown";
// How many runs of one second get names of their own; beyond, the last name is shared.
constexpr int kRunSuffixRepeatLimit = 999;

std::tm LocalTimeNow() {
    const std::time_t now = static_cast<std::time_t>(platform::Clock::CalendarSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

std::string QSDM_FwUpdModule::LogDirectory() const {
    return logDirectory.size() < kLogDirectoryLimit ? logDirectory : std::string();
}

std::string QSDM_FwUpdModule::PortParameterText(const char* key) {
    std::string value;
    if (readerObject->GetPortParameter(key, value) != 0) {
        value.clear();
    }
    return value;
}

bool QSDM_FwUpdModule::RunSuffixTaken(const std::string& suffix, const std::string& givenName) {
    // A name that the caller gave in the log directory is the caller's to reuse.
    const bool updateLogNamedBySuffix = givenName.empty() || LogDirectory().empty();
    return (updateLogNamedBySuffix &&
            platform::IsExistingFile(UpdateLogName(LogDirectory(), suffix, givenName))) ||
           platform::IsExistingFile(ProtocolLogKeptName(LogDirectory(), suffix)) ||
           (OnSerialPort() &&
            platform::IsExistingFile(PortLogKeptName(SerialLibraryVersion(), suffix)));
}

int QSDM_FwUpdModule::PrepareUpdateLog(bool readerIdentified) {
    // The lines of this run go to its own log only.
    EndUpdateLog();
    UpdateLogHeader header;
    header.localTime = LocalTimeNow();
    header.readerType = readerIdentified ? readerObject->GetReaderType() : 0;
    header.modelName = readerIdentified ? readerObject->GetReaderTypeName() : kUnidentifiedReader;
    header.port = KindOfPortHandle(readerObject->GetPortHandle());

    RunSuffixParts suffix{header.modelName, header.localTime, header.port, {}};
    switch (header.port) {
        case PortHandleKind::kSerial:
            header.portNumber = PortParameterText("PortNr");
            header.busAddress = readerObject->GetBusAddress();
            suffix.portText = header.portNumber;
            break;
        case PortHandleKind::kUsb:
            header.usbDeviceId = PortParameterText("Device-ID");
            suffix.portText = header.usbDeviceId;
            break;
        case PortHandleKind::kTcp:
            header.hostAddress = PortParameterText("HostAdr");
            header.portNumber = PortParameterText("PortNr");
            suffix.portText = header.hostAddress;
            break;
        case PortHandleKind::kNone:
            break;
    }
    // Outside the wizard a caller may have named the log; the start operation left that name
    // in updateLogPath.
    const std::string givenName = startMode == FWUPD_MODE_WIZARD ? std::string() : updateLogPath;
    // Two runs within one second would otherwise share their names, and the second would
    // lose its library logs (a kept log is never replaced) and overwrite the first's update
    // log.
    runSuffix = BuildRunSuffix(suffix);
    for (suffix.repeat = 2; suffix.repeat <= kRunSuffixRepeatLimit &&
                            RunSuffixTaken(runSuffix, noUpdateLog ? std::string() : givenName);
         ++suffix.repeat) {
        runSuffix = BuildRunSuffix(suffix);
    }
    if (noUpdateLog) {
        return 0;
    }
    updateLogPath = UpdateLogName(LogDirectory(), runSuffix, givenName);
    header.firmwarePath = firmwarePath;
    if (readerIdentified) {
        QsdmVrxReport_ReaderInfo(readerObject).ReportPage(0xFF, header.readerInfoReport);
    }
    const int result = updateLog_.Create(updateLogPath, FormatUpdateLogHeader(header));
    // A log that could not be created is not made later by its first line, without header.
    updateLogEnded_ = result != 0;
    return result;
}

void QSDM_FwUpdModule::AppendUpdateLog(const char* text, bool addCrLf) {
    // Outside a run the log belongs to the run that wrote it (kept, or deleted after a run
    // without error): a compatibility check of the next file must not add to it.
    if (updateLogEnded_ || cancelRequested || noUpdateLog || updateLogPath.empty() ||
        text == nullptr) {
        return;
    }
    std::string line(text);
    if (addCrLf) {
        line += "\r\n";
    }
    updateLog_.Append(updateLogPath, line);
}

void QSDM_FwUpdModule::EndUpdateLog() {
    updateLogEnded_ = true;
    updateLog_.Close();
}

bool QSDM_FwUpdModule::ContinueUpdateLog() {
    updateLogEnded_ = noUpdateLog || !platform::IsExistingFile(updateLogPath);
    return !updateLogEnded_;
}
