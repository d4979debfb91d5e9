// The fields of a buffered-read entry (table 1) by TableDataId, in their read forms.

#include <algorithm>
#include <array>
#include <cstdio>

#include "datamodel/buffered_read_table_item.h"
#include "datamodel/error_codes.h"
#include "datamodel/table_field_access.h"

namespace table_fields {

namespace {

// The six MAC address bytes as upper-case hex pairs joined by colons.
std::string MacAddressText(const std::array<std::uint8_t, 6>& mac) {
    // 17 characters for six pairs and five colons, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

}  // namespace

// Picks the entry field by `id` and fills the output named by read.form. Each case answers its
// special forms itself, such as U32 time, hex MAC text, U64 serial number or EPC text, and passes
// every other form to the shared Read helpers together with the forms that field allows. An id
// outside the cases gives kQsdmErrParameterOutOfRange.
int ReadBufferedReadField(const QSDM_BufferedReadTableItem& item, TableDataId id,
                          const TableRead& read) {
    // Only the serial number's stored length is exposed, capped at the array's capacity, so a
    // length byte above the capacity cannot read past the array.
    const std::span<const std::uint8_t> serialNumber =
        std::span(item.serialNumber).first(static_cast<std::size_t>(item.SerialNumberBytes()));
    switch (id) {
        case TableDataId::Time:
            // The U32 form joins the four time bytes big-endian: 01 02 03 04 gives 0x01020304.
            if (read.form == kFormU32) {
                *read.u32 = static_cast<std::uint32_t>(item.time[0] << 24 | item.time[1] << 16 |
                                                       item.time[2] << 8 | item.time[3]);
                return kQsdmOk;
            }
            return ReadBytes(item.time, read, kFormWhole);
        case TableDataId::FirstDataBlock:
            return ReadByte(item.firstDataBlock, read);
        case TableDataId::DataBlockCount:
            // The whole form gives the low 16 bits of the count as two bytes, high byte first: a
            // count of 0x0102 gives {0x01, 0x02}.
            if (read.form == kFormWhole) {
                const std::array<std::uint8_t, 2> count{
                    static_cast<std::uint8_t>(item.dataBlockCount >> 8),
                    static_cast<std::uint8_t>(item.dataBlockCount)};
                return ReadBytes(count, read, kFormWhole);
            }
            return ReadNumber(item.dataBlockCount, read, kFormHex | kFormU32);
        case TableDataId::AntennaNumber:
            // This form reads the antenna of one RSSI list entry rather than the entry's single
            // antenna byte.
            if (read.form == kFormBytesElement) {
                return ReadListByte(item.rssiAntenna, read);
            }
            return ReadByte(item.antenna, read);
        case TableDataId::Date:
            return ReadBytes(item.date, read, kFormWhole);
        case TableDataId::InputEventsByte1:
            return ReadByte(item.inputEvents[0], read);
        case TableDataId::InputEventsByte2:
            return ReadByte(item.inputEvents[1], read);
        case TableDataId::MacAddress:
            // The hex form returns text such as "0A:1B:2C:3D:4E:5F"; other forms get the six raw
            // bytes.
            if (read.form == kFormHex) {
                *read.text = MacAddressText(item.macAddress);
                return kQsdmOk;
            }
            return ReadBytes(item.macAddress, read, kFormWhole);
        case TableDataId::DataBlock:
            // The data area as DataArea gives it, capped at kBufferedReadDataAreaSize, read in
            // blocks of the entry's block size.
            return ReadBlock(item.DataArea(), item.blockSize, read);
        case TableDataId::BlockSize:
            return ReadByte(item.blockSize, read);
        case TableDataId::RssiEntryCount:
            return ReadByte(item.rssiCount, read);
        case TableDataId::Rssi:
            if (read.form == kFormWhole) {
                // The whole form returns the full list of rssiCount entries from the antenna, RSSI
                // and wide-value arrays; any other form reads one element of rssiValue.
                return ReadRssiList(item.rssiCount, kBufferedReadRssiEntries,
                                    {item.rssiAntenna.data(), item.rssiValue.data()},
                                    item.rssiWideValue.data(), read);
            }
            return ReadListByte(item.rssiValue, read);
        case TableDataId::TidBankBlock:
            return ReadBytes(item.tid, read, kFormWhole);
        case TableDataId::TransponderType:
            return ReadByte(item.transponderType, read);
        case TableDataId::SerialNumber:
            // The U64 form packs the serial number through GetSerialNumberU64; other forms get the
            // bytes up to the stored length.
            if (read.form == kFormU64) {
                *read.u64 = item.GetSerialNumberU64();
                return kQsdmOk;
            }
            return ReadBytes(serialNumber, read, kFormHex | kFormWhole);
        case TableDataId::SerialNumberLength:
            return ReadByte(item.serialNumberLength, read);
        case TableDataId::Epc:
            if (read.form == kFormHex) {
                std::string text;
                // Hex EPC text comes from FormatEpc, and its result decides what ReadText returns;
                // the raw form gives the same bytes as SerialNumber.
                return ReadText(item.FormatEpc(&text), text, read);
            }
            return ReadBytes(serialNumber, read, kFormWhole);
        case TableDataId::EpcType:
            return ReadByte(item.epcType, read);
        case TableDataId::Afi:
            // AFI and DSFID are bytes 0 and 1 of afiGroup, which the record parser fills from a
            // 0x22 type 0x03 identifier.
            return ReadByte(item.afiGroup[0], read);
        case TableDataId::Dsfid:
            return ReadByte(item.afiGroup[1], read);
        case TableDataId::IdentifierType:
            return ReadByte(item.identifierType, read);
        case TableDataId::ProtocolControlWord:
            return ReadBytes(item.protocolControlWord, read, kFormHex | kFormWhole);
        case TableDataId::HasIdentifier:
            // Each presence flag is read in the bool form.
            return ReadByte(item.has.identifier, read, kFormBool);
        case TableDataId::IsEpc:
            return ReadByte(item.has.epc, read, kFormBool);
        case TableDataId::HasAfi:
            return ReadByte(item.has.afi, read, kFormBool);
        case TableDataId::HasData:
            return ReadByte(item.has.data, read, kFormBool);
        case TableDataId::HasTime:
            return ReadByte(item.has.time, read, kFormBool);
        case TableDataId::HasAntennaNumber:
            return ReadByte(item.has.antenna, read, kFormBool);
        case TableDataId::HasDate:
            return ReadByte(item.has.date, read, kFormBool);
        case TableDataId::HasInputEvents:
            return ReadByte(item.has.inputEvents, read, kFormBool);
        case TableDataId::HasRssi:
            return ReadByte(item.has.rssi, read, kFormBool);
        case TableDataId::HasMacAddress:
            return ReadByte(item.has.macAddress, read, kFormBool);
        default:
            return kQsdmErrParameterOutOfRange;
    }
}

}  // namespace table_fields
