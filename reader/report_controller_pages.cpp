// Report blocks of the controller pages 0x00 to 0x0B: firmware versions, decoder, firmware
// functions, bootloader, keyboard, I/O unit, transponder types, WLAN, Bluetooth, barcode.

#include "reader/qsdm_vrx_reader.h"
#include "reader/reader_info_report.h"
#include "reader/reader_type_list.h"
#include "reader/report_text.h"

namespace {

// Operands are promoted to int, so the shift cannot lose the high byte. Example: 0x01, 0x00 gives
// 256.
int BigEndian16(std::uint8_t high, std::uint8_t low) {
    return (high << 8) | low;
}

// Prints label and three two-digit fields. Example: 1, 2, 3 gives "label01.02.03". When
// unsupported is set, " (unsupported)" is added before the line break.
void AppendRevision(std::string& text, const char* label, int major, int minor, int revision,
                    bool unsupported = false) {
    AppendFormatted(text, "%s%02d.%02d.%02d%s\r\n", label, major, minor, revision,
                    unsupported ? " (unsupported)" : "");
}

// What the hardware type tells of the SAM sockets of the desktop readers.
void AppendSamSocketLines(std::string& text, std::uint32_t type, std::uint8_t hardware) {
    // Bit 0 of the hardware byte says a socket is fitted and bit 1 says a SAM sits in it. So 0x01
    // reads as fitted but empty, and 0x03 as fitted and in use.
    const bool socket = (hardware & 0x01) != 0;
    const bool socketNotUsed = socket && (hardware & 0x02) == 0;
    // Types 80, 81 and 88 have one socket, and types 82 and 83 have two. Every other type gets no
    // SAM lines.
    if (IsOneOf(type, {80, 81, 88})) {
        text += socket ? "\t   - with SAM socket\r\n" : "\t   - without SAM socket\r\n";
        if ((hardware & 0x03) == 0x03) {
            text += "\t   - SAM inserted\r\n";
        } else if (socketNotUsed) {
            text += "\t   - SAM not inserted\r\n";
        }
        if (type == 80) {
            static constexpr const char* kModels[] = {
                "\t   - Model is -CA\r\n", "\t   - Model is -BA\r\n", "\t   - Model is -C\r\n",
                "\t   - Model is -B\r\n"};
            // The top two bits pick one of the four suffixes; a byte shifted right by 6 is always
            // 0 to 3. Example: 0x81 gives index 2, "-C".
            text += kModels[hardware >> 6];
        }
    } else if (IsOneOf(type, {82, 83})) {
        text += socket ? "\t   - with SAM sockets\r\n" : "\t   - without SAM sockets\r\n";
        if ((hardware & 0x03) == 0x03) {
            text += "\t   - SAM inserted in socket 1\r\n";
        } else if (socketNotUsed) {
            text += "\t   - SAM socket 1 is not used\r\n";
        }
        // The second socket pairs bit 0 (socket fitted) with bit 4 instead of bit 1. Example: 0x13
        // reports a SAM in both sockets.
        if ((hardware & 0x11) == 0x11) {
            text += "\t   - SAM inserted in socket 2\r\n";
        } else if (socket && (hardware & 0x10) == 0) {
            text += "\t   - SAM socket 2 is not used\r\n";
        }
    }
}

// Each byte is written as "0x%02X " with a trailing space, and no line break is added.
void AppendByteList(std::string& text, const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        AppendFormatted(text, "0x%02X ", bytes[i]);
    }
}

}  // namespace

void QsdmVrxReport_ReaderInfo::ReportRfcFirmware(std::string& text, bool fromProtocolData) {
    // Page 0x00 is read, from the protocol data or from the stored page depending on
    // fromProtocolData.
    const ReaderInfoPageData page = PageData(0x00, fromProtocolData);
    const std::uint32_t type = reader_->GetReaderInfo().GetReaderType();
    text += "Firmware Version of RF Communication Controller:\r\n";
    // Type 41 keeps only the low nibble of the major number; for example, 0x12 prints as 02. Type
    // 94 with a major below 2 is marked unsupported.
    AppendRevision(text, "\tSoftware Revision:.....", type == 41 ? page[0] & 0x0F : page[0],
                   page[1], page[2], type == 94 && page[0] < 2);
    AppendFormatted(text, "\tHardware Type:.........0x%02X\r\n", page[3]);
    AppendSamSocketLines(text, type, page[3]);
    AppendFormatted(text, "\tReader Type:...........%02d (%s)\r\n", page[4],
                    reader_->GetReaderTypeName());
    // The revision and assembly lines appear only when either byte is non-zero.
    if (page[13] != 0 || page[14] != 0) {
        AppendFormatted(text, "\tReader Revision;.......%02d\r\n", page[13]);
        AppendFormatted(text, "\tReader Assembly;.......%02d\r\n", page[14]);
    }
    // Type 62 reports HF types in bytes 5 and 6 and UHF types in bytes 11 and 12. Types 89, 111
    // and 112 report no transponder types.
    if (type == 62) {
        AppendFormatted(text, "\tHF  Transponder Types:.0x%02X 0x%02X\r\n", page[5], page[6]);
        AppendFormatted(text, "\tUHF Transponder Types:.0x%02X 0x%02X\r\n", page[11], page[12]);
    } else if (!IsOneOf(type, {89, 111, 112})) {
        AppendFormatted(text, "\tTransponder Types:.....0x%02X 0x%02X\r\n", page[5], page[6]);
    }
    // Bytes 7–8 and 9–10 are big-endian sizes. Example: 0x04, 0x00 prints as 01024.
    AppendFormatted(text, "\tMax. Rx buffer size:...%05d\r\n", BigEndian16(page[7], page[8]));
    AppendFormatted(text, "\tMax. Tx buffer size:...%05d\r\n", BigEndian16(page[9], page[10]));
}

void QsdmVrxReport_ReaderInfo::ReportAccFirmware(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x01, fromProtocolData);
    const std::uint32_t type = reader_->GetReaderInfo().GetReaderType();
    text += "Firmware Version of Application Communication Controller:\r\n";
    AppendRevision(text, "\tSoftware Revision:.....", page[0], page[1], page[2],
                   type == 94 && page[0] < 2);
    AppendFormatted(text, "\tHardware Type:.........%02d (0x%02X)\r\n", page[3], page[3]);
    // The second revision line appears only if any of bytes 4 to 6 is non-zero.
    if (page[4] != 0 || page[5] != 0 || page[6] != 0) {
        AppendRevision(text, "\tSoftware Revision 2:...", page[4], page[5], page[6]);
    }
}

void QsdmVrxReport_ReaderInfo::ReportUsbFirmware(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x02, fromProtocolData);
    text += "Firmware Version of USB-Controller:\r\n";
    AppendRevision(text, "\tSoftware Revision:.....", page[0], page[1], page[2]);
    AppendFormatted(text, "\tHardware Type:.........%02d\r\n", page[3]);
}

void QsdmVrxReport_ReaderInfo::ReportFpgaFirmware(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x03, fromProtocolData);
    const std::uint32_t type = reader_->GetReaderType();
    // Each type group reads page 0x03 in its own layout. Types outside every group add nothing,
    // not even a heading.
    if (IsOneOf(type, {42, 43, 55, 92, 93})) {
        text += "Firmware Version of FPGA-Controller:\r\n";
        AppendFormatted(text, "\tSoftware Revision:.....%d.%d.%d\r\n", page[0], page[1], page[2]);
        AppendFormatted(text, "\tFPGA-Type:.............%d\r\n", page[3]);
    } else if (IsOneOf(type, {44, 94})) {
        text += "Firmware Version of FPGA-Controller:\r\n";
        // The third field is printed as a character, not a number.
        AppendFormatted(text, "\tSoftware Revision:.....%d.%d.%c.%d\r\n", page[0], page[1], page[2],
                        page[3]);
    } else if (IsOneOf(type, {80, 81, 88})) {
        text += "RF-Decoder information:\r\n";
        AppendFormatted(text, "\t0x%02X-0x%02X-0x%02X-0x%02X-0x%02X\r\n", page[0], page[1], page[2],
                        page[3], page[4]);
    } else if (IsOneOf(type, {82, 83, 85, 89, 110, 111, 112, 114, 115})) {
        text += "RF-Decoder information:\r\n";
        AppendFormatted(text, "\tDecoder Information:...0x%02X-0x%02X-0x%02X-0x%02X-0x%02X\r\n",
                        page[0], page[1], page[2], page[3], page[4]);
        // Byte 5 is the self-test result: any non-zero value prints OK.
        text += page[5] != 0 ? "\tSelf Test:.............OK\r\n"
                             : "\tSelf Test:.............Not OK\r\n";
    } else if (IsOneOf(type, {91, 101, 130, 131})) {
        text += "RF-Decoder information:\r\n";
        AppendFormatted(text, "\t0x%02X-0x%02X-0x%02X-0x%02X\r\n", page[0], page[1], page[2],
                        page[3]);
    } else if (type == 140) {
        // Type 140 ignores page 0x03 and uses the decoder bytes kept in the reader info.
        const std::uint8_t* decoder = reader_->GetReaderInfo().decoderInfo;
        text += "RF-Decoder information:\r\n";
        AppendFormatted(text, "\tSoftware Revision:.....%d.%d.%d\r\n", decoder[0], decoder[1],
                        decoder[2]);
    }
}

void QsdmVrxReport_ReaderInfo::ReportFirmwareFunctions(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x04, fromProtocolData);
    const std::uint32_t type = reader_->GetReaderType();
    const char* heading = "Additional Firmware Functions:";
    // The raw dump of bytes 0 to 10 is written for this group. Types 42, 93, 94 and 50 are also in
    // the groups decoded below, so they get both the dump and the decoded lines.
    if (IsOneOf(type, {42, 45, 50, 91, 93, 94, 101, 130, 131})) {
        text += heading;
        text += "\r\n\t";
        AppendByteList(text, page.data(), 11);
        text += "\r\n";
    }
    if (IsOneOf(type, {42, 93, 94})) {
        // A value of 0x80 in byte 1 takes precedence over byte 10. Byte 10 values other than 0, 1
        // and 2 add no RFC line.
        if (page[1] == 0x80) {
            text += "\tSpecial Firmware\r\n";
        } else if (page[10] == 0) {
            text += "\t   - RFC Standard Firmware\r\n";
        } else if (page[10] == 1) {
            text += "\t   - RFC Firmware for ST Freedom\r\n";
        } else if (page[10] == 2) {
            text += "\t   - RFC Firmware for NXP\r\n";
        }
        if (page[2] == 0) {
            text += "\t   - ACC Standard Firmware\r\n";
        }
    } else if (type == 50 && page[10] == 0) {
        text += "\t   - RFC Standard Firmware\r\n";
    } else if (IsOneOf(type, {61, 77, 80, 81, 88})) {
        AppendFormatted(text, "%s\r\n\tTemplate:..............0x%02X\r\n", heading, page[0]);
        AppendFormatted(text, "\tFunctions:.............0x%02X\r\n", page[1]);
    } else if (IsOneOf(type,
                       {82, 83, 84, 85, 86, 87, 89, 100, 102, 103, 110, 111, 112, 113, 114, 115})) {
        AppendFormatted(text, "%s\r\n\tTemplate:..............0x%02X\r\n", heading, page[0]);
        AppendFormatted(text, "\tFunctions:.............0x%02X 0x%02X 0x%02X", page[1], page[2],
                        page[3]);
        // Each entry names a page byte and a bit within it. Example: page[2] = 0x05 adds the EMVco
        // and EMV Slot2 lines.
        struct Function {
            int byte;
            int bit;
            const char* text;
        };
        static constexpr Function kFunctions[] = {
            {1, 0, "\t   - with support for T=CL"},
            {1, 1, "\t   - with support for MAD"},
            {1, 2, "\t   - with support for DESFire Crypto"},
            {1, 3, "\t   - with support for MIFARE Plus Crypto"},
            {1, 4, "\t   - with support for Kovio"},
            {1, 6, "\t   - with support for T=CL with APDU-Length and EXT-MODE"},
            {1, 7, "\t   - with support for PYL (Access Control)"},
            {2, 0, "\t   - with support for EMVco"},
            {2, 1, "\t   - with support for EMV Slot1"},
            {2, 2, "\t   - with support for EMV Slot2"},
            {2, 3, "\t   - with support for EMV Slot3"},
            {2, 4, "\t   - with support for EMV Slot4"},
            {3, 0, "\t   - with support for SAM Presence Polling"},
        };
        for (const Function& function : kFunctions) {
            if ((page[function.byte] & (1 << function.bit)) != 0) {
                // The Functions line has no line break of its own, so each decoded line starts
                // with one.
                text += "\r\n";
                text += function.text;
            }
        }
        text += "\r\n\tFirmware-Identifier....";
        // The firmware identifier is bytes 9 and 10.
        AppendByteList(text, &page[9], 2);
        text += "\r\n";
    }
}

void QsdmVrxReport_ReaderInfo::ReportRfcBootloader(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x05, fromProtocolData);
    text += "Firmware Version of RFC-Bootloader:\r\n";
    AppendFormatted(text, "\tSoftware Revision:.....%02d.%02d\r\n", page[0], page[1]);
}

void QsdmVrxReport_ReaderInfo::ReportKeyboardController(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x06, fromProtocolData);
    text += "Info about Keyboard-Controller:\r\n";
    AppendFormatted(text, "\tStatus:................0x%02X 0x%02X\r\n", page[0], page[1]);
    // When bit 0 of byte 0 is clear, it returns after the status line and skips the revision
    // bytes.
    if ((page[0] & 0x01) == 0) {
        text += "\t- The Reader is not equipped with a Keyboard\r\n";
        return;
    }
    text += "\t  - The Reader is equipped with a Keyboard\r\n";
    // The two flags in byte 1 are independent, so both lines can appear.
    if ((page[1] & 0x01) != 0) {
        text += "\t  - The Keyboard-Controller signals an error\r\n";
    }
    if ((page[1] & 0x02) != 0) {
        text += "\t  - The Keyboard-Controller is in update mode\r\n";
    }
    AppendFormatted(text, "\tSoftware Revision:.....%02d.%02d\r\n", page[2], page[3]);
    AppendFormatted(text, "\tHardware Revision:.....0x%02X%02X%02X%02X\r\n", page[4], page[5],
                    page[6], page[7]);
}

void QsdmVrxReport_ReaderInfo::ReportIoUnit(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x07, fromProtocolData);
    text += "Info about KDRIO unit:\r\n";
    // All four counts being zero is taken to mean no unit, and the revision bytes are then not
    // printed.
    if (page[3] == 0 && page[4] == 0 && page[5] == 0 && page[6] == 0) {
        text += "\t  - no KDRIO unit detected\r\n";
        return;
    }
    AppendFormatted(text, "\tSoftware Revision:.....%02d.%02d\r\n", page[0], page[1]);
    AppendFormatted(text, "\tHardware Revision:.....0x%02X\r\n", page[2]);
    AppendFormatted(text, "\t%d Inputs\r\n\t%d Outputs\r\n\t%d Relays\r\n\t%d Signalers\r\n",
                    page[3], page[4], page[5], page[6]);
}

void QsdmVrxReport_ReaderInfo::ReportTransponderTypes(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x08, fromProtocolData);
    text += "Info about supported Transponder Types:\r\n";
    // There are 14 slots; 0xFF marks an empty slot and is skipped.
    for (int i = 0; i < 14; ++i) {
        if (page[i] != 0xFF) {
            AppendFormatted(text, "\t0x%02X - %s\r\n", page[i],
                            QSDM_VRXReader::TransponderTypeName(page[i]));
        }
    }
}

void QsdmVrxReport_ReaderInfo::ReportWlanModule(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x09, fromProtocolData);
    text += "Info from WLAN-Module:\r\n\t";
    for (int i = 0; i < 14; ++i) {
        // Only the first byte has no separator, giving "0x01 - 0x02 - ...".
        AppendFormatted(text, i == 0 ? "0x%02X" : " - 0x%02X", page[i]);
    }
    text += "\r\n";
}

void QsdmVrxReport_ReaderInfo::ReportBluetoothFirmware(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x0A, fromProtocolData);
    // Bytes 0 to 2 of page 0x0A are printed as major, minor and revision.
    AppendFormatted(text, "Bluetooth Firmware Version: %02d.%02d.%02d\r\n", page[0], page[1],
                    page[2]);
}

void QsdmVrxReport_ReaderInfo::ReportBarcodeFirmware(std::string& text, bool fromProtocolData) {
    const ReaderInfoPageData page = PageData(0x0B, fromProtocolData);
    AppendFormatted(text, "Barcode Firmware Version: %02d.%02d.%02d\r\n", page[0], page[1],
                    page[2]);
}
