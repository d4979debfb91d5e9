// The ISO host commands (0xB0): the request data of each sub-command, built from the temporary
// protocol data and the ISO table, and the storage of their answers into both.
//
// Every parser reads only the bytes it was given: an answer too short for its layout is -109
// and stores nothing.

#include <algorithm>
#include <array>

#include "datamodel/error_codes.h"
#include "reader/iso_codec_support.h"
#include "reader/qsdm_vrx_reader.h"

using namespace iso_codec;

namespace {

// Builds the request bytes for the 0xB0 sub-commands and stores their answers, with Command
// reading the sub-command and mode fields once and deriving UID length, first block and bank from
// mode bits 4 and 5. BuildRequest0xB0 hands 0x24, 0x27, 0x29 and 0xA1 to their own builders, which
// also read an ISO table entry; it builds the rest inline as sub-command, mode, then
// mode-dependent fields. StoreResponse0xB0 reads the sub-command from the same field the request
// used and dispatches to a per-command store, most of which find an entry by UID or by selection
// before writing to it. Field failures are checked through Fields' failed and error, and Finish
// turns them into a return code.
constexpr const char* kSubCommand = "03 10 08 00 01 00 00";
constexpr const char* kMode = "03 10 08 01 01 00 00";
constexpr const char* kCardInfoWanted = "03 10 08 01 01 05 01";
constexpr const char* kInventoryByte6 = "03 10 08 16 01 00 00";
constexpr const char* kUidLength = "03 10 09 00 01 00 00";
constexpr const char* kExtension = "03 10 09 01 01 00 00";
constexpr const char* kFirstBlock16 = "03 10 09 02 02 00 00";
constexpr const char* kFirstBlock8 = "03 10 09 03 01 00 00";
constexpr const char* kBlockCount = "03 10 09 04 01 00 00";
constexpr const char* kBlockSize = "03 10 09 05 01 00 00";
constexpr const char* kConfigWord = "03 10 09 06 01 00 00";
constexpr const char* kInventoryByte4 = "03 10 09 07 01 00 00";
constexpr const char* kSelectByte6 = "03 10 09 08 01 00 00";
constexpr const char* kRecordCount = "03 10 10 01 01 00 00";
constexpr const char* kBlocksAnswered = "03 10 10 02 01 00 00";
constexpr const char* kBlockSizeAnswered = "03 10 10 03 01 00 00";
constexpr const char* kCardInfoFormat = "03 10 10 06 01 00 00";
constexpr const char* kInventoryCount = "03 10 10 11 01 00 00";
constexpr const char* kAccessLength = "03 10 24 00 01 00 00";
constexpr const char* kAccessData = "03 10 24 01 31 00 00";
constexpr const char* kUid = "03 10 110 00 96 00 00";

// Protocol-data address (10 * 32 + 12 = 332) from which the 0x01 request takes its one or two
// extra bytes.
constexpr int kInventoryBytesAddress = 10 * 32 + 12;
// Protocol-data address where 0x25 stores the card information bytes that follow the format byte.
constexpr int kCardInfoAddress = 2048;
// Access data is at most 31 bytes, the size of AppendBlockAddress' buffer; a longer length marks
// the fields failed with kQsdmErrParameterOutOfRange.
constexpr int kMaxAccessData = 31;
// Bounds every UID buffer in this file; UID lengths above it are refused before any bytes are
// read.
constexpr int kMaxUid = 96;
constexpr int kShortUid = 8;
// The bank used when mode bit 5 is clear; with bit 5 set, Bank takes the low two bits of the
// extension field instead.
constexpr std::uint8_t kDataAreaBank = 3;

// Tests bit `bit` of mode, counting from the least significant; e.g. Bit(0x20, 5) is true.
bool Bit(std::uint8_t mode, int bit) {
    return (mode & (1u << bit)) != 0;
}

// The low three bits give the address mode compared against kNonAddressed, kAddressed and
// kSelected; e.g. mode 0x22 gives 2.
std::uint8_t AddressMode(std::uint8_t mode) {
    return mode & 0x07;
}

// The request and answer fields of one 0xB0 command.
struct Command {
    // Both reads happen at construction, so later uses see the values current when the Command was
    // made; a failed read is left in fields for callers to check.
    explicit Command(QSDM_VRXReader& reader) : fields(reader) {
        subCommand = fields.Byte(kSubCommand);
        mode = fields.Byte(kMode);
    }

    // The UID's first `count` bytes (at most 96) as search text.
    std::string UidText(int count) {
        std::array<std::uint8_t, kMaxUid> uid{};
        fields.Bytes(kUid, uid.data(), count);
        return HexText(uid.data(), count);
    }
    // The UID length of an addressed command: the field with mode bit 4, else 8.
    int UidLength() { return Bit(mode, 4) ? fields.Byte(kUidLength) : kShortUid; }
    // Mode bit 5 picks the 16-bit first-block field, otherwise the one-byte one; the same bit
    // decides the layout AppendBlockAddress writes.
    int FirstBlock() {
        return Bit(mode, 5) ? fields.Value(kFirstBlock16) : fields.Byte(kFirstBlock8);
    }
    // E.g. with bit 5 set and extension 0x86 the bank is 0x86 & 0x03 = 2.
    std::uint8_t Bank() { return Bit(mode, 5) ? fields.Byte(kExtension) & 0x03 : kDataAreaBank; }

    Fields fields;
    std::uint8_t subCommand = 0;
    std::uint8_t mode = 0;
};

// Reads count UID bytes into a 96-byte buffer and appends them, so callers keep count at most
// kMaxUid.
void AppendUid(Command& command, RequestWriter& request, int count) {
    std::array<std::uint8_t, kMaxUid> uid{};
    command.fields.Bytes(kUid, uid.data(), count);
    request.Bytes(uid.data(), count);
}

// The block address: one byte, or with extended addressing the extension byte, the access
// data (when asked for and `withAccess`) and a 16-bit block number.
void AppendBlockAddress(Command& command, RequestWriter& request, bool withAccess) {
    Fields& fields = command.fields;
    if (!Bit(command.mode, 5)) {
        request.Byte(fields.Byte(kFirstBlock8));
        return;
    }
    const std::uint8_t extension = fields.Byte(kExtension);
    request.Byte(extension);
    // Access data is sent only when bit 7 of the extension byte is set, as a length byte followed
    // by that many bytes. E.g. extension 0x83 with length 4 adds five bytes before the 16-bit
    // block number.
    if (withAccess && Bit(extension, 7)) {
        const std::uint8_t length = fields.Byte(kAccessLength);
        // The failure stops the method before the block number is written, and the caller's Finish
        // returns it.
        if (length > kMaxAccessData) {
            fields.Fail(kQsdmErrParameterOutOfRange);
            return;
        }
        std::array<std::uint8_t, kMaxAccessData> access{};
        fields.Bytes(kAccessData, access.data(), length);
        request.Byte(length);
        request.Bytes(access.data(), length);
    }
    std::array<std::uint8_t, 2> block{};
    fields.Bytes(kFirstBlock16, block.data(), 2);
    request.Bytes(block.data(), 2);
}

// A field failure takes precedence over an overflow; otherwise the result is the number of bytes
// written.
int Finish(const Command& command, const RequestWriter& request) {
    if (command.fields.failed()) {
        return command.fields.error();
    }
    return request.overflowed() ? kQsdmErrBufferTooShort : request.length();
}

}  // namespace

// The UID part of the addressed block commands. Returns the entry's index or an error.
static int AppendBlockUid(QSDM_VRXReader& reader, Command& command, RequestWriter& request) {
    return AppendAddressedUid(reader, command.fields, request, command.mode, command.UidLength(),
                              kUid);
}

int QSDM_VRXReader::BuildRequest0xB0(std::uint8_t subCommand, std::uint8_t* requestData) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    // These four sub-commands need an ISO table entry and have their own builders, which read the
    // fields themselves.
    switch (subCommand) {
        case 0x24:
            return BuildRequest0xB0Cmd24(requestData);
        case 0x27:
            return BuildRequest0xB0Cmd27(requestData);
        case 0x29:
            return BuildRequest0xB0Cmd29(requestData);
        case 0xA1:
            return BuildRequest0xB0CmdA1(requestData);
        default:
            break;
    }
    // On a desktop reader, 0x25 first sets the kCardInfoWanted field, and a failure to set it
    // aborts the build.
    if (subCommand == 0x25 && desktopReader_) {
        if (const int result = SetDataById(kCardInfoWanted, true); result < 0) {
            return result;
        }
    }
    Command command(*this);
    Fields& fields = command.fields;
    const std::uint8_t mode = command.mode;
    const bool addressed = AddressMode(mode) == kAddressed;
    RequestWriter request(requestData);
    request.Byte(command.subCommand);
    request.Byte(mode);
    switch (subCommand) {
        case 0x01:
            // Inventory: optional bytes follow the mode in bit order 6, 4, 3. With bit 3 a count
            // byte is sent and, for counts 1 or 2, that many bytes from protocol data; e.g. mode
            // 0x08 with count 2 gives sub-command, mode, 2, then two bytes.
            if (Bit(mode, 6)) {
                request.Byte(fields.Byte(kInventoryByte6));
            }
            if (Bit(mode, 4)) {
                request.Byte(fields.Byte(kInventoryByte4));
            }
            if (Bit(mode, 3)) {
                const std::uint8_t count = fields.Byte(kInventoryCount);
                request.Byte(count);
                if (count == 1 || count == 2) {
                    std::array<std::uint8_t, 2> bytes{};
                    // GetData is skipped after an earlier failure, but the zeroed bytes are still
                    // appended to keep the layout; GetData's result is handed to Fail.
                    if (!fields.failed()) {
                        fields.Fail(GetData(kInventoryBytesAddress, bytes.data(), count,
                                            kMemoryProtocolData));
                    }
                    request.Bytes(bytes.data(), count);
                }
            }
            break;
        case 0x02:
            AppendUid(command, request, kShortUid);
            break;
        // An optional 8-byte UID, then the block address without access data, then the block
        // count.
        case 0x22:
        case 0x2C:
            if (addressed) {
                AppendUid(command, request, kShortUid);
            }
            AppendBlockAddress(command, request, false);
            request.Byte(fields.Byte(kBlockCount));
            break;
        case 0x23:
            if (addressed) {
                // 0x23 resolves the entry while appending the UID, so a UID that matches no entry
                // stops the build with that error.
                if (const int found = AppendBlockUid(*this, command, request); found < 0) {
                    return found;
                }
            }
            // Only 0x23 and 0x24 pass withAccess, so only their requests may carry access data.
            AppendBlockAddress(command, request, true);
            request.Byte(fields.Byte(kBlockCount));
            break;
        case 0x25:
            if (Bit(mode, 6)) {
                request.Byte(fields.Byte(kSelectByte6));
            }
            if (addressed) {
                if (Bit(mode, 4)) {
                    const std::uint8_t length = fields.Byte(kUidLength);
                    // A UID length above 96 is refused before reading, because AppendUid's buffer
                    // holds 96 bytes.
                    if (length > kMaxUid) {
                        return kQsdmErrParameterOutOfRange;
                    }
                    request.Byte(length);
                    AppendUid(command, request, length);
                } else {
                    AppendUid(command, request, kShortUid);
                }
            }
            break;
        case 0x26:
        case 0x28:
        case 0x2A:
        case 0x2B:
            if (addressed) {
                AppendUid(command, request, kShortUid);
            }
            break;
        case 0xA0:
            if (addressed) {
                AppendUid(command, request, kShortUid);
            }
            request.Byte(fields.Byte(kConfigWord));
            break;
        case 0xC0:
            break;
        default:
            // Any other sub-command builds nothing and returns 0 bytes rather than an error.
            return 0;
    }
    return Finish(command, request);
}

int QSDM_VRXReader::BuildRequest0xB0Cmd24(std::uint8_t* requestData) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    Command command(*this);
    Fields& fields = command.fields;
    RequestWriter request(requestData);
    request.Byte(command.subCommand);
    request.Byte(command.mode);
    if (fields.failed()) {
        return fields.error();
    }
    int index = 0;
    switch (AddressMode(command.mode)) {
        case kNonAddressed:
            // The non-addressed mode uses entry 0, which requires a non-empty table.
            index = transponderTables_.isoEntries().empty() ? kQsdmErrTableSizeZero : 0;
            break;
        case kAddressed:
            index = AppendBlockUid(*this, command, request);
            break;
        case kSelected:
            index = ResolveEntry(*this, transponderTables_, kSelected, {},
                                 {.singleCardFallback = true});
            break;
        default:
            index = kQsdmErrUnknownAddressMode;
    }
    if (index < 0) {
        return index;
    }
    // The block address comes after the UID; bank, first block and count are then read from the
    // same fields to choose which entry blocks to copy.
    AppendBlockAddress(command, request, true);
    const std::uint8_t bank = command.Bank();
    const int firstBlock = command.FirstBlock();
    const std::uint8_t count = fields.Byte(kBlockCount);
    request.Byte(count);
    const QSDM_IsoTableItem& entry = *transponderTables_.isoEntries()[index];
    // The entry's block size is both saved to kBlockSize and sent, so the answer side sees the
    // size that was used.
    fields.StoreByte(kBlockSize, entry.blockSize);
    request.Byte(entry.blockSize);
    // When the header has already failed or overflowed, no blocks are copied and Finish turns the
    // state into a code.
    if (fields.failed() || request.overflowed()) {
        return Finish(command, request);
    }
    // The entry appends block firstBlock + i of bank at the writer's current position; e.g. first
    // block 4 and count 3 copy blocks 4, 5 and 6, and the first failing copy returns its code.
    for (int i = 0; i < count; ++i) {
        const int result = entry.CopyBlockToRequest(kIsoWriteMultipleBlocks, request.whole(),
                                                    request.position(), bank, firstBlock + i);
        if (result < 0) {
            return result;
        }
    }
    return request.length();
}

// Write AFI (0x27) and write DSFID (0x29): the entry's byte goes to the transponder.
static int BuildWriteIdentityByte(QSDM_VRXReader& reader, TransponderTables& tables,
                                  std::uint8_t* requestData, bool afi) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    Command command(reader);
    RequestWriter request(requestData);
    request.Byte(command.subCommand);
    request.Byte(command.mode);
    const std::uint8_t addressMode = AddressMode(command.mode);
    std::string text;
    // Only the addressed mode sends a UID and searches by its text; the other modes pass empty
    // text to ResolveEntry.
    if (addressMode == kAddressed) {
        text = command.UidText(kShortUid);
        AppendUid(command, request, kShortUid);
    }
    if (command.fields.failed()) {
        return command.fields.error();
    }
    const int index = ResolveEntry(reader, tables, addressMode, text, {.singleCardFallback = true});
    if (index < 0) {
        return index;
    }
    const QSDM_IsoTableItem& entry = *tables.isoEntries()[index];
    // The byte sent comes from the table entry, not from a field: afi for 0x27, informationByte
    // for 0x29.
    request.Byte(afi ? entry.afi : entry.informationByte);
    return Finish(command, request);
}

int QSDM_VRXReader::BuildRequest0xB0Cmd27(std::uint8_t* requestData) {
    return BuildWriteIdentityByte(*this, transponderTables_, requestData, true);
}

int QSDM_VRXReader::BuildRequest0xB0Cmd29(std::uint8_t* requestData) {
    return BuildWriteIdentityByte(*this, transponderTables_, requestData, false);
}

int QSDM_VRXReader::BuildRequest0xB0CmdA1(std::uint8_t* requestData) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    Command command(*this);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    // 0xA1 requires the addressed mode; any other mode is refused, and the error recorded, before
    // any byte is written.
    if (AddressMode(command.mode) != kAddressed) {
        return RecordLastError(kQsdmErrNotSupported);
    }
    RequestWriter request(requestData);
    request.Byte(command.subCommand);
    request.Byte(command.mode);
    AppendUid(command, request, kShortUid);
    const std::uint8_t word = command.fields.Byte(kConfigWord);
    request.Byte(word);
    const std::string text = command.UidText(kShortUid);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    // The entry is the one whose serial number matches the UID text; the entry then appends its
    // config-word data, with bank 0 and the word in the block-number position.
    const int index = LocateTableEntry(0, kTableIso, TableDataId::SerialNumber, text);
    if (index < 0) {
        return index;
    }
    const int result = transponderTables_.isoEntries()[index]->CopyBlockToRequest(
        kIsoWriteConfigWord, request.whole(), request.position(), 0, word);
    return result < 0 ? result : request.length();
}

int QSDM_VRXReader::StoreResponse0xB0(const std::uint8_t* response, int length, int status) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    // A negative length is treated as an empty answer.
    length = std::max(length, 0);
    Command command(*this);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    int result = kQsdmOk;
    switch (command.subCommand) {
        case 0x01:
            return StoreInventory0xB0(response, length, status);
        case 0x02: {
            // 0x02 clears isSelected on the entry whose serial number matches the UID; a UID with
            // no entry is not an error, and only a field failure is returned.
            const int index = LocateTableEntry(0, kTableIso, TableDataId::SerialNumber,
                                               command.UidText(kShortUid));
            if (index >= 0) {
                transponderTables_.isoEntries()[index]->flags.isSelected = 0;
            }
            return command.fields.error();
        }
        case 0x23:
            result = StoreResponse0xB0Cmd23(response, length);
            break;
        case 0x25:
            result = StoreResponse0xB0Cmd25(response, length);
            break;
        case 0x26:
            result = StoreResponse0xB0Cmd26(response, length);
            break;
        case 0x2B:
            result = StoreResponse0xB0Cmd2B(response, length, status);
            break;
        case 0x2C:
            // An empty 0x2C answer returns the reader status unchanged and stores nothing.
            if (length < 1) {
                return status;
            }
            result = StoreResponse0xB0Cmd2C(response, length);
            break;
        case 0xA0:
            result = StoreResponse0xB0CmdA0(response, length);
            break;
        case 0x22:
        case 0x24:
        case 0x27:
        case 0x28:
        case 0x29:
        case 0x2A:
        case 0xA1:
        case 0xC0:
            // The answers to these sub-commands carry nothing to store.
            break;
        default:
            return kQsdmErrNotSupported;
    }
    return result < 0 ? result : kQsdmOk;
}

int QSDM_VRXReader::StoreInventory0xB0(const std::uint8_t* response, int length, int status) {
    auto& entries = transponderTables_.isoEntries();
    if (entries.empty()) {
        return kQsdmErrTableSizeZero;
    }
    // An empty inventory answer sets the record count to 0 and returns status 0x83 or 0x84
    // unchanged; any other status becomes kQsdmErrNoProtocolData.
    if (length < 1) {
        if (const int result = SetDataById(kRecordCount, std::uint8_t{0}); result < 0) {
            return result;
        }
        return status == 0x83 || status == 0x84 ? status : kQsdmErrNoProtocolData;
    }
    if (const int result = SetDataById(kRecordCount, response[0]); result < 0) {
        return result;
    }
    const std::span<const std::uint8_t> records(response, static_cast<std::size_t>(length));
    int position = 1;
    // Each record fills the entry at isoFill, first reset to that entry's own layout.
    // StoreResponseData advances position through the answer, starting after the count byte, and
    // the fill grows only after a record is stored, so a failing record leaves it unchanged.
    for (int record = 0; record < response[0]; ++record) {
        const std::uint32_t fill = transponderTables_.isoFill();
        // More records than table rows stop with kQsdmErrArrayBoundary, and the records already
        // stored stay.
        if (fill >= entries.size()) {
            return kQsdmErrArrayBoundary;
        }
        QSDM_IsoTableItem& entry = *entries[fill];
        const auto layout = entry.layout();
        entry.Init(layout[0], layout[1], layout[2], layout[3]);
        const int result = entry.StoreResponseData(kIsoInventoryRecord, records, &position, 0, 0);
        if (result < 0) {
            return result;
        }
        transponderTables_.SetIsoFill(fill + 1);
    }
    // The selection is cleared only after every record has been stored.
    ClearSelection(transponderTables_);
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB0Cmd23(const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length < 1) {
        return kQsdmErrNoProtocolData;
    }
    // The count, the block size and every record must be there before anything is stored.
    if (response[0] != 0 && (length < 2 || length < 2 + response[0] * (1 + response[1]))) {
        return kQsdmErrNoProtocolData;
    }
    Command command(*this);
    command.fields.StoreByte(kBlocksAnswered, response[0]);
    // A zero count stores only the count and returns the field status.
    if (command.fields.failed() || response[0] == 0) {
        return command.fields.error();
    }
    const std::uint8_t bank = command.Bank();
    const int firstBlock = command.FirstBlock();
    const int uidLength = command.UidLength();
    // With mode bit 4 the UID length comes from a field and can exceed 96, so it is checked before
    // the UID is read.
    if (uidLength > kMaxUid) {
        return kQsdmErrParameterOutOfRange;
    }
    std::array<std::uint8_t, kMaxUid> uid{};
    command.fields.Bytes(kUid, uid.data(), uidLength);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    const int index = ResolveEntry(*this, transponderTables_, AddressMode(command.mode),
                                   HexText(uid.data(), uidLength), {uid.data(), uidLength, true});
    if (index < 0) {
        return index;
    }
    QSDM_IsoTableItem& entry = *transponderTables_.isoEntries()[index];
    const std::uint8_t blockSize = response[1];
    command.fields.StoreByte(kBlockSizeAnswered, blockSize);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    // Block size and blocksRead are set before the blocks are stored, so they stay set even if a
    // later block fails.
    entry.blockSize = blockSize;
    entry.flags.blocksRead = 1;
    const std::span<const std::uint8_t> blocks(response, static_cast<std::size_t>(length));
    int position = 2;
    // Block i goes to block firstBlock + i of bank, and position starts at 2, after the count and
    // size bytes.
    for (int i = 0; i < response[0]; ++i) {
        const int result = entry.StoreResponseData(kIsoReadMultipleBlocks, blocks, &position, bank,
                                                   firstBlock + i);
        if (result < 0) {
            return result;
        }
    }
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB0Cmd25(const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    Command command(*this);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    if (AddressMode(command.mode) != kAddressed) {
        return RecordLastError(kQsdmErrNotSupported);
    }
    int count = 0;  // bytes of card information after the format byte
    if (Bit(command.mode, 5)) {
        if (length < 1) {
            return kQsdmErrNoProtocolData;
        }
        // With mode bit 5 the first byte selects how many bytes follow. Format 1 takes 4 plus
        // response[4] when that byte is present, e.g. response[4] = 6 gives 10; formats 2, 3 and 4
        // take 4, 3 and 1; any other format takes none.
        switch (response[0]) {
            case 1:
                count = length >= 5 ? 4 + response[4] : 4;
                break;
            case 2:
                count = 4;
                break;
            case 3:
                count = 3;
                break;
            case 4:
                count = 1;
                break;
            default:
                break;
        }
        if (length < 1 + count) {
            return kQsdmErrNoProtocolData;
        }
    }
    // Without bit 5 the format is stored as 0 and no card information is copied.
    command.fields.StoreByte(kCardInfoFormat, Bit(command.mode, 5) ? response[0] : 0);
    if (count > 0 && !command.fields.failed()) {
        command.fields.Fail(SetData(kCardInfoAddress, response + 1, count, kMemoryProtocolData));
    }
    const int uidLength = command.UidLength();
    if (uidLength > kMaxUid) {
        return kQsdmErrParameterOutOfRange;
    }
    const std::string text = command.UidText(uidLength);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    // The selection is cleared before the lookup, so a UID with no entry leaves no entry selected.
    ClearSelection(transponderTables_);
    const int index = LocateTableEntry(0, kTableIso, TableDataId::SerialNumber, text);
    if (index < 0) {
        return index;
    }
    transponderTables_.isoEntries()[index]->flags.isSelected = 1;
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB0Cmd26(const std::uint8_t* response, int /*length*/) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    // 0x26 clears the flag of the selected entry if there is one; the answer bytes are not read.
    if (const int index = SelectedEntry(*this); index >= 0) {
        transponderTables_.isoEntries()[index]->flags.isSelected = 0;
    }
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB0Cmd2B(const std::uint8_t* response, int length, int status) {
    // DSFID, UID, AFI, memory size of two or three bytes, IC reference.
    constexpr int kShortAnswer = 13;
    constexpr int kLongAnswer = 14;
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    Command command(*this);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    const std::uint8_t addressMode = AddressMode(command.mode);
    // In selected mode an empty answer clears the selected entry's flag; every empty answer
    // returns the status unchanged.
    if (length <= 0) {
        if (addressMode == kSelected) {
            const int index = SelectedEntry(*this);
            if (index < 0) {
                return index;
            }
            transponderTables_.isoEntries()[index]->flags.isSelected = 0;
        }
        return status;
    }
    if (length < kShortAnswer) {
        return kQsdmErrNoProtocolData;
    }
    const int index = AnsweredEntry(*this, transponderTables_, command.fields, kUid, addressMode);
    if (index < 0) {
        return index;
    }
    QSDM_IsoTableItem& entry = *transponderTables_.isoEntries()[index];
    // Only non-addressed answers overwrite the entry's serial number, with bytes 1 to 8.
    if (addressMode == kNonAddressed) {
        std::copy_n(response + 1, kShortUid, entry.serialNumber.begin());
    }
    entry.informationByte = response[0];
    entry.afi = response[9];
    entry.memorySize[0] = response[10];
    entry.memorySize[1] = response[11];
    // A 14-byte answer has a three-byte memory size, so the IC reference moves from byte 12 to
    // byte 13; every other length of 13 or more is read with the short layout.
    if (length == kLongAnswer) {
        entry.memorySize[2] = response[12];
        entry.icReference = response[13];
        entry.memorySizeLength = 3;
    } else {
        entry.icReference = response[12];
        entry.memorySizeLength = 2;
    }
    // A nonzero first memory-size byte sets the block size to its low five bits plus one; e.g.
    // 0x03 gives 4.
    if (response[10] != 0) {
        entry.blockSize = static_cast<std::uint8_t>((response[10] & 0x1F) + 1);
    }
    entry.flags.hasIdentifier = 1;
    entry.flags.hasAfi = 1;
    entry.flags.entryFlag8 = 1;
    entry.flags.blocksRead = 1;
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB0Cmd2C(const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length < 1) {
        return kQsdmErrNoProtocolData;
    }
    const int count = response[0];
    if (length < 1 + count) {
        return kQsdmErrNoProtocolData;
    }
    Command command(*this);
    command.fields.StoreByte(kBlocksAnswered, response[0]);
    if (command.fields.failed() || count == 0) {
        return command.fields.error();
    }
    const int firstBlock = command.FirstBlock();
    const std::uint8_t addressMode = AddressMode(command.mode);
    const int index = AnsweredEntry(*this, transponderTables_, command.fields, kUid, addressMode);
    if (index < 0) {
        return index;
    }
    QSDM_IsoTableItem& entry = *transponderTables_.isoEntries()[index];
    // Addressed answers mark the entry as having an identifier.
    if (addressMode == kAddressed) {
        entry.flags.hasIdentifier = 1;
    }
    // The count status bytes are copied into securityStatus from index firstBlock; e.g. first
    // block 60 and count 8 need 68 slots, and a range past the end returns kQsdmErrBufferTooShort.
    if (firstBlock + count > static_cast<int>(entry.securityStatus.size())) {
        return kQsdmErrBufferTooShort;
    }
    std::copy_n(response + 1, count, entry.securityStatus.begin() + firstBlock);
    return kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xB0CmdA0(const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length < 1) {
        return kQsdmErrNoProtocolData;
    }
    Command command(*this);
    if (command.fields.failed()) {
        return command.fields.error();
    }
    if (AddressMode(command.mode) != kAddressed) {
        return RecordLastError(kQsdmErrNotSupported);
    }
    // The config word read from the field is passed as the block number, with bank 0, and the
    // answer is parsed from position 0.
    const std::uint8_t word = command.fields.Byte(kConfigWord);
    const int index = AnsweredEntry(*this, transponderTables_, command.fields, kUid, kAddressed);
    if (index < 0) {
        return index;
    }
    int position = 0;
    return transponderTables_.isoEntries()[index]->StoreResponseData(
        kIsoReadConfigWord, {response, static_cast<std::size_t>(length)}, &position, 0, word);
}
