// The function tables of the maker's serial, USB and TCP/IP libraries: which entry stands
// under which function ID, and the tables that hold the entry points once they are looked up.
// The class library does not include the libraries' declarations (those belong to the reader
// command layer above it); it hands out each entry as a generic entry point, which the caller
// casts to the function's own signature.
//
// Thread-safety: constant data.
#pragma once

#include <array>
#include <cstddef>

// An entry point of a port library as the look-up hands it out.
using QSDM_EntryPoint = void (*)();

struct PortLibraryEntryName {
    int functionId;
    const char* name;
};

// One entry point per function ID of the serial or the TCP/IP library, all null when created.
struct CommFunctionTable {
    static constexpr std::size_t kEntryCount = 16;
    std::array<QSDM_EntryPoint, kEntryCount> entries{};
};

// One entry point per function ID of the USB library, all null when created.
struct UsbFunctionTable {
    static constexpr std::size_t kEntryCount = 21;
    std::array<QSDM_EntryPoint, kEntryCount> entries{};
};

// The serial-port library: IDs 1000 to 1099.
inline constexpr std::array<PortLibraryEntryName, CommFunctionTable::kEntryCount> kQscomEntries{{
    {1000, "QSCOM_GetDLLVersion"},
    {1001, "QSCOM_GetErrorText"},
    {1002, "QSCOM_GetLastError"},
    {1003, "QSCOM_DetectPort"},
    {1010, "QSCOM_AddEventHandler"},
    {1011, "QSCOM_DelEventHandler"},
    {1020, "QSCOM_OpenPort"},
    {1021, "QSCOM_ClosePort"},
    {1022, "QSCOM_GetPortList"},
    {1023, "QSCOM_GetPortPara"},
    {1024, "QSCOM_SetPortPara"},
    {1025, "QSCOM_DoPortCmd"},
    {1026, "QSCOM_GetPortHnd"},
    {1030, "QSCOM_Transceive"},
    {1031, "QSCOM_Transmit"},
    {1032, "QSCOM_Receive"},
}};

// The USB library: IDs 1100 to 1199.
inline constexpr std::array<PortLibraryEntryName, UsbFunctionTable::kEntryCount> kQsusbEntries{{
    {1100, "QSUSB_GetDLLVersion"},
    {1101, "QSUSB_GetDrvVersion"},
    {1102, "QSUSB_GetErrorText"},
    {1103, "QSUSB_GetLastError"},
    {1110, "QSUSB_Scan"},
    {1111, "QSUSB_ScanAndOpen"},
    {1112, "QSUSB_GetScanListPara"},
    {1113, "QSUSB_GetScanListSize"},
    {1114, "QSUSB_ClearScanList"},
    {1120, "QSUSB_AddEventHandler"},
    {1121, "QSUSB_DelEventHandler"},
    {1130, "QSUSB_OpenDevice"},
    {1131, "QSUSB_CloseDevice"},
    {1132, "QSUSB_IsDevicePresent"},
    {1133, "QSUSB_GetDeviceList"},
    {1134, "QSUSB_GetDevicePara"},
    {1135, "QSUSB_SetDevicePara"},
    {1136, "QSUSB_GetDeviceHnd"},
    {1140, "QSUSB_Transceive"},
    {1141, "QSUSB_Transmit"},
    {1142, "QSUSB_Receive"},
}};

// The TCP/IP library: IDs 1200 to 1299.
inline constexpr std::array<PortLibraryEntryName, CommFunctionTable::kEntryCount> kQstcpEntries{{
    {1200, "QSTCP_GetDLLVersion"},
    {1201, "QSTCP_GetErrorText"},
    {1202, "QSTCP_GetLastError"},
    {1210, "QSTCP_AddEventHandler"},
    {1211, "QSTCP_DelEventHandler"},
    {1220, "QSTCP_Detect"},
    {1221, "QSTCP_Connect"},
    {1222, "QSTCP_DisConnect"},
    {1223, "QSTCP_GetSocketList"},
    {1224, "QSTCP_GetSocketPara"},
    {1225, "QSTCP_SetSocketPara"},
    {1226, "QSTCP_GetSocketHnd"},
    {1227, "QSTCP_GetSocketState"},
    {1230, "QSTCP_Transceive"},
    {1231, "QSTCP_Transmit"},
    {1232, "QSTCP_Receive"},
}};
