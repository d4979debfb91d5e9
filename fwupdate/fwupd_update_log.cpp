// The update log of a run: its name and header, and the lines appended to it.
#include <ctime>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/log_names.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/update_log_file.h"
#include "platform/clock.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/reader_info_report.h"

namespace {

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

int QSDM_FwUpdModule::PrepareUpdateLog() {
    UpdateLogHeader header;
    header.localTime = LocalTimeNow();
    header.readerType = readerObject->GetReaderType();
    header.modelName = readerObject->GetReaderTypeName();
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
    runSuffix = BuildRunSuffix(suffix);
    if (noUpdateLog) {
        return 0;
    }
    // Outside the wizard a caller may have named the log; the start operation left that name
    // in updateLogPath.
    const std::string givenName = startMode == FWUPD_MODE_WIZARD ? std::string() : updateLogPath;
    updateLogPath = UpdateLogName(LogDirectory(), runSuffix, givenName);
    header.firmwarePath = firmwarePath;
    QsdmVrxReport_ReaderInfo(readerObject).ReportPage(0xFF, header.readerInfoReport);
    return updateLog_.Create(updateLogPath, FormatUpdateLogHeader(header));
}

void QSDM_FwUpdModule::AppendUpdateLog(const char* text, bool addCrLf) {
    if (cancelRequested || noUpdateLog || updateLogPath.empty() || text == nullptr) {
        return;
    }
    std::string line(text);
    if (addCrLf) {
        line += "\r\n";
    }
    updateLog_.Append(updateLogPath, line);
}
