// Rules 13, 18 and 21: the port types of the file against the reader's, the connection over
// which the file may be flashed, and an access product that this program does not update.
#include <cstdint>
#include <string>

#include "datamodel/error_codes.h"
#include "fwupdate/compatibility/compatibility_check.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/text_format.h"
#include "fwupdate/version_text.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Reader status of a configuration read of a block that the reader does not have.
constexpr int kNoSuchBlock = 0x11;
constexpr char kReadBlockMode[] = "03 10 01 02 01 00 00";
// Configuration block 48 from RAM: only Bluetooth readers of type 60 have it.
constexpr std::uint8_t kBluetoothBlockInRam = 0x30;

constexpr char kNoUpdate[] = "The firmware update is not possible.";

// Builds the three-line refusal for a port the reader has but the file lacks, naming the port in
// both sentences.
std::string NoSupportText(const char* port) {
    return std::string("A reader with support for ") + port + " is detected.\n" +
           "The selected firmware has no support for " + port + ".\n" + kNoUpdate;
}

// Page 0x10 byte 7 bits, from 0x01 up.
constexpr const char* kPortItems[] = {
    " serial port (RS232)", " serial port (RS4xx)", " LAN", " WLAN", " USB", " Bluetooth"};

}  // namespace

// Types 50 to 52 skip the rule. For 60, 61, 62, 76, 77 and 78 a file without port types is
// refused, while other types then pass. Types 60, 61, 76 and 78 need one specific file bit. All
// remaining types go on to the page 0x10 comparison in CommonPortTest.
CompatibilityCheck::Outcome CompatibilityCheck::PortTypesSupported() {
    const bool needsPortTypes = reportedType_ == 60 || reportedType_ == 61 || reportedType_ == 78 ||
                                reportedType_ == 76 || reportedType_ == 62 || reportedType_ == 77;
    if (reportedType_ == 50 || reportedType_ == 51 || reportedType_ == 52) {
        return std::nullopt;
    }
    if (!file_.hasPortTypes) {
        if (!needsPortTypes) {
            return std::nullopt;
        }
        return Refuse(FwUpdErrFirmwareRequirement,
                      std::string("Firmware file has no port specification, which is required "
                                  "for ") +
                          reader_.GetReaderTypeName());
    }
    switch (reportedType_) {
        case 60:
            // Asks the reader directly. A type 60 without the Bluetooth block needs the file's
            // serial bit; one with the block needs the Bluetooth bit.
            if (ReaderHasNoBluetoothBlock()) {
                if ((file_.portTypes & kFirmwarePortSerial) == 0) {
                    return Refuse(FwUpdErrDeviceInfoRequirement,
                                  NoSupportText("serial port (RS232)"));
                }
            } else if ((file_.portTypes & kFirmwarePortBluetooth) == 0) {
                return Refuse(FwUpdErrDeviceInfoRequirement, NoSupportText("Bluetooth"));
            }
            return std::nullopt;
        case 61:
        case 78:
            if ((file_.portTypes & kFirmwarePortUsb) == 0) {
                return Refuse(FwUpdErrDeviceInfoRequirement, NoSupportText("USB"));
            }
            return std::nullopt;
        case 76:
            if ((file_.portTypes & kFirmwarePortSerial) == 0) {
                return Refuse(FwUpdErrDeviceInfoRequirement, NoSupportText("serial port (RS232)"));
            }
            return std::nullopt;
        default:
            break;
    }
    if (!info_.WasRead(0x10)) {
        return MissingPage();
    }
    // This is a reference, so clearing the bit below changes info_ itself. CommonPortTest, and
    // anything reading info_ later, see the cleared byte.
    std::uint8_t& readerPorts = info_.additionalHardwareInfo[7];
    if (reportedType_ == 77 && (readerPorts & kFirmwarePortLan) != 0) {
        // A LAN reader of this type updates over the LAN, whatever its RS232 bit says.
        readerPorts &= static_cast<std::uint8_t>(~kFirmwarePortSerial);
    }
    return CommonPortTest();
}

// Passes when the reader's port byte and the file's port types share at least one bit. Otherwise
// the message lists the reader's ports from bits 0 to 5: a byte of 0x11 gives "A reader with
// support for serial port (RS232), USB is detected." Bits 6 and 7 never appear in the text.
CompatibilityCheck::Outcome CompatibilityCheck::CommonPortTest() {
    const std::uint8_t readerPorts = info_.additionalHardwareInfo[7];
    if ((readerPorts & file_.portTypes) != 0) {
        return std::nullopt;
    }
    std::string text = "A reader with support for";
    bool first = true;
    for (int bit = 0; bit < 6; ++bit) {
        if ((readerPorts & (1u << bit)) != 0) {
            // Each item starts with a space, so entries come out separated by ", ".
            text += first ? "" : ",";
            text += kPortItems[bit];
            first = false;
        }
    }
    text += " is detected.\nThe selected firmware has no support for one of these port types.\n";
    text += kNoUpdate;
    return Refuse(FwUpdErrDeviceInfoRequirement, text);
}

// Sends a read of configuration block 48 from RAM and treats status 0x11 (no such block) as a
// reader without Bluetooth. Any other status, including other errors, counts as having the block.
bool CompatibilityCheck::ReaderHasNoBluetoothBlock() {
    // Reading the block tells the two kinds apart; nothing is ever written to the reader.
    reader_.SetDataById(kReadBlockMode, kBluetoothBlockInRam);
    return reader_.ExecuteCommand(0x80) == kNoSuchBlock;
}

CompatibilityCheck::Outcome CompatibilityCheck::ConnectionSuitsUpdate() {
    const PortHandleKind port = KindOfPortHandle(reader_.GetPortHandle());
    const std::uint8_t* rfc = info_.rfcFirmwareVersion;
    switch (objectType_) {
        case 55: {
            if (!info_.WasRead(0x05)) {
                return MissingPage();
            }
            if (port != PortHandleKind::kUsb && port != PortHandleKind::kTcp) {
                return std::nullopt;
            }
            if (rfc[0] == 1 && rfc[1] == 0) {
                return Refuse(FwUpdErrFirmwareRequirement,
                              FormatText("RFC-Firmware (%d.%d.%d) supports update of "
                                         "RFC-Firmware via serial port only.\n Please connect "
                                         "your reader via serial port and try again.",
                                         1, 0, rfc[2]));
            }
            if (info_.bootFirmwareVersion[0] != 2 || info_.bootFirmwareVersion[1] != 0) {
                return std::nullopt;
            }
            const Outcome serialOnly =
                Refuse(FwUpdErrFirmwareRequirement,
                       FormatText("Bootloader-Firmware (%d.%d) supports update of "
                                  "Bootloader-Firmware via serial port only.\n Please connect "
                                  "your reader via serial port and try again.",
                                  2, 0));
            // A file without a bootloader part is refused here, and one whose single part is the
            // bootloader passes.
            if (!HasPart(kFwControllerBootloader)) {
                return serialOnly;
            }
            if (IsSinglePart(kFwControllerBootloader)) {
                return std::nullopt;
            }
            const VersionNumbers offered =
                ParseVersionText(FirstPart(kFwControllerBootloader).FirmwareVersion());
            // Versions above 2.1 qualify, so 2.2 or 3.0 pass and 2.1 does not. The CPU revision
            // byte of page 0x12 must also be at least 7, and an unread page counts as failing.
            const bool networkBootloader =
                offered.major > 2 || (offered.major == 2 && offered.minor > 1);
            const bool cpuRevision7 = info_.WasRead(0x12) && info_.rfcCpuInfo[3] >= 7;
            return networkBootloader && cpuRevision7 ? std::nullopt : serialOnly;
        }
        case 43:
            // Type 43 refuses only over USB, with a bootloader part, and with RFC firmware up to
            // and including 1.4.0.
            if (port == PortHandleKind::kUsb && HasPart(kFwControllerBootloader) &&
                RfcVersion() <= MakeFirmwareVersion(1, 4, 0)) {
                return Refuse(FwUpdErrFirmwareRequirement,
                              FormatText("RFC-Firmware (%d.%d.%d) supports update of "
                                         "Bootloader-Firmware via serial port or LAN only.\n "
                                         "Please connect your reader via serial port or LAN and "
                                         "try again.",
                                         rfc[0], rfc[1], rfc[2]));
            }
            return std::nullopt;
        case 84:
        case 100: {
            const bool bootloaderPart = HasPart(kFwControllerBootloader);
            // For types 84 and 100, a file with a bootloader part needs TCP and one without it
            // needs serial or USB. Other port kinds pass either way.
            if ((port == PortHandleKind::kSerial || port == PortHandleKind::kUsb) &&
                bootloaderPart) {
                return RefuseWithResult(FwUpdErrFirmwareRequirement, FwUpdErrDeviceInfoRequirement,
                                        "A firmware with TCP/IP bootloader is detected.\n"
                                        "Please connect your reader via TCP/IP and try again.");
            }
            if (port == PortHandleKind::kTcp && !bootloaderPart) {
                return RefuseWithResult(FwUpdErrFirmwareRequirement, FwUpdErrDeviceInfoRequirement,
                                        "A firmware without TCP/IP bootloader is detected.\n"
                                        "Please connect your reader via serial port or USB and "
                                        "try again.");
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Only type 82 over USB with RFC firmware from 2.1.0 on is examined. The check asks the USB layer
// for the device's PCSC name and refuses only the one product name tested. A nonzero return from
// that query lets the rule pass.
CompatibilityCheck::Outcome CompatibilityCheck::AccessProductSupported() {
    const int portHandle = reader_.GetPortHandle();
    if (reportedType_ != 82 || KindOfPortHandle(portHandle) != PortHandleKind::kUsb ||
        RfcVersion() < MakeFirmwareVersion(2, 1, 0)) {
        return std::nullopt;
    }
    std::string product;
    if (engine_.UsbGetDeviceParameter(portHandle, "PCSC-Name", product) == 0 &&
        product == "VORN doorWISE basic") {
        return Refuse(kQsdmErrNotSupported,
                      "A Reader of type 'VORN doorWISE basic' is detected.\n"
                      "Firmware update is not supported with this program version.");
    }
    return std::nullopt;
}
