// The library logs as the wizard tidies them when a connection ends (Cancel and Finish, a new
// detection): the serial library's log is switched off on its port and then deleted under the
// name it was written under; a log file that is already gone, or cannot be deleted, is left
// as it is.
//
// Thread-safety: UI thread (the reader object is used by one thread at a time).
#pragma once

#include <string>

class QSDM_VRXReaderModule;

// Switches the serial library's log off on `portHandle` and answers the file it was written
// to: "QSCOM_LogFile_V<version>_COM<port number>.txt" in the working directory ("XX" for a
// port number that cannot be read).
std::string SwitchSerialLogOff(QSDM_VRXReaderModule& reader, int portHandle);

// Deletes a library log; a file error is ignored.
void RemoveLogFileQuietly(const std::string& path);
