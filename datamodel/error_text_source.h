// Which library holds the text of an error code.
//
// The class library answers 0 and the codes -100 to -999 itself; the serial, USB and TCP/IP
// libraries and the reader protocol library each hold the texts of their own range; a code
// whose value plus 0x1FFFFFFF, as an unsigned 32-bit number, is at most 0x8000FFF also takes
// its text from the USB library. Any other code has no text anywhere.
//
// Thread-safety: pure function.
#pragma once

enum class ErrorTextSource {
    kClassLibrary,
    kSerialLibrary,
    kUsbLibrary,
    kTcpLibrary,
    kProtocolLibrary,
    kNone,
};

ErrorTextSource QsdmErrorTextSourceOf(int code);
