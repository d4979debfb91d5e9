// The two library logs as the wizard switches and tidies them: the reader protocol library's
// log (on the reader object inside that library) and the serial library's log (on an open
// serial port), when a detection starts them, the Log Options change them, a run ends, or a
// connection ends (Cancel and Finish, a new detection). A log is always switched off before
// its file is renamed or deleted, so that a library never goes on writing into a file that
// was moved away or deleted. File errors (a log that is missing, or cannot be moved or
// deleted) are ignored: the callers clear their flags and names all the same.
//
// The callers keep g_ConnectionSettings' active flags (but SwitchWantedLibraryLogsOn); these
// functions touch only the libraries and the files.
//
// Thread-safety: UI thread (the reader object is used by one thread at a time).
#pragma once

#include <cstdint>
#include <string>

class QSDM_FwUpdModule;
class QSDM_VRXReaderModule;

// The reader protocol library's log while it is written: "qsvrx_log.txt" in the engine's log
// directory, or in the working directory when there is none.
std::string ProtocolLogFile(const QSDM_FwUpdModule& engine);
// The name the reader protocol library's log keeps after the run of the engine's run suffix:
// "QSVRX_LogFile" and the suffix, beside ProtocolLogFile.
std::string ProtocolLogKeptFile(const QSDM_FwUpdModule& engine);
// Starts the reader protocol library's log in ProtocolLogFile.
void SwitchProtocolLogOn(QSDM_FwUpdModule& engine);
void SwitchProtocolLogOff(QSDM_FwUpdModule& engine);

// Starts the serial library's log on the serial port `portHandle` at `level` (0 to 2).
void SwitchSerialLogOn(int portHandle, std::uint32_t level);
// Switches the serial library's log off on `portHandle` and answers the file it was written
// to: "QSCOM_LogFile_V<version>_COM<port number>.txt" in the working directory ("XX" for a
// port number that cannot be read).
std::string SwitchSerialLogOff(QSDM_VRXReaderModule& reader, int portHandle);
// The name the serial library's log keeps after the run of the engine's run suffix:
// "QSCOM_LogFile_V<version>" and the suffix, in the working directory.
std::string SerialLogKeptFile(const QSDM_FwUpdModule& engine);

// Switches on each library log that g_ConnectionSettings wants and that is not active (the
// serial library's only on a serial port), and marks it active: a run after "Next Reader" on
// the same connection has the logs that the end of the last run switched off.
void SwitchWantedLibraryLogsOn(QSDM_FwUpdModule& engine, QSDM_VRXReaderModule& reader);

// Deletes or renames a library log; a file error is ignored.
void RemoveLogFileQuietly(const std::string& path);
void RenameLogFileQuietly(const std::string& from, const std::string& to);
