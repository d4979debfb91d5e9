// The buffered-read entry: layout, EPC decoding and the record parser of 0x21, 0x22 and 0x74.

#include "datamodel/buffered_read_table_item.h"

#include <algorithm>

#include "datamodel/error_codes.h"
#include "datamodel/record_cursor.h"

namespace {

// First data-flags byte.
constexpr std::uint8_t kFlagIdentifier = 0x01;
constexpr std::uint8_t kFlagData = 0x02;
constexpr std::uint8_t kFlagAntenna = 0x10;
constexpr std::uint8_t kFlagTime = 0x20;
constexpr std::uint8_t kFlagDate = 0x40;
// Parse reads the second-byte groups, the 0x74 input byte and the antenna extension only when this
// bit is set in the first byte.
constexpr std::uint8_t kFlagSecondByte = 0x80;
// Second data-flags byte.
constexpr std::uint8_t kFlagInputEvents = 0x01;
constexpr std::uint8_t kFlagMacAddress = 0x02;
constexpr std::uint8_t kFlagAfi = 0x04;
constexpr std::uint8_t kFlagAntennaExtension = 0x08;
constexpr std::uint8_t kFlagRssi = 0x10;
constexpr std::uint8_t kFlagDirection = 0x20;

constexpr std::uint8_t kRecordFormat21 = 0x21;
constexpr std::uint8_t kRecordFormat22 = 0x22;
constexpr std::uint8_t kReadInput = 0x74;

// A transponder type whose serial number is an EPC, with the EPC type in its first byte.
constexpr std::uint8_t kIcodeEpc = 0x06;

bool Has(std::uint8_t flags, std::uint8_t bit) {
    return (flags & bit) != 0;
}

// The parse of one record into one entry.
class RecordParser {
public:
    RecordParser(QSDM_BufferedReadTableItem& item, std::uint8_t controlByte,
                 std::span<const std::uint8_t> data, std::array<std::uint8_t, 2> flags,
                 int* position)
        : item_(item), controlByte_(controlByte), flags_(flags), cursor_(data, position) {}

    int Parse();

private:
    int Identifier21();
    int Identifier22();
    // The bytes after the transponder type of a 0x22 identifier.
    int Identifier22Bytes(std::uint8_t type);
    int Data();
    int TimeDateAntenna();
    int SecondByteGroups();
    int AfiFlagGroup();
    int RssiList();
    // Takes a serial number of `length` bytes: -104 outside 0 to 96, -109 cut short.
    int SerialNumber(int length);
    // The EPC type from the first serial-number byte, and the EPC flag.
    void MarkEpc() {
        item_.epcType = static_cast<std::uint8_t>(item_.serialNumber[0] >> 6);
        item_.has.epc = 1;
    }

    // The entry being filled; fields of groups a record does not carry keep their earlier values.
    QSDM_BufferedReadTableItem& item_;
    std::uint8_t controlByte_;
    std::array<std::uint8_t, 2> flags_;
    RecordCursor cursor_;
};

// Reads one record in a fixed order: the length word (0x22) or the lone input byte (0x74), then
// the identifier, the data blocks, time, date and antenna, and for 0x22 only the second-byte
// groups. The first negative result is returned at once.
int RecordParser::Parse() {
    const int start = cursor_.position();
    int recordLength = 0;
    if (controlByte_ == kRecordFormat22) {
        // start is taken before the length word, so the length counts from the word itself: start
        // 10 and length 30 put the next record at 40.
        recordLength = cursor_.Word();
    } else if (controlByte_ == kReadInput && Has(flags_[0], kFlagSecondByte) &&
               Has(flags_[1], kFlagInputEvents)) {
        // A 0x74 record with input events is just one input byte; only the first input-events byte
        // is set.
        const std::uint8_t input = cursor_.Byte();
        if (cursor_.failed()) {
            return cursor_.error();
        }
        item_.inputEvents[0] = input;
        item_.has.inputEvents = 1;
        return kQsdmOk;
    }
    if (cursor_.failed()) {
        return cursor_.error();
    }
    if (Has(flags_[0], kFlagIdentifier)) {
        // Only 0x21 and 0x22 carry an identifier; for 0x74 a set identifier flag reads nothing.
        const int result = controlByte_ == kRecordFormat21   ? Identifier21()
                           : controlByte_ == kRecordFormat22 ? Identifier22()
                                                             : kQsdmOk;
        if (result < 0) {
            return result;
        }
    }
    if (Has(flags_[0], kFlagData)) {
        if (const int result = Data(); result < 0) {
            return result;
        }
    }
    if (const int result = TimeDateAntenna(); result < 0) {
        return result;
    }
    // 0x21 and 0x74 end after time, date and antenna; the second-byte groups and the record length
    // belong to 0x22 only.
    if (controlByte_ != kRecordFormat22) {
        return kQsdmOk;
    }
    if (Has(flags_[0], kFlagSecondByte)) {
        if (const int result = SecondByteGroups(); result < 0) {
            return result;
        }
    }
    // Groups this entry does not parse are passed over; the record must hold its own length.
    if (cursor_.position() - start < recordLength) {
        cursor_.MoveTo(static_cast<std::int64_t>(start) + recordLength);
    }
    return cursor_.error();
}

int RecordParser::SerialNumber(int length) {
    // A bad length is refused before anything is read. The length is stored before the bytes, so
    // it stays set even when the read then fails.
    if (length < 0 || length > kSerialNumberCapacity) {
        return kQsdmErrArrayBoundary;
    }
    item_.serialNumberLength = static_cast<std::uint8_t>(length);
    cursor_.Bytes(item_.serialNumber.data(), length);
    return cursor_.error();
}

int RecordParser::Identifier21() {
    // Cleared first, so a shorter serial number leaves zeros after its bytes.
    item_.serialNumber.fill(0);
    const std::uint8_t type = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.transponderType = type;
    // Every type except 0x06 takes the 64-bit EPC byte count.
    int length = kEpc64BitBytes;
    if (item_.transponderType == kIcodeEpc) {
        // The EPC type is in the first serial-number byte, which is read with the rest.
        std::uint8_t first = 0;
        // Peek does not consume the byte, so it is read again as the first serial-number byte. Its
        // top two bits give the EPC type, for example 0x80 gives 2, and EpcByteCount turns that
        // into the length.
        if (!cursor_.Peek(&first)) {
            return cursor_.error();
        }
        item_.identifierType = 1;
        item_.has.epc = 1;
        item_.epcType = static_cast<std::uint8_t>(first >> 6);
        length = EpcByteCount(item_.epcType);
    }
    if (const int result = SerialNumber(length); result < 0) {
        return result;
    }
    item_.has.identifier = 1;
    return kQsdmOk;
}

int RecordParser::Identifier22() {
    item_.serialNumber.fill(0);
    const std::uint8_t type = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.transponderType = type;
    // Some types carry nothing after the type; their serial number stays zeroed at the length
    // the entry had, and the identifier counts as present like any other with a length.
    const bool nothingMore = type == 0x82 || (type >= 0x85 && type <= 0x87) ||
                             (type >= 0x8A && type <= 0xC1) || type > 0xC2;
    if (!nothingMore) {
        if (const int result = Identifier22Bytes(type); result < 0) {
            return result;
        }
    }
    if (item_.serialNumberLength != 0) {
        item_.has.identifier = 1;
    }
    return kQsdmOk;
}

int RecordParser::Identifier22Bytes(std::uint8_t type) {
    // Type 0x0E has no identifier-type byte and keeps the entry's current one. Both bytes are read
    // before the failure check, but they are stored only after it.
    const std::uint8_t identifierType = type == 0x0E ? item_.identifierType : cursor_.Byte();
    int length = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.identifierType = identifierType;
    int result = kQsdmOk;
    if (type == 0x03) {
        // With the AFI flag, the first two bytes of the counted length are AFI and DSFID: a length
        // of 10 gives 2 AFI bytes and 8 serial-number bytes. A length below 2 is refused.
        if (Has(flags_[1], kFlagAfi)) {
            length -= 2;
            if (length < 0) {
                return kQsdmErrArrayBoundary;
            }
            std::array<std::uint8_t, 2> afiGroup{};
            cursor_.Bytes(afiGroup.data(), 2);
            if (cursor_.failed()) {
                return cursor_.error();
            }
            item_.afiGroup = afiGroup;
            item_.has.afi = 1;
        }
        result = SerialNumber(length);
    } else if (type == 0x09 || type == 0x84) {
        // The 2 bytes of the protocol control word come out of the length; bit 0x02 of its first
        // byte adds 2 more extended bytes. A length of 16 with that bit set leaves 12
        // serial-number bytes, and a negative result is refused by SerialNumber.
        length -= 2;
        cursor_.Bytes(item_.protocolControlWord.data(), 2);
        if (cursor_.failed()) {
            return cursor_.error();
        }
        if (Has(item_.protocolControlWord[0], 0x02)) {
            cursor_.Bytes(item_.extendedProtocolControlWord.data(), 2);
            length -= 2;
        }
        if (cursor_.failed()) {
            return cursor_.error();
        }
        result = SerialNumber(length);
        if (result == kQsdmOk && item_.identifierType == 1) {
            MarkEpc();
        } else if (result == kQsdmOk && item_.identifierType == 2) {
            // The EPC length in bytes is the top five bits of the PC byte, counted in words, times
            // 2: 0x30 gives 6 words, so 12 bytes. If at least 4 bytes follow, they are stored
            // swapped in pairs: a b c d becomes b a d c.
            const int epcLength = (item_.protocolControlWord[0] >> 3) * 2;
            if (length - epcLength >= 4) {
                const auto* tid = item_.serialNumber.data() + epcLength;
                item_.tid = {tid[1], tid[0], tid[3], tid[2]};
            }
        }
    } else {
        result = SerialNumber(length);
        // Type 0x06 is always an EPC; 0x88 and 0x89 count as EPC only when the identifier type is
        // 1.
        const bool epcByIdentifierType =
            (type == 0x88 || type == 0x89) && item_.identifierType == 1;
        if (result == kQsdmOk && (type == kIcodeEpc || epcByIdentifierType)) {
            MarkEpc();
        }
    }
    return result;
}

int RecordParser::Data() {
    // 0x22 has no first-block byte, so it keeps the entry's current first block.
    int first = item_.firstDataBlock;
    int count;
    // 0x21 carries first-block and count bytes and keeps the block size; 0x22 carries a 16-bit
    // count and a block-size byte. Any other control byte has no data group here.
    if (controlByte_ == kRecordFormat21) {
        first = cursor_.Byte();
        count = cursor_.Byte();
    } else if (controlByte_ == kRecordFormat22) {
        count = cursor_.Word();
        const std::uint8_t size = cursor_.Byte();
        if (!cursor_.failed()) {
            item_.blockSize = size;
        }
    } else {
        return kQsdmOk;
    }
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.firstDataBlock = static_cast<std::uint8_t>(first);
    item_.dataBlockCount = static_cast<std::uint32_t>(count);
    const std::int64_t blockSize = item_.blockSize;
    const auto area = item_.DataArea();
    // Checked in 64 bits: first 10, count 5 and block size 4 need 60 bytes inside the data area. A
    // block size of 0 passes any count and copies nothing.
    if ((first + std::int64_t{count}) * blockSize > static_cast<std::int64_t>(area.size())) {
        return kQsdmErrArrayBoundary;
    }
    // The copy starts at the first block's offset, so blocks before it keep their earlier content.
    cursor_.Bytes(area.data() + first * blockSize, static_cast<int>(count * blockSize));
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.has.data = 1;
    return kQsdmOk;
}

int RecordParser::TimeDateAntenna() {
    // Time takes 4 bytes, date 5 and antenna 1, always in this order when their flags are set.
    if (Has(flags_[0], kFlagTime)) {
        cursor_.Bytes(item_.time.data(), 4);
        if (cursor_.failed()) {
            return cursor_.error();
        }
        item_.has.time = 1;
    }
    if (Has(flags_[0], kFlagDate)) {
        cursor_.Bytes(item_.date.data(), 5);
        if (cursor_.failed()) {
            return cursor_.error();
        }
        item_.has.date = 1;
    }
    if (Has(flags_[0], kFlagAntenna)) {
        const std::uint8_t antenna = cursor_.Byte();
        if (cursor_.failed()) {
            return cursor_.error();
        }
        item_.antenna = antenna;
        item_.has.antenna = 1;
        if (Has(flags_[0], kFlagSecondByte) && Has(flags_[1], kFlagAntennaExtension)) {
            // The extension is 8 bytes: a 16-bit value, 2 kept bytes and 4 bytes passed over.
            // Nothing is stored unless all 8 can be read.
            const std::uint16_t value = cursor_.Word();
            std::array<std::uint8_t, 2> bytes{};
            cursor_.Bytes(bytes.data(), 2);
            cursor_.Skip(4);
            if (cursor_.failed()) {
                return cursor_.error();
            }
            item_.antennaExtensionValue = value;
            item_.antennaExtensionBytes = bytes;
            item_.has.antennaExtension = 1;
        }
    }
    return kQsdmOk;
}

// The groups follow in a fixed order: input events (2 bytes), MAC address (6), the AFI flag group,
// the RSSI list and the direction (1).
int RecordParser::SecondByteGroups() {
    if (Has(flags_[1], kFlagInputEvents)) {
        cursor_.Bytes(item_.inputEvents.data(), 2);
        if (cursor_.failed()) {
            return cursor_.error();
        }
        item_.has.inputEvents = 1;
    }
    if (Has(flags_[1], kFlagMacAddress)) {
        cursor_.Bytes(item_.macAddress.data(), 6);
        if (cursor_.failed()) {
            return cursor_.error();
        }
        item_.has.macAddress = 1;
    }
    if (Has(flags_[1], kFlagAfi)) {
        if (const int result = AfiFlagGroup(); result < 0) {
            return result;
        }
    }
    if (Has(flags_[1], kFlagRssi)) {
        if (const int result = RssiList(); result < 0) {
            return result;
        }
    }
    if (Has(flags_[1], kFlagDirection)) {
        const std::uint8_t direction = cursor_.Byte();
        if (cursor_.failed()) {
            return cursor_.error();
        }
        item_.direction = direction;
        item_.has.direction = 1;
    }
    return kQsdmOk;
}

int RecordParser::AfiFlagGroup() {
    const std::uint8_t byte = cursor_.Byte();
    const int count = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    // At most 32 bytes are kept; the rest of the group is passed over.
    const int kept = std::min<int>(count, static_cast<int>(item_.afiFlagData.size()));
    // The bytes are read into a local copy first, so the entry is unchanged if the read fails.
    std::array<std::uint8_t, 32> bytes{};
    cursor_.Bytes(bytes.data(), kept);
    cursor_.Skip(count - kept);
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.afiFlagByte = byte;
    item_.afiFlagCount = static_cast<std::uint8_t>(kept);
    std::copy_n(bytes.begin(), kept, item_.afiFlagData.begin());
    item_.has.afiFlagGroup = 1;
    return kQsdmOk;
}

int RecordParser::RssiList() {
    const std::uint8_t count = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    // A count above the list's capacity is refused before any entry is read.
    if (count > kBufferedReadRssiEntries) {
        return kQsdmErrArrayBoundary;
    }
    // Each entry is 6 bytes: antenna, RSSI, a 16-bit value and 2 bytes passed over. Entries are
    // stored as they are read, but rssiCount and the RSSI flag change only once the whole list has
    // been read.
    for (int i = 0; i < count; ++i) {
        const std::uint8_t antenna = cursor_.Byte();
        const std::uint8_t rssi = cursor_.Byte();
        const std::uint16_t value = cursor_.Word();
        cursor_.Skip(2);
        if (cursor_.failed()) {
            return cursor_.error();
        }
        item_.rssiAntenna[static_cast<std::size_t>(i)] = antenna;
        item_.rssiValue[static_cast<std::size_t>(i)] = rssi;
        item_.rssiWideValue[static_cast<std::size_t>(i)] = value;
    }
    item_.rssiCount = count;
    item_.has.rssi = 1;
    return kQsdmOk;
}

}  // namespace

// Resets every field by assigning a fresh item, but keeps index_ and owner_. The data buffer
// becomes blockCount × bytesPerBlock zero bytes, with negative sizes taken as 0; for example 256 ×
// 4 gives 1024 bytes.
void QSDM_BufferedReadTableItem::Init(int blockCount, int bytesPerBlock) {
    const int index = index_;
    QSDM_DataBase* owner = owner_;
    *this = QSDM_BufferedReadTableItem(index, owner);
    blocks_ = blockCount;
    layoutBlockSize_ = bytesPerBlock;
    data.assign(static_cast<std::size_t>(std::max(blockCount, 0)) *
                    static_cast<std::size_t>(std::max(bytesPerBlock, 0)),
                0);
}

void QSDM_BufferedReadTableItem::InitDefault() {
    Init(256, 4);
}

std::span<std::uint8_t> QSDM_BufferedReadTableItem::DataArea() {
    // The data buffer, cut to kBufferedReadDataAreaSize when the layout is larger.
    return std::span(data).first(std::min<std::size_t>(data.size(), kBufferedReadDataAreaSize));
}

std::span<const std::uint8_t> QSDM_BufferedReadTableItem::DataArea() const {
    return std::span(data).first(std::min<std::size_t>(data.size(), kBufferedReadDataAreaSize));
}

int QSDM_BufferedReadTableItem::SerialNumberBytes() const {
    return std::min<int>(serialNumberLength, kSerialNumberCapacity);
}

int QSDM_BufferedReadTableItem::ParseRecord(std::uint8_t controlByte,
                                            std::span<const std::uint8_t> data,
                                            std::array<std::uint8_t, 2> dataFlags, int* position) {
    if (position == nullptr) {
        return kQsdmErrNullPointer;
    }
    // A new parser for each record. The entry is not cleared first, so fields from earlier records
    // stay unless this record overwrites them.
    return RecordParser(*this, controlByte, data, dataFlags, position).Parse();
}

EpcSource QSDM_BufferedReadTableItem::Epc() const {
    // A view of the serial number with the EPC type, marked as EPC only when the parser set the
    // EPC flag.
    return EpcSource{serialNumber, epcType, has.epc != 0};
}
