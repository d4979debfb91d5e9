/*
 * Turns the library log wishes into library parameters and file names. The protocol log is
 * switched through the engine's reader parameters and the serial log through the serial library's
 * port parameters. The file names are built from the engine's log directory and run suffix, or
 * from the serial library's version and the port number. SwitchWantedLibraryLogsOn is the only
 * function here that reads or sets g_ConnectionSettings; the two file helpers swallow file errors.
 */
#include "wizard/frame/library_log_files.h"

#include "fwupdate/fwupd_module.h"
#include "fwupdate/log_names.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/file_ops.h"
#include "reader/qscom.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/maker_calls/maker_text_calls.h"
#include "wizard/settings/shared_settings.h"

namespace {

// The engine's log directory where it counts; empty for the working directory.
std::string LogDirectoryOf(const QSDM_FwUpdModule& engine) {
    const std::string& directory = engine.logDirectory;
    // A directory of kLogDirectoryLimit characters or more is not used, so the log then goes to
    // the working directory.
    return directory.size() < QSDM_FwUpdModule::kLogDirectoryLimit ? directory : std::string();
}

std::string SerialLibraryVersion() {
    return LibraryVersionText(&QSCOM_GetDLLVersion);
}

}  // namespace

std::string ProtocolLogFile(const QSDM_FwUpdModule& engine) {
    return ProtocolLogWritingName(LogDirectoryOf(engine));
}

std::string ProtocolLogKeptFile(const QSDM_FwUpdModule& engine) {
    return ProtocolLogKeptName(LogDirectoryOf(engine), engine.runSuffix);
}

void SwitchProtocolLogOn(QSDM_FwUpdModule& engine) {
    const std::string file = ProtocolLogFile(engine);
    // The file name is set before the log is switched on, so the log opens in that file.
    engine.SetReaderParameter("LogFilename", file.c_str());
    engine.SetReaderParameter("LogFile", "1");
}

void SwitchProtocolLogOff(QSDM_FwUpdModule& engine) {
    engine.SetReaderParameter("LogFile", "0");
}

void SwitchSerialLogOn(int portHandle, std::uint32_t level) {
    const std::string levelText = std::to_string(level);
    QSCOM_SetPortPara(portHandle, "LogFile", "1");
    QSCOM_SetPortPara(portHandle, "LogLevel", levelText.c_str());
}

std::string SwitchSerialLogOff(QSDM_VRXReaderModule& reader, int portHandle) {
    QSCOM_SetPortPara(portHandle, "LogFile", "0");
    std::string portNumber;
    // A port number that cannot be read becomes empty, and PortLogWritingName builds the name from
    // that.
    if (reader.GetPortParameter("PortNr", portNumber) < 0) {
        portNumber.clear();
    }
    return PortLogWritingName(SerialLibraryVersion(), portNumber);
}

std::string SerialLogKeptFile(const QSDM_FwUpdModule& engine) {
    return PortLogKeptName(SerialLibraryVersion(), engine.runSuffix);
}

void SwitchWantedLibraryLogsOn(QSDM_FwUpdModule& engine, QSDM_VRXReaderModule& reader) {
    ConnectionSettings& settings = g_ConnectionSettings;
    // The active flags keep a log that is already running from being switched on a second time.
    if (settings.protocolLogWanted && !settings.protocolLogActive) {
        SwitchProtocolLogOn(engine);
        settings.protocolLogActive = true;
    }
    const int portHandle = reader.GetPortHandle();
    // The serial log needs a serial port handle; on USB or TCP/IP it stays off and is not marked
    // active.
    if (KindOfPortHandle(portHandle) == PortHandleKind::kSerial && settings.portLogWanted &&
        !settings.portLogActive) {
        SwitchSerialLogOn(portHandle, settings.portLogLevel);
        settings.portLogActive = true;
    }
}

void RemoveLogFileQuietly(const std::string& path) {
    try {
        platform::RemoveFile(path);
    } catch (const platform::FileError&) {
    }
}

void RenameLogFileQuietly(const std::string& from, const std::string& to) {
    try {
        platform::RenameFile(from, to);
    } catch (const platform::FileError&) {
    }
}
