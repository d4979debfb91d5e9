// Dialog template 12, the Detect page: the reader list, the port settings (serial port with
// bus address, USB, TCP/IP with address and port), "More..." and "Detect" with the search's
// status beside it.
// Thread-safety: registration goes through the guarded template registry.
#pragma once

inline constexpr int IDD_FWUPD_DETECT = 12;

inline constexpr int IDC_DETECT = 1008;
inline constexpr int IDC_PORT_COM = 1001;  // starts the radio group of the port type
inline constexpr int IDC_PORT_USB = 1004;
inline constexpr int IDC_PORT_TCP = 1009;
inline constexpr int IDC_COM_LABEL = 1869;
inline constexpr int IDC_COM_PORT = 1031;
inline constexpr int IDC_BUS_ADDRESS_LABEL = 1032;
inline constexpr int IDC_BUS_ADDRESS = 1030;
inline constexpr int IDC_IP_ADDRESS_LABEL = 1867;
inline constexpr int IDC_IP_ADDRESS = 1865;
inline constexpr int IDC_TCP_PORT_LABEL = 1866;
inline constexpr int IDC_TCP_PORT = 1868;
inline constexpr int IDC_READER_LIST = 1015;
inline constexpr int IDC_MORE_OPTIONS = 1018;
// Beside "Detect": what the page is doing while a search runs; empty otherwise.
inline constexpr int IDC_DETECT_STATUS = 1870;

void RegisterDetectTemplate();
