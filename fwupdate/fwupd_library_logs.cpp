// The protocol logs of the reader protocol library and of the serial library: switching
// them on before a run, and deleting or keeping them under the run's names afterwards.
// Switching a log off again is the callers' part.
#include <cstring>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/log_names.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/file_ops.h"
#include "reader/qscom.h"
#include "reader/qsdm_vrx_reader_module.h"

bool QSDM_FwUpdModule::OnSerialPort() {
    return KindOfPortHandle(readerObject->GetPortHandle()) == PortHandleKind::kSerial;
}

std::string QSDM_FwUpdModule::SerialLibraryVersion() {
    char version[QSCOM_MAX_TEXT] = {};
    QSCOM_GetDLLVersion(version);
    return std::string(version, strnlen(version, sizeof version));
}

void QSDM_FwUpdModule::EnableProtocolLog() {
    protocolLogPath = ProtocolLogWritingName(LogDirectory());
    SetReaderParameter("LogFilename", protocolLogPath.c_str());
    SetReaderParameter("LogFile", "1");
    settings.protocolLogActive = true;
}

void QSDM_FwUpdModule::EnablePortLog() {
    if (!OnSerialPort()) {
        return;
    }
    const int portHandle = readerObject->GetPortHandle();
    const std::string level = std::to_string(settings.portLogLevel);
    QSCOM_SetPortPara(portHandle, "LogFile", "1");
    QSCOM_SetPortPara(portHandle, "LogLevel", level.c_str());
    settings.portLogActive = true;
}

void QSDM_FwUpdModule::DeletePortLog() {
    if (!OnSerialPort()) {
        return;
    }
    try {
        platform::RemoveFile(
            PortLogWritingName(SerialLibraryVersion(), PortParameterText("PortNr")));
    } catch (const platform::FileError&) {
        // A log that is already gone is what was wanted.
    }
}

void QSDM_FwUpdModule::KeepPortLog() {
    if (!OnSerialPort()) {
        return;
    }
    const std::string version = SerialLibraryVersion();
    portLogPath = PortLogKeptName(version, runSuffix);
    try {
        platform::RenameFile(PortLogWritingName(version, PortParameterText("PortNr")), portLogPath);
    } catch (const platform::FileError&) {
        // Without a log file there is nothing to keep.
    }
}

void QSDM_FwUpdModule::KeepProtocolLog() {
    try {
        platform::RenameFile(protocolLogPath, ProtocolLogKeptName(LogDirectory(), runSuffix));
    } catch (const platform::FileError&) {
        // Without a log file there is nothing to keep.
    }
}
