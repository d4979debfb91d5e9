// Opening a connection to the reader: a serial port, a USB device or a TCP/IP socket, each
// attached to the library's reader object. A port that this connect opened is closed again
// when it cannot be attached, so that no port stays open without an owner.

#include <array>
#include <cstdlib>
#include <string>

#include "datamodel/error_codes.h"
#include "reader/port_functions.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace {

constexpr int kFirstSerialPort = QSCOM_FIRST_PORT;
constexpr int kLastSerialPort = QSCOM_LAST_PORT;
constexpr int kLastTcpPort = 65535;

// What a serial reader speaks until the serial search finds otherwise.
constexpr std::pair<const char*, const char*> kSerialDefaults[] = {
    {"BAUD", "38400"},
    {"FRAME", "8E1"},
    {"TIMEOUT", "3000"},
};

constexpr int kUsbScanAllReaders = 0x0F;

}  // namespace

int QSDM_VRXReaderModule::AttachPort(int portHandle, int usbDevice, int (*closeOpened)(int)) {
    int result = EnsureLibraryReader(usbDevice);
    if (result >= 0) {
        result = SetPortHandle(portHandle);
    }
    if (result < 0 && closeOpened != nullptr) {
        closeOpened(portHandle);
    }
    return result;
}

int QSDM_VRXReaderModule::ConnectSerial(int portNumber) {
    if (portType_ != kPortNone) {
        return RecordLastError(kQsdmErrAlreadyConnected);
    }
    if (portNumber < kFirstSerialPort || portNumber > kLastSerialPort) {
        return RecordLastError(kQsdmErrParameterOutOfRange);
    }
    using namespace port_entry;
    const PortFunctions<ComGetPortHnd, ComOpenPort, ComClosePort, ComSetPortPara> com(*this);
    if (!com.complete()) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    const std::string port = std::to_string(portNumber);
    int handle = com.get<ComGetPortHnd>()(port.c_str());
    const bool shared = handle > 0;
    if (!shared) {
        handle = com.get<ComOpenPort>()(port.c_str());
        if (handle < 0) {
            return RecordLastError(handle);
        }
    }
    int result = AttachPort(handle, 0, shared ? nullptr : com.get<ComClosePort>());
    if (result < 0) {
        return RecordLastError(result);
    }
    // The port stays open and attached when a setting fails: the caller may still use it.
    for (const auto& [key, value] : kSerialDefaults) {
        if (result = com.get<ComSetPortPara>()(handle, key, value); result < 0) {
            return RecordLastError(result);
        }
    }
    return RecordLastError(kQsdmOk);
}

int QSDM_VRXReaderModule::ConnectUsb(std::uint32_t deviceId) {
    if (portType_ != kPortNone) {
        return RecordLastError(kQsdmErrAlreadyConnected);
    }
    using namespace port_entry;
    // ScanAndOpen and ClearScanList are never called, but a USB library without them is not
    // one that this program can work with.
    const PortFunctions<UsbGetDeviceHnd, UsbOpenDevice, UsbCloseDevice, UsbScanAndOpen, UsbScan,
                        UsbGetScanListSize, UsbGetScanListPara, UsbClearScanList, UsbGetDevicePara>
        usb(*this);
    if (!usb.complete()) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    int handle = 0;
    bool shared = false;
    if (deviceId == 0) {
        if (const int result = usb.get<UsbScan>()(kUsbScanAllReaders, 0); result < 0) {
            return RecordLastError(result);
        }
        if (usb.get<UsbGetScanListSize>()() <= 0) {
            return RecordLastError(kQsdmErrNoReaderFound);
        }
        std::array<char, QSUSB_MAX_TEXT + 1> id{};
        if (const int result = usb.get<UsbGetScanListPara>()(0, "Device-ID", id.data());
            result < 0) {
            return RecordLastError(result);
        }
        deviceId = static_cast<std::uint32_t>(std::strtoul(id.data(), nullptr, 16));
        handle = usb.get<UsbOpenDevice>()(deviceId);
    } else {
        handle = usb.get<UsbGetDeviceHnd>()(deviceId);
        shared = handle > 0;
        if (!shared) {
            // Only refreshes the library's list; opening says whether the device is there.
            usb.get<UsbScan>()(kUsbScanAllReaders, 0);
            handle = usb.get<UsbOpenDevice>()(deviceId);
        }
    }
    if (handle < 0) {
        return RecordLastError(handle);
    }
    return RecordLastError(
        AttachPort(handle, handle, shared ? nullptr : usb.get<UsbCloseDevice>()));
}

int QSDM_VRXReaderModule::ConnectTcp(const char* host, int port) {
    if (host == nullptr) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    if (portType_ != kPortNone) {
        return RecordLastError(kQsdmErrAlreadyConnected);
    }
    if (port < 1 || port > kLastTcpPort) {
        return RecordLastError(kQsdmErrParameterOutOfRange);
    }
    using namespace port_entry;
    const PortFunctions<TcpGetSocketHnd, TcpConnect, TcpDisConnect> tcp(*this);
    if (!tcp.complete()) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    // A reader answers one connection at a time; sharing one would mix their frames.
    if (tcp.get<TcpGetSocketHnd>()(host, port) > 0) {
        return RecordLastError(kQsdmErrPortInUse);
    }
    const int handle = tcp.get<TcpConnect>()(host, port);
    if (handle < 0) {
        return RecordLastError(handle);
    }
    return RecordLastError(AttachPort(handle, 0, tcp.get<TcpDisConnect>()));
}
