// QSDM_BufferedReadTableItem: one entry of the buffered-read table (table 1) of a reader
// object, one record that the reader collected in its buffered-read or notification mode and
// handed over with the commands 0x21, 0x22 or 0x74.
//
// The command layer gives the entry its default layout and lets it parse one record of the
// answer; the table operations read its fields by TableDataId. Which groups a record carries is
// told by the two data-flags bytes ahead of the records (first byte: bit 0 identifier, 1 data,
// 4 antenna, 5 time, 6 date, 7 a second byte follows; second byte: bit 0 input events, 1 MAC
// address, 2 AFI, 3 antenna extension, 4 RSSI, 5 direction).
//
// The fields are plain data: the command layer and the table operations work on them directly.
//
// Thread-safety: none; the owning reader object is used by one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "datamodel/epc_code.h"

class QSDM_DataBase;

// The data area of a buffered-read entry as the records and the table operations address it.
inline constexpr int kBufferedReadDataAreaSize = 1024;
inline constexpr int kBufferedReadRssiEntries = 32;
inline constexpr int kSerialNumberCapacity = 96;

class QSDM_BufferedReadTableItem : public EpcDecoding<QSDM_BufferedReadTableItem> {
public:
    // Presence of each group of the last record, 0 or 1.
    struct Presence {
        std::uint8_t identifier = 0;
        std::uint8_t epc = 0;
        std::uint8_t afi = 0;
        std::uint8_t data = 0;
        std::uint8_t time = 0;
        std::uint8_t date = 0;
        std::uint8_t antenna = 0;
        std::uint8_t antennaExtension = 0;
        std::uint8_t inputEvents = 0;
        std::uint8_t rssi = 0;
        std::uint8_t macAddress = 0;
        std::uint8_t afiFlagGroup = 0;
        std::uint8_t direction = 0;
    };

    // The entry at `index` of `owner`'s table, with an empty data area; Init or InitDefault
    // follows before any other use.
    QSDM_BufferedReadTableItem(int index, QSDM_DataBase* owner) : index_(index), owner_(owner) {}

    // Stores the layout, sizes the data area to blockCount x bytesPerBlock zero bytes and resets
    // every field. The table operations refuse layouts under 1024 bytes before they get here.
    void Init(int blockCount, int bytesPerBlock);
    // Init(256, 4).
    void InitDefault();

    // Parses the record of `controlByte` (0x21, 0x22, 0x74) at `*position` of `data`, the bytes
    // received, with the two data-flags bytes. 0, -104 (data beyond the data area, more than 32
    // RSSI entries, a serial number above 96 bytes), -109 (the record runs past the data), -121
    // (null position). Fields parsed before a failure stay; the position stays where the parse
    // stopped.
    int ParseRecord(std::uint8_t controlByte, std::span<const std::uint8_t> data,
                    std::array<std::uint8_t, 2> dataFlags, int* position);

    // The serial number as EPC decoding sees it (EpcDecoding, epc_code.h).
    EpcSource Epc() const;

    int index() const { return index_; }
    QSDM_DataBase* owner() const { return owner_; }
    int blocks() const { return blocks_; }
    int layoutBlockSize() const { return layoutBlockSize_; }
    // The serial-number bytes that the length names, at most 96.
    int SerialNumberBytes() const;
    // The bytes of the data area that records and reads address: the first 1024.
    std::span<std::uint8_t> DataArea();
    std::span<const std::uint8_t> DataArea() const;

    std::uint8_t transponderType = 0xFF;
    std::uint8_t epcType = 0;
    std::uint8_t identifierType = 0;
    std::array<std::uint8_t, 2> afiGroup{};
    std::uint8_t serialNumberLength = 8;
    std::array<std::uint8_t, kSerialNumberCapacity> serialNumber{};
    std::array<std::uint8_t, 2> protocolControlWord{};
    std::array<std::uint8_t, 2> extendedProtocolControlWord{};
    std::vector<std::uint8_t> data;
    std::uint8_t firstDataBlock = 0;
    std::uint32_t dataBlockCount = 0;
    std::array<std::uint8_t, 4> time{};
    std::array<std::uint8_t, 5> date{};
    std::uint8_t antenna = 0;
    std::uint16_t antennaExtensionValue = 0;
    std::array<std::uint8_t, 2> antennaExtensionBytes{};
    std::array<std::uint8_t, 2> inputEvents{};
    std::uint8_t direction = 0;
    std::array<std::uint8_t, 6> macAddress{};
    std::uint8_t afiFlagByte = 0;
    std::uint8_t afiFlagCount = 0;
    std::array<std::uint8_t, 32> afiFlagData{};
    std::uint8_t blockSize = 4;
    std::uint8_t rssiCount = 0;
    std::array<std::uint8_t, kBufferedReadRssiEntries> rssiAntenna{};
    std::array<std::uint8_t, kBufferedReadRssiEntries> rssiValue{};
    std::array<std::uint16_t, kBufferedReadRssiEntries> rssiWideValue{};
    Presence has;
    std::array<std::uint8_t, 4> tid{};

private:
    int index_;
    QSDM_DataBase* owner_;
    int blocks_ = 256;
    int layoutBlockSize_ = 4;
};
