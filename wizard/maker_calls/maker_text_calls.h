// The calls into the maker's libraries that answer a text, as the application and the wizard
// make them: each library writes into a buffer of the size its header documents, and the
// text comes back as a std::string that never runs past what the library wrote. The
// libraries' other functions that the wizard calls (reader and port parameters, port
// detection, the USB scan, opening and closing devices) take and answer plain values and are
// called directly through reader/qs*.h.
//
// Thread-safety: as the libraries' functions (any thread).
#pragma once

#include <string>

// The version text of a library, such as "07.06.00", from its GetDLLVersion function.
using LibraryVersionFunction = void (*)(char* version);
std::string LibraryVersionText(LibraryVersionFunction versionFunction);

// QSVRX_GetReaderPara: a parameter of the library's reader object (such as "RecBusAdr").
// The library's result; `value` is set only when it is not negative.
int GetReaderParameterText(int readerHandle, const char* key, std::string& value);

// QSVRX_GetLastState: the text of the library's last protocol state.
int GetLastStateText(int readerHandle, std::string& text);

// QSUSB_GetScanListPara: a parameter of a scan-list entry (such as "Device-ID").
int GetUsbScanListText(int entryIndex, const char* key, std::string& value);

// QSUSB_GetDevicePara: a parameter of an open USB device (such as "PCSC-Name").
int GetUsbDeviceText(int deviceHandle, const char* key, std::string& value);
