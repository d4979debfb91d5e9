// Closing the connection, or only detaching it while another reader object of the process
// still uses the same port.

#include <array>
#include <cstdlib>

#include "datamodel/error_codes.h"
#include "reader/port_functions.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/qsvrx.h"

namespace {

constexpr int kUsbScanAfterClose = 0x20000;

using ParameterText = std::array<char, QSVRX_MAX_PARA_TEXT + 1>;

// The "PortHnd" of a reader object of the protocol library; the library's error, if any.
int AttachedPort(int readerHandle, int* portHandle) {
    ParameterText text{};
    const int result = QSVRX_GetReaderPara(readerHandle, "PortHnd", text.data());
    if (result >= 0) {
        *portHandle = static_cast<int>(std::strtol(text.data(), nullptr, 10));
    }
    return result;
}

}  // namespace

int QSDM_VRXReaderModule::OtherReaderOnPort(int portHandle) const {
    for (int reader = QSVRX_GetReaderList(0); reader > 0; reader = QSVRX_GetReaderList(reader)) {
        int attached = 0;
        if (AttachedPort(reader, &attached) < 0) {
            break;
        }
        if (reader != GetReaderHandle() && attached == portHandle) {
            return reader;
        }
    }
    return 0;
}

int QSDM_VRXReaderModule::CloseAndDetach(int (*close)(int), int portHandle) {
    if (close == nullptr) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    const int closed = close(portHandle);
    Detach();
    if (closed < 0) {
        return RecordLastError(closed);
    }
    // A positive answer of the library is handed on; the outcome record says success.
    RecordLastError(kQsdmOk);
    return closed;
}

int QSDM_VRXReaderModule::Disconnect() {
    if (portType_ == kPortNone) {
        return RecordLastError(kQsdmErrNotConnected);
    }
    int portHandle = 0;
    if (GetReaderHandle() > 0) {
        if (const int result = AttachedPort(GetReaderHandle(), &portHandle); result < 0) {
            return RecordLastError(result);
        }
    }
    if (portHandle <= 0) {
        portType_ = kPortNone;
        return RecordLastError(kQsdmErrNotConnected);
    }
    if (OtherReaderOnPort(portHandle) != 0) {
        Detach();
        return RecordLastError(kQsdmOk);
    }

    using namespace port_entry;
    switch (portType_) {
        case kPortSerial:
            return CloseAndDetach(FindPortFunction<ComClosePort>(*this), portHandle);
        case kPortTcp:
            return CloseAndDetach(FindPortFunction<TcpDisConnect>(*this), portHandle);
        case kPortUsb: {
            const PortFunctions<UsbCloseDevice, UsbScan> usb(*this);
            if (!usb.complete()) {
                return RecordLastError(kQsdmErrNullPointer);
            }
            if (const int closed = usb.get<UsbCloseDevice>()(portHandle); closed < 0) {
                Detach();
                return RecordLastError(closed);
            }
            // The library must see the device gone before it can be opened again; until then
            // the connection stays as it is.
            if (const int scanned = usb.get<UsbScan>()(kUsbScanAfterClose, 0); scanned < 0) {
                return RecordLastError(scanned);
            }
            break;
        }
        case kPortInterface:
        case kPortNone:
            break;
    }
    Detach();
    return RecordLastError(kQsdmOk);
}
