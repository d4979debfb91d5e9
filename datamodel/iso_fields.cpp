// The fields of an ISO entry (table 2) by TableDataId, in their read forms.

#include <algorithm>
#include <array>
#include <cstdio>

#include "datamodel/error_codes.h"
#include "datamodel/iso_table_item.h"
#include "datamodel/table_field_access.h"

namespace table_fields {

namespace {

// The four configuration words as one run of 16 bytes.
std::array<std::uint8_t, 16> Flatten(const QSDM_IsoTableItem::ConfigWords& words) {
    // Lays each configuration word out at bytes 4w to 4w + 3, so word 2 starts at byte 8. The
    // ConfigWord cases then read this run in blocks of 4, one word per block.
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t word = 0; word < words.size(); ++word) {
        std::ranges::copy(words[word], bytes.begin() + 4 * static_cast<std::ptrdiff_t>(word));
    }
    return bytes;
}

// Bytes of the memory size that the number and text forms read.
int MemorySizeBytes(const QSDM_IsoTableItem& item) {
    // Any memory size length other than 3 counts as 2 bytes here, including 0.
    return item.memorySizeLength == 3 ? 3 : 2;
}

int ReadMemorySize(const QSDM_IsoTableItem& item, const TableRead& read) {
    // A negative answer from Serves means the requested form is not one of these three, and it is
    // passed straight back.
    if (const int result = Serves(read, kFormHex | kFormU32 | kFormWhole); result < 0) {
        return result;
    }
    const auto bytes = std::span(item.memorySize);
    // The hex form covers the same 2 or 3 leading bytes that the U32 form adds up.
    if (read.form == kFormHex) {
        return ReadBytes(bytes.first(static_cast<std::size_t>(MemorySizeBytes(item))), read,
                         kFormHex);
    }
    if (read.form == kFormU32) {
        // Big-endian: bytes 01 02 03 with a length of 3 become 0x010203. With a length of 2, only
        // 01 02 are used, giving 0x0102.
        std::uint32_t value = 0;
        for (int i = 0; i < MemorySizeBytes(item); ++i) {
            value = value << 8 | bytes[static_cast<std::size_t>(i)];
        }
        *read.u32 = value;
        return kQsdmOk;
    }
    // The whole form copies raw bytes, so the buffer must hold at least the 2-byte memory size.
    if (read.length < 2) {
        return kQsdmErrBufferTooShort;
    }
    // A 2-byte buffer always gets 2 bytes, and so does a 2-byte memory size. Every other case
    // copies 3 bytes, so a 5-byte buffer with a length of 3 receives 3.
    const std::size_t count = read.length == 2 || item.memorySizeLength == 2 ? 2 : 3;
    return ReadBytes(bytes.first(count), read, kFormWhole);
}

// A part of the EPC: the header as U32 or two digits, the others as U64 or hex text with the
// digits of the EPC type's layout (more where the value needs them).
int ReadEpcPart(const QSDM_IsoTableItem& item, TableDataId id, const TableRead& read) {
    const bool header = id == TableDataId::EpcHeader;
    // The header allows hex or U32; the manager, object class and serial number allow hex or U64.
    if (const int result = Serves(read, kFormHex | (header ? kFormU32 : kFormU64)); result < 0) {
        return result;
    }
    EpcParts parts;
    // Every part is taken from one decode of the whole EPC, so a decoding error fails any part's
    // read.
    if (const int result = DecodeEpc(item.Epc(), &parts); result < 0) {
        return result;
    }
    if (header && read.form == kFormU32) {
        *read.u32 = parts.header;
        return kQsdmOk;
    }
    const bool type0 = item.epcType == 0;
    // These defaults serve the header's hex form: its value as two digits.
    std::uint64_t value = parts.header;
    int digits = 2;
    if (id == TableDataId::EpcManager) {
        value = parts.manager;
        // Type 0 pads the parts to 7, 6 and 9 digits; any other EPC type pads them to 6, 5 and 6.
        digits = type0 ? 7 : 6;
    } else if (id == TableDataId::EpcObjectClass) {
        value = parts.objectClass;
        digits = type0 ? 6 : 5;
    } else if (id == TableDataId::EpcSerialNumber) {
        value = parts.serialNumber;
        digits = type0 ? 9 : 6;
    }
    if (read.form == kFormU64) {
        *read.u64 = value;
        return kQsdmOk;
    }
    char text[24];
    // The width is a minimum, so a larger value prints more digits. Manager 0x1A2B of type 0 gives
    // "0001A2B"; 16 digits of a 64-bit value still fit the 24-character buffer.
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    *read.text = text;
    return kQsdmOk;
}

}  // namespace

int ReadIsoField(const QSDM_IsoTableItem& item, TableDataId id, const TableRead& read) {
    // Only the bytes the entry reports as its serial number are offered to the hex and whole
    // forms; the rest of the array is never read.
    const std::span<const std::uint8_t> serialNumber =
        std::span(item.serialNumber).first(static_cast<std::size_t>(item.SerialNumberBytes()));
    // The entry's own block size divides the data blocks and bank blocks below.
    const int b = item.blockSize;
    switch (id) {
        case TableDataId::AntennaNumber:
            return ReadListByte(item.rssiAntenna, read);
        case TableDataId::ConfigWord:
            return ReadBlock(Flatten(item.configWordsRead), 4, read);
        case TableDataId::ConfigWordToWrite:
            return ReadBlock(Flatten(item.configWordsToWrite), 4, read);
        case TableDataId::DataBlock:
            return ReadBlock(item.readData, b, read);
        case TableDataId::DataBlockToWrite:
            return ReadBlock(item.writeData, b, read);
        case TableDataId::SecurityStatus:
            // The security status is read as blocks of 1 byte, one status byte per block.
            return ReadBlock(item.securityStatus, 1, read);
        case TableDataId::BlockSize:
            return ReadByte(item.blockSize, read, kFormU8 | kFormU32 | kFormWhole);
        case TableDataId::CardValue:
            return ReadNumber(item.cardValue, read, kFormHex | kFormU32 | kFormU64);
        case TableDataId::DataBytes:
            return ReadRange(item.readData, read);
        case TableDataId::DataBytesToWrite:
            return ReadRange(item.writeData, read);
        case TableDataId::RssiEntryCount:
            return ReadByte(item.rssiCount, read, kFormHex | kFormU8 | kFormU32);
        case TableDataId::RssiEntryInfo:
            return ReadListByte(item.rssiInfo, read);
        case TableDataId::Rssi:
            // The whole form builds the RSSI list from rssiCount entries, joining the antenna,
            // info and value arrays with the wide values. Every other form reads just the value
            // byte.
            if (read.form == kFormWhole) {
                return ReadRssiList(
                    item.rssiCount, kIsoRssiEntries,
                    {item.rssiAntenna.data(), item.rssiInfo.data(), item.rssiValue.data()},
                    item.rssiWideValue.data(), read);
            }
            return ReadListByte(item.rssiValue, read);
        case TableDataId::EpcBankBlock:
            // The bank arrays are indexed 0 for reserved, 1 for EPC and 2 for TID, in both the
            // read and the to-write banks.
            return ReadBlock(item.banksRead[1], b, read);
        case TableDataId::EpcBankBlockToWrite:
            return ReadBlock(item.banksToWrite[1], b, read);
        case TableDataId::TidBankBlock:
            return ReadBlock(item.banksRead[2], b, read);
        case TableDataId::TidBankBlockToWrite:
            return ReadBlock(item.banksToWrite[2], b, read);
        case TableDataId::ReservedBankBlock:
            return ReadBlock(item.banksRead[0], b, read);
        case TableDataId::ReservedBankBlockToWrite:
            return ReadBlock(item.banksToWrite[0], b, read);
        case TableDataId::TransponderType:
            return ReadByte(item.transponderType, read);
        case TableDataId::SerialNumber:
            // The U64 form comes from the entry's own conversion rather than from the trimmed
            // span.
            if (read.form == kFormU64) {
                *read.u64 = item.GetSerialNumberU64();
                return kQsdmOk;
            }
            return ReadBytes(serialNumber, read, kFormHex | kFormWhole);
        case TableDataId::SerialNumberLength:
            return ReadByte(item.serialNumberLength, read);
        case TableDataId::Epc:
            if (read.form == kFormWhole) {
                return item.GetEpcBytes(read.bytes, read.length);
            }
            {
                // The braces keep `text` out of the later case labels, since jumping past its
                // initialisation would not compile.
                std::string text;
                return ReadText(item.FormatEpc(&text), text, read);
            }
        case TableDataId::EpcHeader:
        case TableDataId::EpcManager:
        case TableDataId::EpcObjectClass:
        case TableDataId::EpcSerialNumber:
            return ReadEpcPart(item, id, read);
        case TableDataId::EpcType:
            return ReadByte(item.epcType, read);
        case TableDataId::Afi:
            return ReadByte(item.afi, read);
        case TableDataId::Dsfid:
        // The DSFID and all three identifier type ids share the single information byte.
        case TableDataId::IdentifierType:
        case TableDataId::IdentifierTypeAlt1:
        case TableDataId::IdentifierTypeAlt2:
            return ReadByte(item.informationByte, read);
        case TableDataId::MemorySize:
            return ReadMemorySize(item, read);
        case TableDataId::IcReference:
            return ReadByte(item.icReference, read);
        case TableDataId::Iso14443AInfo:
            return ReadByte(item.iso14443AInfo, read);
        case TableDataId::CardInfo1:
        case TableDataId::CardInfo2:
        case TableDataId::CardInfo3:
        case TableDataId::CardInfo4:
        case TableDataId::CardInfo5:
        case TableDataId::CardInfo6:
            return ReadByte(item.cardInfo[CardInfoIndex(id)], read);
        case TableDataId::ProtocolControlWord:
            return ReadBytes(item.protocolControlWord, read, kFormHex | kFormWhole);
        case TableDataId::MemorySizeLength:
            // The memory size length is readable only as U8, unlike the other bytes here, which
            // accept the default forms.
            return ReadByte(item.memorySizeLength, read, kFormU8);
        case TableDataId::BlocksRead:
            // These four flags accept the kFlagForms set; the flags below them are readable only
            // as bool.
            return ReadByte(item.flags.blocksRead, read, kFlagForms);
        case TableDataId::IsSelected:
            return ReadByte(item.flags.isSelected, read, kFlagForms);
        case TableDataId::IsEpc:
            return ReadByte(item.flags.isEpc, read, kFlagForms);
        case TableDataId::HasCardInfo:
            return ReadByte(item.flags.hasCardInfo, read, kFlagForms);
        case TableDataId::HasIdentifier:
        case TableDataId::HasIdentifierAlt1:
        case TableDataId::HasIdentifierAlt2:
            return ReadByte(item.flags.hasIdentifier, read, kFormBool);
        case TableDataId::HasAfi:
            return ReadByte(item.flags.hasAfi, read, kFormBool);
        case TableDataId::EntryFlag8:
            return ReadByte(item.flags.entryFlag8, read, kFormBool);
        case TableDataId::HasRssi:
            return ReadByte(item.flags.hasRssi, read, kFormBool);
        // Ids that do not belong to an ISO entry land here.
        default:
            return kQsdmErrParameterOutOfRange;
    }
}

// Hands out the storage byte of a writable flag, which stays valid as long as `item` does. Only
// HasIdentifier itself maps to a byte: HasIdentifierAlt1 and HasIdentifierAlt2, though readable
// above, get nullptr, as does any non-flag id. Callers must test for nullptr.
std::uint8_t* IsoFlag(QSDM_IsoTableItem& item, TableDataId id) {
    auto& flags = item.flags;
    switch (id) {
        case TableDataId::BlocksRead:
            return &flags.blocksRead;
        case TableDataId::IsSelected:
            return &flags.isSelected;
        case TableDataId::HasIdentifier:
            return &flags.hasIdentifier;
        case TableDataId::IsEpc:
            return &flags.isEpc;
        case TableDataId::HasAfi:
            return &flags.hasAfi;
        case TableDataId::EntryFlag8:
            return &flags.entryFlag8;
        case TableDataId::HasCardInfo:
            return &flags.hasCardInfo;
        case TableDataId::HasRssi:
            return &flags.hasRssi;
        default:
            return nullptr;
    }
}

}  // namespace table_fields
