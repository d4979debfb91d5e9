// Entry points of the USB library (reader/qsusb.h).
#include "reader/qsusb.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "maker/common/event_handlers.h"
#include "maker/common/handle_table.h"
#include "maker/common/port_errors.h"
#include "maker/common/text.h"
#include "maker/common/usb_bus.h"
#include "maker/qsusb/usb_device.h"
#include "maker/qsusb/usb_scan.h"
#include "platform/never_destroyed.h"

namespace {

using maker::qsusb::UsbDevice;

// Passed to RecordPortResult and PortErrorText, tying this library's error numbering to
// QSUSB_ERROR_BASE.
constexpr maker::PortLibrary kLibrary{"QSUSB", QSUSB_ERROR_BASE};
// Upper bound of the "Timeout" parameter in milliseconds; SetDevicePara accepts 0 through 99999.
constexpr int kMaxTimeoutMs = 99999;
// Driver codes: code + 0x1FFFFFFF, as unsigned 32 bits, at most 0x8000FFF.
constexpr std::uint32_t kDriverCodeOffset = 0x1FFFFFFF;
// With wrap-around, the test in QSUSB_GetErrorText accepts codes whose unsigned value lies from
// 0xE0000001 (sum 0) to 0xE8001000 (sum 0x8000FFF); 0xE0000000 wraps to 0xFFFFFFFF and falls
// outside.
constexpr std::uint32_t kDriverCodeSpan = 0x8000FFF;

// What a call of another thread reaches as the program ends is never destroyed. Devices left
// open are not closed then: the socket of a device on the simulated bus hands every byte to the
// device as it is written, so the system's own close loses nothing.
maker::HandleTable<UsbDevice>& Devices() {
    // The table is created on first use and its handles carry QS_HANDLE_USB_BIT.
    static platform::NeverDestroyed<maker::HandleTable<UsbDevice>> table(QS_HANDLE_USB_BIT);
    return table.Get();
}

maker::EventHandlers& Handlers() {
    static platform::NeverDestroyed<maker::EventHandlers> handlers;
    static const maker::HandlersSilencedAtExit silencedAtExit(handlers.Get());
    return handlers.Get();
}

maker::qsusb::ScanList& Scanned() {
    static platform::NeverDestroyed<maker::qsusb::ScanList> list;
    return list.Get();
}

// Held across the check and the entry of QSUSB_OpenDevice, so two threads opening the same ID
// cannot both get past ALREADY_OPEN.
std::mutex& OpenMutex() {
    static platform::NeverDestroyed<std::mutex> mutex;
    return mutex.Get();
}

// Library-wide rather than per device; it is read only when a device is opened.
std::atomic<bool> exclusiveAccess{false};
// Per thread, so QSUSB_GetLastError answers for the calling thread's own last call.
thread_local int lastError = 0;

int Result(int value) {
    return maker::RecordPortResult(kLibrary, lastError, value);
}

// `offset` is a positive QS_PORT_ERR_ constant, and its negation goes to Result, so each failure
// reaches the caller negated.
int Fail(int offset) {
    return Result(-offset);
}

// The interface's receive kind: 1 frames, 0 raw terminal, -1 unknown.
int InterfaceKind(const char* name) {
    // `name` must not be null; every caller checks it first.
    if (std::strcmp(name, QSUSB_INTERFACE_FRAMES) == 0) {
        return 1;
    }
    return std::strcmp(name, QSUSB_INTERFACE_TERMINAL) == 0 ? 0 : -1;
}

int AfterTransfer(int handle, UsbDevice& device, int result) {
    // TakeLoss is true only once per lost connection, so a run of failing calls raises a single
    // QS_EVENT_LOST.
    if (result < 0 && device.TakeLoss()) {
        Handlers().Notify(handle, QS_EVENT_LOST);
    }
    return Result(result);
}

}  // namespace

extern "C" {

void QSUSB_GetDLLVersion(char* version) {
    maker::CopyText(version, QSUSB_MAX_TEXT, "05.01.00");
}

void QSUSB_GetDrvVersion(char* version) {
    maker::CopyText(version, QSUSB_MAX_TEXT, "01.00.00");
}

int QSUSB_GetErrorText(int errorCode, char* text) {
    if (text != nullptr &&
        static_cast<std::uint32_t>(errorCode) + kDriverCodeOffset <= kDriverCodeSpan) {
        maker::CopyText(
            text, QSUSB_MAX_TEXT,
            maker::Format("QSUSB: driver error 0x%08X", static_cast<unsigned>(errorCode)));
        return 0;
    }
    return maker::PortErrorText(kLibrary, errorCode, text, QSUSB_MAX_TEXT);
}

int QSUSB_GetLastError(void) {
    return lastError;
}

int QSUSB_Scan(int scanMode, int /*reserved*/) {
    // A negative mode is the only one rejected; any other mode scans the same way.
    if (scanMode < 0) {
        return Fail(QS_PORT_ERR_PARAMETER_VALUE);
    }
    for (std::uint32_t id : Scanned().Refill(maker::UsbBusFolder())) {
        // Each ID that was not in the previous list raises one library-wide ARRIVED event, with
        // the ID as its argument.
        Handlers().NotifyLibraryWide(QS_EVENT_ARRIVED, static_cast<int>(id));
    }
    return Scanned().Size();
}

int QSUSB_ScanAndOpen(int scanMode, int reserved) {
    const int found = QSUSB_Scan(scanMode, reserved);
    if (found < 0) {
        return found;
    }
    std::uint32_t id = 0;
    // The list is ascending, so this opens the lowest ID found. With nothing found, At fails and
    // NOT_PRESENT is returned; a device already open makes QSUSB_OpenDevice answer ALREADY_OPEN.
    if (!Scanned().At(0, &id)) {
        return Fail(QS_PORT_ERR_NOT_PRESENT);
    }
    return QSUSB_OpenDevice(id);
}

int QSUSB_GetScanListPara(int index, const char* key, char* value) {
    if (key == nullptr || value == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    std::uint32_t id = 0;
    // The index is checked before the key, so a bad index answers SCAN_INDEX even for an unknown
    // key.
    if (!Scanned().At(index, &id)) {
        return Fail(QS_PORT_ERR_SCAN_INDEX);
    }
    // "Device-ID" is the only key, compared without regard to case.
    if (!maker::EqualsNoCase(key, "Device-ID")) {
        return Fail(QS_PORT_ERR_UNKNOWN_PARAMETER);
    }
    maker::CopyText(value, QSUSB_MAX_TEXT, maker::UsbDeviceName(id));
    return 0;
}

int QSUSB_GetScanListSize(void) {
    return Scanned().Size();
}

int QSUSB_ClearScanList(void) {
    Scanned().Clear();
    return 0;
}

int QSUSB_AddEventHandler(int deviceHandle, const QS_EVENT_INIT* init) {
    return Result(Handlers().Add(deviceHandle, init));
}

int QSUSB_DelEventHandler(int deviceHandle, const QS_EVENT_INIT* init) {
    return Result(Handlers().Remove(deviceHandle, init));
}

int QSUSB_OpenDevice(unsigned int deviceId) {
    std::lock_guard lock(OpenMutex());
    if (Devices().FindIf([deviceId](const UsbDevice& d) { return d.id() == deviceId; }) > 0) {
        return Fail(QS_PORT_ERR_ALREADY_OPEN);
    }
    int error = 0;
    // The flag is sampled here, so changing ExclusiveAccess later does not affect devices already
    // open.
    auto device = std::make_shared<UsbDevice>(maker::UsbBusFolder(), deviceId,
                                              exclusiveAccess.load(), &error);
    // On this path the new object is dropped, and its destructor closes any lock file it opened.
    if (error < 0) {
        return Result(error);
    }
    // The open mutex is still held, so no other open of the same ID can slip in before the entry.
    const int handle = Devices().Add(std::move(device));
    if (handle == 0) {
        return Fail(QS_PORT_ERR_NO_FREE_HANDLE);
    }
    Handlers().Notify(handle, QS_EVENT_OPENED);
    return handle;
}

int QSUSB_CloseDevice(int deviceHandle) {
    // Taken out of the table first, so new lookups of the handle fail while Close ends the calls
    // under way.
    auto device = Devices().Remove(deviceHandle);
    if (!device) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    device->Close();
    device.reset();
    // Sent after the device is gone, so handlers of the CLOSED event see an unknown handle.
    Handlers().Notify(deviceHandle, QS_EVENT_CLOSED);
    return 0;
}

int QSUSB_IsDevicePresent(int deviceHandle) {
    auto device = Devices().Find(deviceHandle);
    // Present may reconnect a lost link, so it answers 1 for a device that came back under its ID.
    return device ? device->Present() : Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
}

int QSUSB_GetDeviceList(int previousHandle) {
    return Devices().Next(previousHandle);
}

int QSUSB_GetDeviceHnd(unsigned int deviceId) {
    return Devices().FindIf([deviceId](const UsbDevice& d) { return d.id() == deviceId; });
}

int QSUSB_GetDevicePara(int deviceHandle, const char* key, char* value) {
    if (key == nullptr || value == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    // Answered before the handle is looked up, so any handle value reads this library-wide flag.
    if (maker::EqualsNoCase(key, "ExclusiveAccess")) {
        maker::CopyText(value, QSUSB_MAX_TEXT, exclusiveAccess ? "1" : "0");
        return 0;
    }
    auto device = Devices().Find(deviceHandle);
    if (!device) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    std::string text;
    if (maker::EqualsNoCase(key, "Device-ID")) {
        text = maker::UsbDeviceName(device->id());
    } else if (maker::EqualsNoCase(key, "Timeout")) {
        text = std::to_string(device->timeoutMs());
    } else if (maker::EqualsNoCase(key, "PCSC-Name")) {
        // Read from the device's description file on every call, so a device lacking the entry
        // answers NOT_SUPPORTED.
        text = device->DescriptionValue("PCSC-Name");
        if (text.empty()) {
            return Fail(QS_PORT_ERR_NOT_SUPPORTED);
        }
    } else {
        return Fail(QS_PORT_ERR_UNKNOWN_PARAMETER);
    }
    maker::CopyText(value, QSUSB_MAX_TEXT, text);
    return 0;
}

int QSUSB_SetDevicePara(int deviceHandle, const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    if (maker::EqualsNoCase(key, "ExclusiveAccess")) {
        // Only 0 and 1 pass; anything else answers PARAMETER_VALUE.
        const auto flag = maker::ParseDecimal(value, 0, 1);
        if (!flag) {
            return Fail(QS_PORT_ERR_PARAMETER_VALUE);
        }
        exclusiveAccess = *flag == 1;
        return 0;
    }
    auto device = Devices().Find(deviceHandle);
    if (!device) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    if (maker::EqualsNoCase(key, "Timeout")) {
        // Values from 0 to kMaxTimeoutMs are accepted; out-of-range or malformed values change
        // nothing.
        const auto timeout = maker::ParseDecimal(value, 0, kMaxTimeoutMs);
        if (!timeout) {
            return Fail(QS_PORT_ERR_PARAMETER_VALUE);
        }
        device->set_timeoutMs(static_cast<int>(*timeout));
        return 0;
    }
    // These keys are known but read-only, and are told apart from unknown ones.
    if (maker::EqualsNoCase(key, "Device-ID") || maker::EqualsNoCase(key, "PCSC-Name")) {
        return Fail(QS_PORT_ERR_NOT_SUPPORTED);
    }
    return Fail(QS_PORT_ERR_UNKNOWN_PARAMETER);
}

int QSUSB_Transceive(int deviceHandle, const char* interfaceName, int /*reserved*/,
                     const unsigned char* send, int sendLength, unsigned char* answer,
                     int answerRoom) {
    // Checks run in a fixed order (null pointers, interface name, lengths, then handle), so the
    // first failing check decides the error.
    if (interfaceName == nullptr || send == nullptr || answer == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    const int kind = InterfaceKind(interfaceName);
    if (kind < 0) {
        return Fail(QS_PORT_ERR_UNKNOWN_INTERFACE);
    }
    if (sendLength <= 0 || answerRoom <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto device = Devices().Find(deviceHandle);
    if (!device) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    const int result =
        device->Transceive({send, static_cast<std::size_t>(sendLength)},
                           {answer, static_cast<std::size_t>(answerRoom)}, kind == 1);
    return AfterTransfer(deviceHandle, *device, result);
}

int QSUSB_Transmit(int deviceHandle, const char* interfaceName, const unsigned char* data,
                   int length) {
    if (interfaceName == nullptr || data == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    // The name is validated only; its kind is not passed to the device.
    if (InterfaceKind(interfaceName) < 0) {
        return Fail(QS_PORT_ERR_UNKNOWN_INTERFACE);
    }
    if (length <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto device = Devices().Find(deviceHandle);
    if (!device) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    return AfterTransfer(deviceHandle, *device,
                         device->Transmit({data, static_cast<std::size_t>(length)}));
}

int QSUSB_Receive(int deviceHandle, const char* interfaceName, unsigned char* buffer, int room) {
    if (interfaceName == nullptr || buffer == nullptr) {
        return Fail(QS_PORT_ERR_NULL_POINTER);
    }
    const int kind = InterfaceKind(interfaceName);
    if (kind < 0) {
        return Fail(QS_PORT_ERR_UNKNOWN_INTERFACE);
    }
    if (room <= 0) {
        return Fail(QS_PORT_ERR_BUFFER_LENGTH);
    }
    auto device = Devices().Find(deviceHandle);
    if (!device) {
        return Fail(QS_PORT_ERR_UNKNOWN_HANDLE);
    }
    // Every transfer result passes through AfterTransfer, so it is recorded for QSUSB_GetLastError
    // and a loss is reported once.
    return AfterTransfer(deviceHandle, *device,
                         device->Receive({buffer, static_cast<std::size_t>(room)}, kind == 1));
}

}  // extern "C"
