// The entries of the maker's serial, USB and TCP/IP libraries that the reader class library
// calls, each pairing its function ID (the look-up key of QSDM_Base) with the signature that
// reader/qscom.h, qsusb.h and qstcp.h declare, so that a look-up cannot cast an entry to the
// wrong type. The libraries are found at run time; a missing entry answers null, and the
// callers then fail with -121 before they change anything.
//
// Thread-safety: as the reader object whose bindings the look-ups use.
#pragma once

#include <tuple>

#include "datamodel/qsdm_base.h"
#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"

template <typename Signature, int Id>
struct PortEntry {
    using Function = Signature*;
    static constexpr int kId = Id;
    Function function = nullptr;
};

namespace port_entry {

using ComOpenPort = PortEntry<decltype(QSCOM_OpenPort), 1020>;
using ComClosePort = PortEntry<decltype(QSCOM_ClosePort), 1021>;
using ComGetPortPara = PortEntry<decltype(QSCOM_GetPortPara), 1023>;
using ComSetPortPara = PortEntry<decltype(QSCOM_SetPortPara), 1024>;
using ComDoPortCmd = PortEntry<decltype(QSCOM_DoPortCmd), 1025>;
using ComGetPortHnd = PortEntry<decltype(QSCOM_GetPortHnd), 1026>;

using UsbScan = PortEntry<decltype(QSUSB_Scan), 1110>;
using UsbScanAndOpen = PortEntry<decltype(QSUSB_ScanAndOpen), 1111>;
using UsbGetScanListPara = PortEntry<decltype(QSUSB_GetScanListPara), 1112>;
using UsbGetScanListSize = PortEntry<decltype(QSUSB_GetScanListSize), 1113>;
using UsbClearScanList = PortEntry<decltype(QSUSB_ClearScanList), 1114>;
using UsbOpenDevice = PortEntry<decltype(QSUSB_OpenDevice), 1130>;
using UsbCloseDevice = PortEntry<decltype(QSUSB_CloseDevice), 1131>;
using UsbIsDevicePresent = PortEntry<decltype(QSUSB_IsDevicePresent), 1132>;
using UsbGetDevicePara = PortEntry<decltype(QSUSB_GetDevicePara), 1134>;
using UsbSetDevicePara = PortEntry<decltype(QSUSB_SetDevicePara), 1135>;
using UsbGetDeviceHnd = PortEntry<decltype(QSUSB_GetDeviceHnd), 1136>;

using TcpConnect = PortEntry<decltype(QSTCP_Connect), 1221>;
using TcpDisConnect = PortEntry<decltype(QSTCP_DisConnect), 1222>;
using TcpGetSocketPara = PortEntry<decltype(QSTCP_GetSocketPara), 1224>;
using TcpSetSocketPara = PortEntry<decltype(QSTCP_SetSocketPara), 1225>;
using TcpGetSocketHnd = PortEntry<decltype(QSTCP_GetSocketHnd), 1226>;

}  // namespace port_entry

// The function of `Entry`, or null.
template <typename Entry>
typename Entry::Function FindPortFunction(QSDM_Base& base) {
    QSDM_EntryPoint entry = nullptr;
    if (Entry::kId < 1100) {
        entry = base.GetQscomFunction(Entry::kId);
    } else if (Entry::kId < 1200) {
        entry = base.GetQsusbFunction(Entry::kId);
    } else {
        entry = base.GetQstcpFunction(Entry::kId);
    }
    return reinterpret_cast<typename Entry::Function>(entry);
}

// Several functions looked up together, so that an operation tests them all before it acts.
template <typename... Entries>
class PortFunctions {
public:
    explicit PortFunctions(QSDM_Base& base) {
        ((std::get<Entries>(entries_).function = FindPortFunction<Entries>(base)), ...);
    }
    bool complete() const { return ((std::get<Entries>(entries_).function != nullptr) && ...); }
    template <typename Entry>
    typename Entry::Function get() const {
        return std::get<Entry>(entries_).function;
    }

private:
    std::tuple<Entries...> entries_;
};
