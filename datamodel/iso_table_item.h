// QSDM_IsoTableItem: one entry of the ISO table (table 2) of a reader object: one transponder
// as a host-mode inventory reported it, with everything the later host commands read from it
// or are to write to it (data blocks and security status, the memory banks of EPC Class 1 Gen 2
// transponders, configuration words, system and card information, the RSSI list).
//
// The entry parses the inventory records of the reader's answer, stores the data of the read
// commands, supplies the data of the write commands and decodes an EPC serial number. Blocks
// are kept in the order in which the transponder numbers their bytes; the reader transfers them
// most significant byte first, so storing and copying a block reverses it.
//
// The fields are plain data: the command layer and the table operations work on them directly.
// Memory banks are numbered as on the air interface: 0 reserved, 1 EPC, 2 TID, 3 user (the data
// areas).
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

inline constexpr int kIsoRssiEntries = 8;
inline constexpr int kIsoBankSize = 256;
inline constexpr int kIsoInnovatronDataSize = 33;

// Commands whose answer or request goes through an entry.
inline constexpr std::uint8_t kIsoInventoryRecord = 0x01;
inline constexpr std::uint8_t kIsoReadMultipleBlocks = 0x23;
inline constexpr std::uint8_t kIsoWriteMultipleBlocks = 0x24;
inline constexpr std::uint8_t kIsoReadConfigWord = 0xA0;
inline constexpr std::uint8_t kIsoWriteConfigWord = 0xA1;

// The inventory request's mode bit that asks for records in the flagged format.
inline constexpr const char* kIsoInventoryFlaggedFormat = "03 10 08 01 01 04 01";

class QSDM_IsoTableItem : public EpcDecoding<QSDM_IsoTableItem> {
public:
    using Bank = std::array<std::uint8_t, kIsoBankSize>;
    using ConfigWords = std::array<std::array<std::uint8_t, 4>, 4>;

    // State flags, 0 or 1 each.
    struct Flags {
        std::uint8_t blocksRead = 0;
        std::uint8_t isSelected = 0;
        std::uint8_t hasIdentifier = 0;
        std::uint8_t isEpc = 0;
        std::uint8_t hasAfi = 0;
        std::uint8_t entryFlag8 = 0;
        std::uint8_t hasCardInfo = 0;
        std::uint8_t hasRssi = 0;
    };

    // The entry at `index` of `owner`'s table, with empty areas; Init or InitDefault follows
    // before any other use. The owner's temporary protocol data tell the record format.
    QSDM_IsoTableItem(int index, QSDM_DataBase* owner) : index_(index), owner_(owner) {}

    // Stores the layout and sizes the areas (security status `readBlocks` bytes, read data area
    // readBlocks x readBlockSize, write data area writeBlocks x writeBlockSize, the six banks of
    // 256 bytes), all zero; block size 4, or `readBlockSize` when that is smaller; every other
    // field reset.
    void Init(int readBlocks, int readBlockSize, int writeBlocks, int writeBlockSize);
    // Init(256, 32, 256, 32).
    void InitDefault();

    // Stores what `command` answered at `*position` of `response`, the bytes received: 0x01 an
    // inventory record, 0x23 one block (with its security status) of memory bank `bank` (3:
    // the read data area), 0xA0 configuration word `block`. 0, -104 block or word outside its
    // area, -106 bank above 3, -109 the answer ends early, -117 another command, or the error
    // of the inventory record. Fields stored before a failure stay.
    int StoreResponseData(std::uint8_t command, std::span<const std::uint8_t> response,
                          int* position, std::uint8_t bank, int block);
    // Appends what `command` sends at `*position` of `request`: 0x24 block `block` of bank
    // `bank` to write (3: the write data area), 0xA1 configuration word `block` to write.
    // 0, -104, -106, -117 as above; -105 when the request has no room.
    int CopyBlockToRequest(std::uint8_t command, std::span<std::uint8_t> request, int* position,
                           std::uint8_t bank, int block) const;
    // Parses one inventory record, in the plain or in the flagged format as the owner's
    // inventory request asked. 0, -104 (a serial number above 96 bytes, more than 8 RSSI
    // entries), -109 (the record runs past the answer), -121 (null position).
    int ParseInventoryRecord(std::span<const std::uint8_t> response, int* position);

    // The serial number as EPC decoding sees it (EpcDecoding, epc_code.h).
    EpcSource Epc() const;

    int index() const { return index_; }
    QSDM_DataBase* owner() const { return owner_; }
    // blocks, blockSize, blocks2, blockSize2 as Init received them.
    std::array<int, 4> layout() const { return layout_; }
    // The serial-number bytes that the length names, at most 96.
    int SerialNumberBytes() const;
    // Bank 0 to 2, or the read (3) data area; an empty span for a bank above 3.
    std::span<std::uint8_t> ReadArea(std::uint8_t bank);
    std::span<const std::uint8_t> ReadArea(std::uint8_t bank) const;
    std::span<std::uint8_t> WriteArea(std::uint8_t bank);
    std::span<const std::uint8_t> WriteArea(std::uint8_t bank) const;

    std::uint8_t recordFlags = 0;
    std::uint8_t afi = 0;
    std::uint8_t informationByte = 0;
    std::uint8_t innovatronByte = 0;
    std::uint8_t innovatronCount = 0;
    std::array<std::uint8_t, kIsoInnovatronDataSize> innovatronData{};
    std::uint8_t iso14443AInfo = 0;
    std::array<std::uint8_t, 3> memorySize{};
    std::uint8_t icReference = 0;
    std::uint8_t transponderType = 0xFF;
    std::uint8_t genericTagByte = 0;
    std::uint8_t epcType = 0;
    std::uint8_t serialNumberLength = 8;
    std::array<std::uint8_t, 96> serialNumber{};
    std::array<std::uint8_t, 2> protocolControlWord{};
    std::array<std::uint8_t, 2> extendedProtocolControlWord{};
    std::vector<std::uint8_t> securityStatus;
    std::vector<std::uint8_t> writeData;
    std::vector<std::uint8_t> readData;
    ConfigWords configWordsToWrite{};
    ConfigWords configWordsRead{};
    std::array<std::uint8_t, 6> cardInfo{};
    std::uint8_t rssiCount = 0;
    std::array<std::uint8_t, kIsoRssiEntries> rssiAntenna{};
    std::array<std::uint8_t, kIsoRssiEntries> rssiInfo{};
    std::array<std::uint8_t, kIsoRssiEntries> rssiValue{};
    std::array<std::uint16_t, kIsoRssiEntries> rssiWideValue{};
    std::uint32_t cardValue = 0;
    // Banks 0 to 2, indexed by bank number.
    std::array<Bank, 3> banksToWrite{};
    std::array<Bank, 3> banksRead{};
    std::array<std::uint8_t, 10> epcCommandData{};
    std::array<std::uint8_t, 32> epcCommandPayload{};
    std::uint8_t memorySizeLength = 0;
    std::uint8_t blockSize = 4;
    Flags flags;

private:
    int index_;
    QSDM_DataBase* owner_;
    std::array<int, 4> layout_{256, 32, 256, 32};
};
