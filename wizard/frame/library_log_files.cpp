#include "wizard/frame/library_log_files.h"

#include "fwupdate/log_names.h"
#include "platform/file_ops.h"
#include "reader/qscom.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/maker_calls/maker_text_calls.h"

std::string SwitchSerialLogOff(QSDM_VRXReaderModule& reader, int portHandle) {
    QSCOM_SetPortPara(portHandle, "LogFile", "0");
    std::string portNumber;
    if (reader.GetPortParameter("PortNr", portNumber) < 0) {
        portNumber.clear();
    }
    return PortLogWritingName(LibraryVersionText(&QSCOM_GetDLLVersion), portNumber);
}

void RemoveLogFileQuietly(const std::string& path) {
    try {
        platform::RemoveFile(path);
    } catch (const platform::FileError&) {
    }
}
