// Dialog template 136, the Serial Options dialog: the DTR and RTS lines of a serial-to-TTL
// converter. Thread-safety: registration goes through the guarded template registry.
#pragma once

inline constexpr int IDD_FWUPD_SERIAL_OPTIONS = 136;

inline constexpr int IDC_SERIAL_DTR = 1023;
inline constexpr int IDC_SERIAL_RTS = 1025;

void RegisterSerialOptionsTemplate();
