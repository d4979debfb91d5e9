// The peripheral device's blocks as text.

#include "reader/peripheral_device.h"
#include "reader/report_text.h"

namespace {

// Most significant byte first: bytes 0x01 and 0xF4 give 500.
int BigEndian16(const std::uint8_t* bytes) {
    return (bytes[0] << 8) | bytes[1];
}

// Model codes outside 13 to 15 give an empty name.
const char* DeviceModelName(int modelCode) {
    switch (modelCode) {
        case 13:
            return "RV VRX.YOC.HBN";
        case 14:
            return "RV VRX.YOC.LED";
        case 15:
            return "RV VRX.YOC.HWN";
        default:
            return "";
    }
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

void QsdmVrxPeripheralDevice::FormatFirmwareInfo(std::string& text) const {
    const std::uint8_t* page = info_.data();
    text += "Firmware Version of Peripheral Device:\r\n";
    AppendFormatted(text, "\tSoftware Revision:.....%02d.%02d.%02d\r\n", page[0], page[1], page[2]);
    AppendFormatted(text, "\tHardware Type:.........0x%02X\r\n", page[3]);
    // Byte 4 of the firmware part is named as a model code, so any value other than 13, 14 or 15
    // prints with an empty name.
    AppendFormatted(text, "\tDevice Type:...........%02d (%s)\r\n", page[4],
                    DeviceModelName(page[4]));
    AppendFormatted(text, "\tMax. Rx buffer size:...%05d\r\n", BigEndian16(&page[7]));
    AppendFormatted(text, "\tMax. Tx buffer size:...%05d\r\n", BigEndian16(&page[9]));
}

void QsdmVrxPeripheralDevice::FormatHardwareInfo(std::string& text) const {
    // The hardware part starts at byte 11; its bytes 0 to 5 print as three pairs, and byte 7,
    // which is info_[18], is the port-type value.
    const std::uint8_t* page = &info_[11];
    text += "\r\nHardware Information:\r\n";
    AppendFormatted(text, "\t0x%02X%02X - 0x%02X%02X - 0x%02X%02X\r\n", page[0], page[1], page[2],
                    page[3], page[4], page[5]);
    text += "\tSupported Port Types:..";
    AppendPortTypeNames(text, page[7]);
    text += "\r\n";
}

void QsdmVrxPeripheralDevice::FormatIoCapabilities(std::string& text) const {
    text += "\r\nInput/Output capabilities\r\n";
    AppendIoCapabilityLines(text, info_[56], info_[57], info_[58]);
}

void QsdmVrxPeripheralDevice::FormatInternalErrors(std::string& text) const {
    // Bit 0x0001 is in byte 1, and bits 0x0100 and 0x0800 are in byte 0, so bytes 0x09 and 0x01
    // give 0x0901 and all three lines. Set bits outside these three print the heading and no error
    // line.
    const int errors = BigEndian16(&diagnostic_[0]);
    text += "Internal errors of peripheral device: ";
    if (errors == 0) {
        text += "None\r\n";
        return;
    }
    text += "\r\n";
    if ((errors & 0x0001) != 0) {
        text += "\tEEPROM communication error\r\n";
    }
    if ((errors & 0x0100) != 0) {
        text += "\tI/O-Expander communication error\r\n";
    }
    if ((errors & 0x0800) != 0) {
        text += "\tLCD-Display communication error\r\n";
    }
}

void QsdmVrxPeripheralDevice::FormatDiagnosticStates(std::string& text) const {
    // LEDs 1 to 3 are bits 0 to 2 of byte 2; the RF-detect level is bytes 4 and 5, most
    // significant first.
    const std::uint8_t leds = diagnostic_[2];
    text += "\r\nLED states:";
    AppendFormatted(text, "\r\n\tLED1 %s", OnOff((leds & 0x01) != 0));
    AppendFormatted(text, "\r\n\tLED2 %s", OnOff((leds & 0x02) != 0));
    AppendFormatted(text, "\r\n\tLED3 %s", OnOff((leds & 0x04) != 0));
    AppendFormatted(text, "\r\nTemperature:.. %u degC", unsigned{diagnostic_[3]});
    AppendFormatted(text, "\r\nRF-Detect:.... %u mV", unsigned(BigEndian16(&diagnostic_[4])));
    text += "\r\n";
}

// Clears text first, then adds only the parts whose read flag is set, so a device with no
// successful reads gives empty text.
void QsdmVrxPeripheralDevice::InfoText(std::string& text, bool ioCapabilities) const {
    text.clear();
    if (info_[kFirmwareFlag] != 0) {
        FormatFirmwareInfo(text);
    }
    if (info_[kHardwareFlag] != 0) {
        FormatHardwareInfo(text);
    }
    if (ioCapabilities && info_[kIoCapabilitiesFlag] != 0) {
        FormatIoCapabilities(text);
    }
}

void QsdmVrxPeripheralDevice::DiagnosticText(std::string& text, bool states) const {
    text.clear();
    if (diagnostic_[kErrorBitsFlag] != 0) {
        FormatInternalErrors(text);
    }
    // The states print only when the kind asks for them and their read set the flag; a people
    // counter whose model skipped the states read keeps that flag at 0.
    if (states && diagnostic_[kStatesFlag] != 0) {
        FormatDiagnosticStates(text);
    }
}
