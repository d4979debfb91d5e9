// The inventory records of the ISO host-mode inventory, in the plain format (the record starts
// with the transponder type) and in the flagged format (a data-flags byte first: bit 0 an
// identifier follows, bit 4 an RSSI list).

#include <algorithm>

#include "datamodel/error_codes.h"
#include "datamodel/iso_table_item.h"
#include "datamodel/qsdm_database.h"
#include "datamodel/record_cursor.h"

namespace {

constexpr std::uint8_t kFlagIdentifier = 0x01;
constexpr std::uint8_t kFlagRssi = 0x10;
// Innovatron records carry at most this many data bytes.
constexpr int kInnovatronDataLimit = 34;

// Fills `item_` from one record, reading through a cursor that moves `*position` forward; every
// method returns 0 or a negative error, and several reads are often made before a single check of
// `cursor_.failed()`.
class InventoryParser {
public:
    InventoryParser(QSDM_IsoTableItem& item, std::span<const std::uint8_t> response, int* position)
        : item_(item), cursor_(response, position) {}

    int Plain();
    int Flagged();

private:
    // Fails with -109 when a read ran past the answer.
    int Checked(int result) const { return cursor_.failed() ? cursor_.error() : result; }

    // Takes the information byte.
    void InformationByte() {
        const std::uint8_t value = cursor_.Byte();
        // The field is written only after a successful read, so on a failed read it keeps its
        // earlier value and the caller's next failure check reports the error.
        if (!cursor_.failed()) {
            item_.informationByte = value;
        }
    }
    // Takes a serial number of `length` bytes into the field from `offset`, the bytes ahead of
    // it zero: -104 for a length outside 0 to 96.
    int SerialNumber(int length, int offset = 0);
    // A length byte, then that many serial-number bytes.
    int LengthAndSerialNumber();
    // Information byte, length byte, serial number.
    int InformationAndSerialNumber();
    int Iso14443A();
    int IcodeEpc();
    int EpcClass1Gen2();
    int ExtendedEpc();
    int Innovatron();
    int Ask();
    void MarkEpcFromSerialNumber() {
        item_.epcType = static_cast<std::uint8_t>(item_.serialNumber[0] >> 6);
        item_.flags.isEpc = 1;
    }
    int RssiEntry(int entry);

    QSDM_IsoTableItem& item_;
    RecordCursor cursor_;
};

int InventoryParser::SerialNumber(int length, int offset) {
    // Stops before a length taken from a failed read can be used.
    if (cursor_.failed()) {
        return cursor_.error();
    }
    // `offset > length` is rejected so that `length - offset` is never negative.
    if (length < 0 || length > static_cast<int>(item_.serialNumber.size()) || offset > length) {
        return kQsdmErrArrayBoundary;
    }
    // The length is stored before the bytes are read, so it stays set when that read fails.
    item_.serialNumberLength = static_cast<std::uint8_t>(length);
    // With `SerialNumber(8, 1)` the length becomes 8, 7 bytes land in `serialNumber[1..7]`, and
    // `serialNumber[0]` keeps the zero that ParseInventoryRecord wrote.
    cursor_.Bytes(item_.serialNumber.data() + offset, length - offset);
    return Checked(kQsdmOk);
}

int InventoryParser::LengthAndSerialNumber() {
    // A length byte can be up to 255, so any value above 96 ends in -104.
    const int length = cursor_.Byte();
    return SerialNumber(length);
}

int InventoryParser::InformationAndSerialNumber() {
    InformationByte();
    return LengthAndSerialNumber();
}

int InventoryParser::Iso14443A() {
    InformationByte();
    // Both bytes are read before the one failure check below.
    const std::uint8_t info = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.iso14443AInfo = info;
    // A 7-byte identifier is kept as bytes 2 to 8 of an 8-byte serial number.
    if ((item_.informationByte & 0x04) != 0) {
        // With bit 0x04 of the information byte set, 10 serial-number bytes follow and are stored
        // from index 0.
        return SerialNumber(10);
    }
    return SerialNumber(8, 1);
}

int InventoryParser::IcodeEpc() {
    std::uint8_t first = 0;
    // Peek leaves the byte unread, so the first EPC byte stays part of the serial number; its top
    // two bits give the EPC type, and the type gives the byte count.
    if (!cursor_.Peek(&first)) {
        return cursor_.error();
    }
    item_.epcType = static_cast<std::uint8_t>(first >> 6);
    item_.flags.isEpc = 1;
    return SerialNumber(EpcByteCount(item_.epcType));
}

// EPC Class 1 Gen 2 and ISO 18000-3M3.
int InventoryParser::EpcClass1Gen2() {
    InformationByte();
    // The length byte includes the 2-byte protocol control word: a length byte of 14 leaves 12
    // bytes, and 10 when the extended word follows. A length byte below 2 makes the length
    // negative, and SerialNumber returns -104.
    int length = cursor_.Byte() - 2;
    std::array<std::uint8_t, 2> word{};
    cursor_.Bytes(word.data(), 2);
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.protocolControlWord = word;
    const bool extended = (word[0] & 0x02) != 0;
    if (extended) {
        // This read is not checked here; SerialNumber's failure check reports it.
        cursor_.Bytes(item_.extendedProtocolControlWord.data(), 2);
        length -= 2;
    }
    if (const int result = SerialNumber(length); result < 0) {
        return result;
    }
    // Only information byte 1 marks the serial number as an EPC; information byte 2 leaves `isEpc`
    // at 0.
    if (item_.informationByte == 1) {
        MarkEpcFromSerialNumber();
    } else if (item_.informationByte == 2) {
        // EPC followed by the start of the TID, whose 16-bit words arrive byte-swapped.
        const int epcLength = (word[0] >> 3) * 2 - (extended ? 2 : 0);
        // At least 4 TID bytes must follow the EPC inside the serial number: with length 16 and an
        // EPC length of 12, 16 - 12 = 4 > 3, so the bytes are copied into bank 2.
        if (epcLength >= 0 && length - epcLength > 3) {
            const auto* tid = item_.serialNumber.data() + epcLength;
            auto& bank = item_.banksRead[2];
            bank[0] = tid[1];
            bank[1] = tid[0];
            bank[2] = tid[3];
            bank[3] = tid[2];
        }
    }
    return kQsdmOk;
}

// Types 0x88 and 0x89.
int InventoryParser::ExtendedEpc() {
    if (const int result = InformationAndSerialNumber(); result < 0) {
        return result;
    }
    // As in EpcClass1Gen2, only information byte 1 sets the EPC type and flag.
    if (item_.informationByte == 1) {
        MarkEpcFromSerialNumber();
    }
    return kQsdmOk;
}

int InventoryParser::Innovatron() {
    InformationByte();
    const std::uint8_t byte = cursor_.Byte();
    const std::uint8_t count = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.innovatronByte = byte;
    item_.innovatronCount = count;
    // A count up to 33 fits `innovatronData`. A count of 34 or more is stored, but no data bytes
    // are read, and the cursor stays after the count byte.
    if (count < kInnovatronDataLimit) {
        cursor_.Bytes(item_.innovatronData.data(), count);
    }
    return Checked(kQsdmOk);
}

int InventoryParser::Ask() {
    InformationByte();
    std::array<std::uint8_t, 3> bytes{};
    cursor_.Bytes(bytes.data(), 3);
    if (cursor_.failed()) {
        return cursor_.error();
    }
    // The ASK bytes reuse the Innovatron fields: the first goes to `innovatronByte`, the second to
    // `innovatronCount` and the third to `innovatronData[0]`.
    item_.innovatronByte = bytes[0];
    item_.innovatronCount = bytes[1];
    item_.innovatronData[0] = bytes[2];
    return kQsdmOk;
}

// Each entry takes 7 bytes: antenna, info, RSSI, a 16-bit value and 2 skipped bytes. `entry` must
// be below 8, which Flagged ensures, and the fields are written only after every read succeeded.
int InventoryParser::RssiEntry(int entry) {
    const std::uint8_t antenna = cursor_.Byte();
    const std::uint8_t info = cursor_.Byte();
    const std::uint8_t rssi = cursor_.Byte();
    const std::uint16_t value = cursor_.Word();
    cursor_.Skip(2);
    if (cursor_.failed()) {
        return cursor_.error();
    }
    const auto i = static_cast<std::size_t>(entry);
    item_.rssiAntenna[i] = antenna;
    item_.rssiInfo[i] = info;
    item_.rssiValue[i] = rssi;
    item_.rssiWideValue[i] = value;
    return kQsdmOk;
}

int InventoryParser::Plain() {
    const std::uint8_t type = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.transponderType = type;
    switch (type) {
        // These types carry an information byte and a fixed 8-byte serial number, with no length
        // byte.
        case 0x00:
        case 0x01:
        case 0x03:
        case 0x05:
        case 0x0A:
        case 0x0B:
            InformationByte();
            return SerialNumber(8);
        case 0x04:
            return Iso14443A();
        case 0x06:
            return IcodeEpc();
        case 0x07:
            // Type 0x07 carries 19 serial-number bytes with neither an information byte nor a
            // length byte.
            return SerialNumber(19);
        case 0x08:
            // A 6-byte identifier is kept as bytes 3 to 8 of an 8-byte serial number.
            cursor_.Skip(2);
            return SerialNumber(8, 2);
        case 0x09:
        case 0x84:
            return EpcClass1Gen2();
        case 0x0C:
        case 0x0E:
            // These types carry a length byte but no information byte.
            return LengthAndSerialNumber();
        case 0x0D: {
            std::uint8_t next = 0;
            if (!cursor_.Peek(&next)) {
                return cursor_.error();
            }
            // When the next byte is not 0x10, nothing further is taken and that byte stays unread.
            if (next != 0x10) {
                return kQsdmOk;
            }
            cursor_.Skip(1);
            if (cursor_.failed()) {
                return cursor_.error();
            }
            // Length 8 with 16 bytes stored: the reader's FeliCa identifier and its parameters.
            item_.serialNumberLength = 8;
            // 16 bytes fit in the 96-byte array, though the length says 8.
            cursor_.Bytes(item_.serialNumber.data(), 16);
            return Checked(kQsdmOk);
        }
        case 0x10:
            if (const int result = SerialNumber(8); result < 0) {
                return result;
            }
            // The 8-byte serial number comes before the Innovatron fields.
            return Innovatron();
        case 0x11:
            if (const int result = Ask(); result < 0) {
                return result;
            }
            // Here the ASK bytes come before the serial number.
            return SerialNumber(8);
        case 0x7F: {
            const std::uint8_t generic = cursor_.Byte();
            if (cursor_.failed()) {
                return cursor_.error();
            }
            item_.genericTagByte = generic;
            return LengthAndSerialNumber();
        }
        case 0x88:
        case 0x89:
            return ExtendedEpc();
        default:
            // Unlisted types below 0x80 carry nothing after the type; types from 0x80 upward take
            // an information byte, a length byte and a serial number.
            return type < 0x80 ? kQsdmOk : InformationAndSerialNumber();
    }
}

int InventoryParser::Flagged() {
    const std::uint8_t recordFlags = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.recordFlags = recordFlags;
    // Without the identifier bit the record has no transponder type at all.
    if ((recordFlags & kFlagIdentifier) == 0) {
        if ((recordFlags & kFlagRssi) == 0) {
            return kQsdmOk;
        }
        // A single RSSI entry without a count.
        if (const int result = RssiEntry(0); result < 0) {
            return result;
        }
        item_.rssiCount = 1;
        item_.flags.hasRssi = 1;
        return kQsdmOk;
    }
    const std::uint8_t type = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    item_.transponderType = type;
    int result = kQsdmOk;
    switch (type) {
        // Unlike the plain format, these types carry an information byte and a length byte before
        // the serial number.
        case 0x00:
        case 0x01:
        case 0x03:
        case 0x07:
        case 0x0C:
            result = InformationAndSerialNumber();
            break;
        case 0x04:
            result = Iso14443A();
            break;
        case 0x05:
            InformationByte();
            result = SerialNumber(8);
            break;
        case 0x06:
            // The length byte is replaced by the length of the EPC type.
            InformationByte();
            cursor_.Skip(1);
            result = cursor_.failed() ? cursor_.error() : IcodeEpc();
            break;
        case 0x09:
        case 0x84:
            result = EpcClass1Gen2();
            break;
        case 0x10:
            result = Innovatron();
            break;
        case 0x11:
            result = Ask();
            break;
        case 0x88:
        case 0x89:
            result = ExtendedEpc();
            break;
        default:
            result = type < 0x80 ? kQsdmOk : InformationAndSerialNumber();
            break;
    }
    // The RSSI list is read only after an identifier parsed without error and only when bit 4 is
    // set.
    if (result < 0 || (recordFlags & kFlagRssi) == 0) {
        return result;
    }
    const std::uint8_t count = cursor_.Byte();
    if (cursor_.failed()) {
        return cursor_.error();
    }
    // A count above 8 fails with -104 before any entry is read.
    if (count > kIsoRssiEntries) {
        return kQsdmErrArrayBoundary;
    }
    for (int entry = 0; entry < count; ++entry) {
        if (const int entryResult = RssiEntry(entry); entryResult < 0) {
            return entryResult;
        }
    }
    // The count and flag are set only after every entry was read, so an error leaves `rssiCount`
    // at the 0 that ParseInventoryRecord wrote.
    item_.rssiCount = count;
    item_.flags.hasRssi = 1;
    return kQsdmOk;
}

}  // namespace

int QSDM_IsoTableItem::ParseInventoryRecord(std::span<const std::uint8_t> response, int* position) {
    if (position == nullptr) {
        return kQsdmErrNullPointer;
    }
    // Fields other than those reset here keep their earlier values unless the record sets them.
    flags.isEpc = 0;
    bool flaggedFormat = false;
    // Without an owner, or unless GetDataById sets it, `flaggedFormat` stays false and the plain
    // format is parsed; the lookup's result is not checked.
    if (owner_ != nullptr) {
        owner_->GetDataById(kIsoInventoryFlaggedFormat, &flaggedFormat);
    }
    // SerialNumber relies on this zeroing for the bytes ahead of its offset.
    serialNumber.fill(0);
    recordFlags = 0;
    rssiCount = 0;
    rssiAntenna.fill(0);
    rssiInfo.fill(0);
    rssiValue.fill(0);
    InventoryParser parser(*this, response, position);
    return flaggedFormat ? parser.Flagged() : parser.Plain();
}
