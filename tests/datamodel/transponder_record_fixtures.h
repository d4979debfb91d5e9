// Hand-written transponder records as a reader sends them, with what each one says, for the
// record parsers' tests and for the simulated reader's tests (which check that the simulator
// writes these very bytes), so that neither is tested only against the other.
//
// Inventory records of the ISO host-mode inventory (0xB0 0x01) come in two formats: plain
// (the record starts with the transponder type) and flagged (a data-flags byte first; the
// inventory request's mode bit 4 asks for it). Buffered-read records (0x21, 0x22) follow the
// data-flags bytes of their answer.
//
// Thread-safety: constants.
#pragma once

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace transponder_records {

// The bytes of a text of two-digit hex groups ("03 00 E0").
inline std::vector<std::uint8_t> Hex(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::uint8_t> bytes;
    unsigned int value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// One inventory record and the identity it carries.
struct InventoryRecord {
    const char* name;
    bool flagged;
    std::vector<std::uint8_t> bytes;
    std::uint8_t transponderType;
    // The serial-number length the record gives, and the serial-number bytes it stores (more
    // than the length for the FeliCa record).
    std::uint8_t serialNumberLength;
    std::vector<std::uint8_t> serialNumber;
    bool isEpc = false;
    std::uint8_t epcType = 0;
};

inline const std::vector<InventoryRecord>& InventoryRecords() {
    static const std::vector<InventoryRecord> records = {
        // Plain format.
        {"Iso15693", false, Hex("03 00 E0 04 01 00 12 34 56 78"), 0x03, 8,
         Hex("E0 04 01 00 12 34 56 78")},
        {"Type00", false, Hex("00 11 01 02 03 04 05 06 07 08"), 0x00, 8,
         Hex("01 02 03 04 05 06 07 08")},
        {"Type0A", false, Hex("0A 22 11 12 13 14 15 16 17 18"), 0x0A, 8,
         Hex("11 12 13 14 15 16 17 18")},
        {"Iso14443A10Bytes", false, Hex("04 04 44 A0 A1 A2 A3 A4 A5 A6 A7 A8 A9"), 0x04, 10,
         Hex("A0 A1 A2 A3 A4 A5 A6 A7 A8 A9")},
        {"Iso14443A7Bytes", false, Hex("04 00 08 A1 A2 A3 A4 A5 A6 A7"), 0x04, 8,
         Hex("00 A1 A2 A3 A4 A5 A6 A7")},
        {"IcodeEpcType0", false, Hex("06 30 11 22 33 44 55 66 77 88 99 AA BB"), 0x06, 12,
         Hex("30 11 22 33 44 55 66 77 88 99 AA BB"), true, 0},
        {"IcodeEpcType2", false, Hex("06 80 11 22 33 44 55 66 77"), 0x06, 8,
         Hex("80 11 22 33 44 55 66 77"), true, 2},
        {"IcodeUid", false, Hex("07 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13"),
         0x07, 19, Hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13")},
        {"Jewel", false, Hex("08 AA BB C1 C2 C3 C4 C5 C6"), 0x08, 8,
         Hex("00 00 C1 C2 C3 C4 C5 C6")},
        {"Type0C", false, Hex("0C 05 51 52 53 54 55"), 0x0C, 5, Hex("51 52 53 54 55")},
        {"FeliCa", false, Hex("0D 10 01 02 03 04 05 06 07 08 F1 F2 F3 F4 F5 F6 F7 F8"), 0x0D, 8,
         Hex("01 02 03 04 05 06 07 08 F1 F2 F3 F4 F5 F6 F7 F8")},
        {"Innovatron", false, Hex("10 61 62 63 64 65 66 67 68 01 02 03 D1 D2 D3"), 0x10, 8,
         Hex("61 62 63 64 65 66 67 68")},
        {"AskCtx", false, Hex("11 01 A1 A2 A3 71 72 73 74 75 76 77 78"), 0x11, 8,
         Hex("71 72 73 74 75 76 77 78")},
        {"GenericTag", false, Hex("7F 33 04 41 42 43 44"), 0x7F, 4, Hex("41 42 43 44")},
        {"EpcClass1Gen2", false, Hex("84 01 0E 30 00 E2 00 10 20 30 40 50 60 70 80 90 A0"), 0x84,
         12, Hex("E2 00 10 20 30 40 50 60 70 80 90 A0"), true, 3},
        {"EpcClass1Gen2WithTid", false,
         Hex("84 02 12 30 00 30 01 02 03 04 05 06 07 08 09 0A 0B E2 80 11 05"), 0x84, 16,
         Hex("30 01 02 03 04 05 06 07 08 09 0A 0B E2 80 11 05")},
        {"EpcClass1Gen2ExtendedWord", false,
         Hex("84 01 10 32 00 00 01 E2 00 10 20 30 40 50 60 70 80 90 A0"), 0x84, 12,
         Hex("E2 00 10 20 30 40 50 60 70 80 90 A0"), true, 3},
        {"Iso18000_3M3", false, Hex("09 01 0A 20 00 40 01 02 03 04 05 06 07"), 0x09, 8,
         Hex("40 01 02 03 04 05 06 07"), true, 1},
        {"Type88", false, Hex("88 01 08 40 11 22 33 44 55 66 77"), 0x88, 8,
         Hex("40 11 22 33 44 55 66 77"), true, 1},
        {"Type80", false, Hex("80 07 04 81 82 83 84"), 0x80, 4, Hex("81 82 83 84")},
        {"Type01", false, Hex("01 00 21 22 23 24 25 26 27 28"), 0x01, 8,
         Hex("21 22 23 24 25 26 27 28")},
        {"Type05", false, Hex("05 00 31 32 33 34 35 36 37 38"), 0x05, 8,
         Hex("31 32 33 34 35 36 37 38")},
        {"Type0B", false, Hex("0B 00 41 42 43 44 45 46 47 48"), 0x0B, 8,
         Hex("41 42 43 44 45 46 47 48")},
        {"Type0E", false, Hex("0E 03 51 52 53"), 0x0E, 3, Hex("51 52 53")},
        {"Type8A", false, Hex("8A 00 02 61 62"), 0x8A, 2, Hex("61 62")},
        {"PlainTypeWithoutIdentifier", false, Hex("20"), 0x20, 8, Hex("00 00 00 00 00 00 00 00")},
        // Flagged format.
        {"FlaggedIso15693", true, Hex("01 03 00 08 E0 04 01 00 12 34 56 78"), 0x03, 8,
         Hex("E0 04 01 00 12 34 56 78")},
        {"FlaggedIso14443A", true, Hex("01 04 00 08 A1 A2 A3 A4 A5 A6 A7"), 0x04, 8,
         Hex("00 A1 A2 A3 A4 A5 A6 A7")},
        {"FlaggedType05", true, Hex("01 05 00 01 02 03 04 05 06 07 08"), 0x05, 8,
         Hex("01 02 03 04 05 06 07 08")},
        {"FlaggedIcodeEpc", true, Hex("01 06 00 99 30 11 22 33 44 55 66 77 88 99 AA BB"), 0x06, 12,
         Hex("30 11 22 33 44 55 66 77 88 99 AA BB"), true, 0},
        {"FlaggedEpcClass1Gen2", true, Hex("01 84 01 0E 30 00 E2 00 10 20 30 40 50 60 70 80 90 A0"),
         0x84, 12, Hex("E2 00 10 20 30 40 50 60 70 80 90 A0"), true, 3},
        {"FlaggedType89", true, Hex("01 89 01 08 C0 11 22 33 44 55 66 77"), 0x89, 8,
         Hex("C0 11 22 33 44 55 66 77"), true, 3},
        {"FlaggedType81", true, Hex("01 81 05 03 91 92 93"), 0x81, 3, Hex("91 92 93")},
        {"FlaggedType00", true, Hex("01 00 00 04 71 72 73 74"), 0x00, 4, Hex("71 72 73 74")},
        {"FlaggedIcodeUid", true, Hex("01 07 00 03 81 82 83"), 0x07, 3, Hex("81 82 83")},
        {"FlaggedType0C", true, Hex("01 0C 00 02 91 92"), 0x0C, 2, Hex("91 92")},
        {"FlaggedIso18000_3M3", true, Hex("01 09 01 0A 20 00 40 01 02 03 04 05 06 07"), 0x09, 8,
         Hex("40 01 02 03 04 05 06 07"), true, 1},
        {"FlaggedType88", true, Hex("01 88 02 04 A1 A2 A3 A4"), 0x88, 4, Hex("A1 A2 A3 A4")},
        {"FlaggedAskCtx", true, Hex("01 11 01 A1 A2 A3"), 0x11, 8, Hex("00 00 00 00 00 00 00 00")},
        {"FlaggedTypeWithoutIdentifier", true, Hex("01 20"), 0x20, 8,
         Hex("00 00 00 00 00 00 00 00")},
        {"FlaggedWithRssi", true,
         Hex("11 03 00 08 E0 04 01 00 12 34 56 78 02 01 10 C8 01 02 00 00 02 20 B4 03 04 00 00"),
         0x03, 8, Hex("E0 04 01 00 12 34 56 78")},
    };
    return records;
}

inline const InventoryRecord& InventoryRecordNamed(const std::string& name) {
    for (const auto& record : InventoryRecords()) {
        if (name == record.name) {
            return record;
        }
    }
    throw std::out_of_range(name);
}

// A flagged record without an identifier: one RSSI entry (antenna 5, information 0x22, RSSI
// 0x9A, value 0x0102) and no transponder.
inline const std::vector<std::uint8_t> kFlaggedRssiOnly = Hex("10 05 22 9A 01 02 00 00");

// A flagged Innovatron record: information byte 0x01, Innovatron byte 0x55, two data bytes.
inline const std::vector<std::uint8_t> kFlaggedInnovatron = Hex("01 10 01 55 02 D1 D2");

// Buffered-read records.

// 0x21 with the data-flags byte 0x03: an ISO 15693 identifier and block 2 (one block of 4
// bytes) of the data area.
inline constexpr std::uint8_t kRecord21Flags = 0x03;
inline const std::vector<std::uint8_t> kRecord21 =
    Hex("03 E0 04 01 00 12 34 56 78 02 01 11 22 33 44");

// 0x21 with every group it has: data-flags byte 0x73 (identifier, data, antenna, time, date).
inline constexpr std::uint8_t kRecord21AllFlags = 0x73;
inline const std::vector<std::uint8_t> kRecord21All =
    Hex("03 E0 04 01 00 12 34 56 78 "  // ISO 15693, 8-byte IDD
        "02 01 11 22 33 44 "           // block 2, one block of 4 bytes
        "01 02 03 04 "                 // time
        "15 06 1E 0C 1F "              // date
        "05");                         // antenna

// 0x22 with every group: data-flags bytes 0xF3 (identifier, data, antenna, time, date, second
// byte) and 0x3F (input events, MAC address, AFI, antenna extension, RSSI, direction).
inline constexpr std::uint8_t kRecord22AllFlags1 = 0xF3;
inline constexpr std::uint8_t kRecord22AllFlags2 = 0x3F;
inline const std::vector<std::uint8_t> kRecord22All =
    Hex("00 47 "                                   // record length 71
        "03 00 0A AA BB E0 04 01 00 12 34 56 78 "  // ISO 15693, AFI group AA BB, 8-byte IDD
        "00 02 04 D0 D1 D2 D3 D4 D5 D6 D7 "        // two blocks of 4 bytes from block 0
        "01 02 03 04 "                             // time
        "15 06 1E 0C 1F "                          // date
        "07 12 34 E1 E2 00 00 00 00 "              // antenna 7, extension 0x1234 E1 E2
        "81 82 "                                   // input events
        "00 0A 1B 2C 3D 4E "                       // MAC address
        "A5 03 F1 F2 F3 "                          // AFI-flag group: byte A5, 3 bytes
        "02 01 C8 01 02 00 00 02 B4 03 04 00 00 "  // RSSI list: 2 entries
        "09");                                     // direction

// 0x22 whose length (20) covers 6 bytes more than its identifier group uses.
inline const std::vector<std::uint8_t> kRecord22LongerThanItsGroups =
    Hex("00 14 0E 0A 01 02 03 04 05 06 07 08 09 0A EE EE EE EE EE EE");

// 0x22 with an EPC followed by the TID (identifier type 2): the TID starts E2 80 11 05 on the
// air and is kept word-swapped as 80 E2 05 11.
inline const std::vector<std::uint8_t> kRecord22EpcAndTid =
    Hex("00 17 84 02 12 30 00 30 01 02 03 04 05 06 07 08 09 0A 0B E2 80 11 05");

// 0x22 with an EPC of identifier type 1 (EPC type 3).
inline const std::vector<std::uint8_t> kRecord22Epc =
    Hex("00 13 84 01 0E 30 00 E2 00 10 20 30 40 50 60 70 80 90 A0");

}  // namespace transponder_records
