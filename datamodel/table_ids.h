// The names of the reader object's three transponder tables and of the fields of their entries.
//
// A table is named by its TableId; a field of an entry by a TableDataId. For the buffered-read
// and the ISO table the high byte of a TableDataId is a group: 0x01 record data of the
// buffered-read mode, 0x02 configuration words, 0x04 data, memory banks and antenna lists,
// 0x08 identity of the transponder, 0x80 state flags. The channel-analysis table uses the small
// codes 1 to 0x20. Callers may pass any 32-bit code; codes a table does not know are refused.
//
// Thread-safety: constants only.
#pragma once

#include <cstdint>

enum TableId : std::uint32_t {
    kTableBufferedRead = 1,
    kTableIso = 2,
    kTableChannelAnalysis = 3,
};

enum class TableDataId : std::uint32_t {
    // Record data of the buffered-read mode.
    Time = 0x01000001,
    FirstDataBlock = 0x01000002,
    DataBlockCount = 0x01000003,
    AntennaNumber = 0x01000004,
    Date = 0x01000005,
    InputEventsByte1 = 0x01000006,
    InputEventsByte2 = 0x01000007,
    MacAddress = 0x01000008,
    // Configuration words.
    ConfigWord = 0x02000001,
    ConfigWordToWrite = 0x02000002,
    // Data, memory banks and antenna lists.
    DataBlock = 0x04000001,
    DataBlockToWrite = 0x04000002,
    SecurityStatus = 0x04000003,
    BlockSize = 0x04000004,
    CardValue = 0x04000005,
    DataBytes = 0x04000006,
    DataBytesToWrite = 0x04000007,
    RssiEntryCount = 0x04000008,
    RssiEntryInfo = 0x04000009,
    Rssi = 0x0400000A,
    EpcBankBlock = 0x04001001,
    EpcBankBlockToWrite = 0x04001002,
    TidBankBlock = 0x04001003,
    TidBankBlockToWrite = 0x04001004,
    ReservedBankBlock = 0x04001005,
    ReservedBankBlockToWrite = 0x04001006,
    // Identity of the transponder.
    TransponderType = 0x08000001,
    SerialNumber = 0x08000002,
    SerialNumberLength = 0x08000003,
    Epc = 0x08000004,
    EpcHeader = 0x08000005,
    EpcManager = 0x08000006,
    EpcObjectClass = 0x08000007,
    EpcSerialNumber = 0x08000008,
    EpcType = 0x0800000A,
    Afi = 0x0800000B,
    Dsfid = 0x0800000C,
    MemorySize = 0x0800000D,
    IcReference = 0x0800000E,
    IdentifierType = 0x0800000F,
    Iso14443AInfo = 0x08000010,
    CardInfo1 = 0x08000011,
    CardInfo2 = 0x08000012,
    CardInfo3 = 0x08000013,
    CardInfo4 = 0x08000014,
    CardInfo5 = 0x08000015,
    CardInfo6 = 0x08000016,
    IdentifierTypeAlt1 = 0x08000017,
    ProtocolControlWord = 0x08000018,
    MemorySizeLength = 0x08000019,
    IdentifierTypeAlt2 = 0x08000020,
    // State flags, one byte each holding 0 or 1.
    BlocksRead = 0x80000001,
    IsSelected = 0x80000002,
    HasIdentifier = 0x80000003,
    IsEpc = 0x80000004,
    HasAfi = 0x80000005,
    HasIdentifierAlt1 = 0x80000006,
    HasIdentifierAlt2 = 0x80000007,
    EntryFlag8 = 0x80000008,
    HasData = 0x80000009,
    HasTime = 0x8000000A,
    HasAntennaNumber = 0x8000000B,
    HasDate = 0x8000000C,
    HasCardInfo = 0x8000000D,
    HasInputEvents = 0x8000000E,
    HasRssi = 0x8000000F,
    HasMacAddress = 0x80000010,
    // Fields of the channel-analysis table; the entry index selects the element.
    ChannelArray1 = 1,
    ChannelArray2 = 2,
    ChannelEntryValue = 4,
    ChannelEntryByte1 = 8,
    ChannelEntryByte2 = 0x10,
    ChannelSummary = 0x20,
};
