// The kind of connection that a port handle of the maker's libraries stands for: serial
// handles lie below 0x10000000, USB handles carry bit 28 and TCP/IP handles bit 29.
//
// Thread-safety: no state; safe from any thread.
#pragma once

enum class PortHandleKind { kNone, kSerial, kUsb, kTcp };

inline PortHandleKind KindOfPortHandle(int handle) {
    if (handle <= 0) {
        return PortHandleKind::kNone;
    }
    const unsigned bits = static_cast<unsigned>(handle);
    if ((bits & 0xF0000000u) == 0) {
        return PortHandleKind::kSerial;
    }
    if (bits & 0x10000000u) {
        return PortHandleKind::kUsb;
    }
    if (bits & 0x20000000u) {
        return PortHandleKind::kTcp;
    }
    return PortHandleKind::kNone;
}
