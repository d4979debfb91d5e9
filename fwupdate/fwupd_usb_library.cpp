// The USB library's functions that the engine calls itself: finding a reader again after it
// re-enumerated, its device parameters, and the raw transfers of the bootloader terminal.
#include <cstring>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "reader/qsusb.h"

namespace {

// The interface on which the reader's bootloader terminal talks.
constexpr char kTerminalInterface[] = "VORN-RCI2";

}  // namespace

int QSDM_FwUpdModule::UsbGetDeviceParameter(int deviceHandle, const char* key, std::string& value) {
    char text[QSUSB_MAX_TEXT] = {};
    const int result = QSUSB_GetDevicePara(deviceHandle, key, text);
    if (result == 0) {
        value.assign(text, strnlen(text, sizeof text));
    }
    return result;
}

int QSDM_FwUpdModule::UsbSetDeviceParameter(int deviceHandle, const char* key, const char* value) {
    return QSUSB_SetDevicePara(deviceHandle, key, value);
}

void QSDM_FwUpdModule::UsbCloseDevice(int deviceHandle) {
    QSUSB_CloseDevice(deviceHandle);
}

int QSDM_FwUpdModule::UsbOpenDevice(std::uint32_t deviceId) {
    return QSUSB_OpenDevice(deviceId);
}

int QSDM_FwUpdModule::UsbTransceive(int deviceHandle, const std::uint8_t* data, int count,
                                    std::uint8_t* answer, int answerRoom) {
    return QSUSB_Transceive(deviceHandle, kTerminalInterface, 0, data, count, answer, answerRoom);
}

int QSDM_FwUpdModule::UsbTransmit(int deviceHandle, const std::uint8_t* data, int count) {
    return QSUSB_Transmit(deviceHandle, kTerminalInterface, data, count);
}

int QSDM_FwUpdModule::UsbReceive(int deviceHandle, std::uint8_t* buffer, int room) {
    return QSUSB_Receive(deviceHandle, kTerminalInterface, buffer, room);
}
