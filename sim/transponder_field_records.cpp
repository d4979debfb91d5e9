// The transponder field's commands beyond the ISO host set: the buffered-read records (0x21,
// 0x22 and the buffer around them), the channel analysis (0x68), the manufacturer commands
// (0xB1, 0xB5) and the second host set (0xB2).
#include <algorithm>

#include "sim/transponder_field.h"

namespace sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Capacity of buffer_ in records; SoftwareTrigger stops adding at this count, and BufferInfo
// reports it as the two bytes 0x03 0xE8.
constexpr std::uint16_t kBufferSize = 1000;
// Bit 7 of the first flags byte in an answer, set when a second flags byte follows it; BufferData
// clears it otherwise, so an answer never claims a second byte it lacks.
constexpr std::uint8_t kSecondFlagsFollow = 0x80;

// What every record carries for its time and date groups.
const Bytes kRecordTime = {0x01, 0x02, 0x03, 0x04};
const Bytes kRecordDate = {0x15, 0x06, 0x1E, 0x0C, 0x1F};

// Type byte that opens each record's identifier group; every kind not listed, kIso15693 included,
// falls to 0x03.
std::uint8_t TypeOf(const SimTag& tag) {
    switch (tag.kind) {
        case SimTag::Kind::kIso14443A:
            return 0x04;
        case SimTag::Kind::kEpc:
            return 0x06;
        case SimTag::Kind::kEpcGen2:
            return 0x84;
        default:
            return 0x03;
    }
}

// Answer lengths of the manufacturer commands that answer data, by manufacturer and
// sub-command.
struct CustomAnswer {
    std::uint8_t manufacturer;
    std::uint8_t subCommand;
    std::size_t length;
};
// CustomCommand scans this linearly; a known manufacturer whose sub-command has no row still
// answers OK, only without data.
constexpr CustomAnswer kCustomAnswers[] = {
    {0x02, 0xA0, 1}, {0x02, 0xA3, 1}, {0x04, 0xA8, 12}, {0x04, 0xB2, 2},  {0x04, 0xB8, 1},
    {0x07, 0xA2, 1}, {0x07, 0xA3, 1}, {0x16, 0xA0, 1},  {0x17, 0xA2, 10}, {0x36, 0xA3, 16},
    {0x36, 0xA8, 8}, {0x36, 0xA9, 8}, {0x36, 0xAA, 1},  {0x36, 0xAD, 2},
};
// Any manufacturer code outside this list is refused as an unknown command before the UID is read;
// 0x05 and 0x08 have no answer rows, 0x05 being served by its own block read and 0x08 answering OK
// without data.
constexpr std::uint8_t kManufacturers[] = {0x02, 0x04, 0x05, 0x07, 0x08, 0x16, 0x17, 0x36};

// Sub-commands whose request carries no UID in any address mode.
bool WithoutUid(std::uint8_t manufacturer, std::uint8_t subCommand) {
    // For these pairs the request is read as unaddressed even when the mode byte's low bits ask
    // for a UID, so no 8 UID bytes are expected.
    switch (manufacturer) {
        case 0x04:
            return subCommand == 0xA0 || subCommand == 0xA1 || subCommand == 0xB0 ||
                   subCommand == 0xB1;
        case 0x08:
        case 0x16:
            return subCommand == 0xA0;
        default:
            return false;
    }
}

}  // namespace

// Builds one tag's record from the groups selector_ asks for, always in the order identifier,
// data, time, date, antenna, then the second-flags groups; withLength picks the 0x22 layout with a
// length in front and a length-prefixed identifier, while for 0x21 flags2 counts as 0, so those
// groups never appear.
std::vector<std::uint8_t> TransponderField::BufferRecord(const SimTag& tag, bool withLength) const {
    Bytes record;
    const auto append = [&](const Bytes& bytes) {
        record.insert(record.end(), bytes.begin(), bytes.end());
    };
    const std::uint8_t flags = selector_.flags;
    const std::uint8_t flags2 = withLength ? selector_.flags2 : 0;
    if ((flags & DataSelector::kIdentifier) != 0) {
        record.push_back(TypeOf(tag));
        const Bytes serial = tag.SerialNumber();
        // A Gen2 tag supplies its whole identifier group, so no identifier type, length or AFI
        // bytes are added for it.
        if (withLength && tag.kind == SimTag::Kind::kEpcGen2) {
            append(tag.gen2.IdentifierRecord());
        } else if (withLength) {
            // The length byte then counts the AFI and DSFID bytes too: an 8-byte serial with AFI
            // gives 10.
            const bool afi =
                (flags2 & DataSelector::kAfi) != 0 && tag.kind == SimTag::Kind::kIso15693;
            record.push_back(0x00);  // identifier type
            record.push_back(static_cast<std::uint8_t>(serial.size() + (afi ? 2 : 0)));
            if (afi) {
                record.insert(record.end(), {tag.afi, tag.dsfid});
            }
            append(serial);
        } else {
            // 0x21 carries 8 serial-number bytes (12 for an EPC of type 0).
            Bytes padded = serial;
            // resize both pads with zeros and cuts a longer serial down, so this group is always
            // exactly 8 or 12 bytes.
            padded.resize(tag.kind == SimTag::Kind::kEpc ? 12 : 8, 0);
            append(padded);
        }
    }
    if ((flags & DataSelector::kData) != 0) {
        // Both bounds are clamped to the tag's blocks: firstBlock 5 with blockCount 10 on an
        // 8-block tag gives first 5 and count 3, and a firstBlock past the end gives count 0, an
        // empty data group.
        const int first = std::min<int>(selector_.firstBlock, tag.blockCount());
        const int count = std::min<int>(selector_.blockCount, tag.blockCount() - first);
        if (withLength) {
            // 0x22 sends a big-endian 16-bit block count and the block size; 0x21 sends the first
            // block and a one-byte count.
            record.insert(record.end(), {static_cast<std::uint8_t>(count >> 8),
                                         static_cast<std::uint8_t>(count), tag.blockSize});
        } else {
            record.insert(record.end(),
                          {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(count)});
        }
        // Blocks lie back to back in tag.blocks, blockSize bytes each.
        const auto start = tag.blocks.begin() + first * tag.blockSize;
        record.insert(record.end(), start, start + count * tag.blockSize);
    }
    if ((flags & DataSelector::kTime) != 0) {
        append(kRecordTime);
    }
    if ((flags & DataSelector::kDate) != 0) {
        append(kRecordDate);
    }
    if ((flags & DataSelector::kAntenna) != 0) {
        record.push_back(selector_.antenna);
        // The antenna extension is only sent behind the antenna byte, never alone.
        if ((flags2 & DataSelector::kAntennaExtension) != 0) {
            append(selector_.antennaExtension);
        }
    }
    if ((flags2 & DataSelector::kInputEvents) != 0) {
        append(selector_.inputEvents);
    }
    if ((flags2 & DataSelector::kMacAddress) != 0) {
        append(selector_.macAddress);
    }
    if ((flags2 & DataSelector::kAfi) != 0) {
        append(selector_.afiGroup);
    }
    if ((flags2 & DataSelector::kRssi) != 0) {
        append(selector_.rssiList);
    }
    if ((flags2 & DataSelector::kDirection) != 0) {
        record.push_back(selector_.direction);
    }
    if (withLength) {
        // The length counts its own two bytes: a 10-byte record gets 0x00 0x0C in front.
        const std::size_t length = record.size() + 2;
        record.insert(record.begin(),
                      {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    }
    return record;
}

// Needs exactly five data bytes, whose values are not read; appends a copy of every tag now in the
// field to buffer_, so repeated triggers store the same tag again, and tags past kBufferSize are
// dropped while the answer is still OK.
Reply TransponderField::SoftwareTrigger(const Command& command) {
    if (command.data.size() != 5) {
        return FieldReply(kStatusWrongLength);
    }
    for (const SimTag& tag : tags_) {
        if (buffer_.size() < kBufferSize) {
            buffer_.push_back(tag);
        }
    }
    return FieldReply(kStatusOk);
}

// Only an empty request empties the buffer; any other length leaves buffer_ as it was.
Reply TransponderField::ClearBuffer(const Command& command) {
    if (!command.data.empty()) {
        return FieldReply(kStatusWrongLength);
    }
    buffer_.clear();
    return FieldReply(kStatusOk);
}

// Answer is the capacity, two zero bytes and the number of stored records, each big-endian: with 3
// records, 03 E8 00 00 00 03.
Reply TransponderField::BufferInfo() const {
    const auto count = static_cast<std::uint16_t>(buffer_.size());
    return FieldReply(kStatusOk, {kBufferSize >> 8, kBufferSize & 0xFF, 0x00, 0x00,
                                  static_cast<std::uint8_t>(count >> 8),
                                  static_cast<std::uint8_t>(count & 0xFF)});
}

// Serves 0x21 and 0x22, told apart by the control byte; 0x21 asks with one byte and gets at most
// 255 records, 0x22 with a big-endian 16-bit count, so with 300 stored, 0x22 asking 01 2C gets all
// 300 and 0x21 asking FF gets 255. Records come from the front of buffer_ and are not removed, so
// a second read returns the same ones until ClearBuffer.
Reply TransponderField::ReadBuffer(const Command& command) {
    const bool withLength = command.controlByte == 0x22;
    if (command.data.size() != (withLength ? 2u : 1u)) {
        return FieldReply(kStatusWrongLength);
    }
    const std::size_t wanted =
        withLength ? command.data[0] * 256u + command.data[1] : command.data[0];
    const std::size_t count =
        std::min(wanted, withLength ? buffer_.size() : std::min<std::size_t>(buffer_.size(), 255));
    // Also reached when the request asks for 0 records.
    if (count == 0) {
        return FieldReply(kStatusNoValidData);
    }
    return FieldReply(kStatusOk, BufferData(std::span(buffer_).first(count), withLength));
}

// Frames records as a buffered-read answer: flags byte, optional second flags byte, record count
// (two bytes with withLength, one without), then each tag's BufferRecord; NotificationRecords
// reuses it with withLength true.
std::vector<std::uint8_t> TransponderField::BufferData(std::span<const SimTag> tags,
                                                       bool withLength) const {
    // The second flags byte is sent only when it has bits set; with flags2 0 a 0x22 answer carries
    // one flags byte like 0x21.
    const bool secondFlags = withLength && selector_.flags2 != 0;
    Bytes data{static_cast<std::uint8_t>(secondFlags ? selector_.flags | kSecondFlagsFollow
                                                     : selector_.flags & ~kSecondFlagsFollow)};
    if (secondFlags) {
        data.push_back(selector_.flags2);
    }
    if (withLength) {
        data.push_back(static_cast<std::uint8_t>(tags.size() >> 8));
    }
    data.push_back(static_cast<std::uint8_t>(tags.size()));
    for (const SimTag& tag : tags) {
        const Bytes record = BufferRecord(tag, withLength);
        data.insert(data.end(), record.begin(), record.end());
    }
    return data;
}

// Reports the tags now in the field, not buffer_, as 0x22-style records packed into one frame.
Reply TransponderField::NotificationRecords() const {
    if (tags_.empty()) {
        return FieldReply(kStatusNoValidData);
    }
    // As many records as one advanced frame carries behind the status, flags and count.
    constexpr std::size_t kRoom = maker::kMaxFrame - maker::kAdvancedOverhead - 5;
    std::size_t count = 0;
    // used grows before the test, so the record that overruns kRoom is left out: with room for 100
    // bytes and 40-byte records, the third brings used to 120 and count stays 2. A first record
    // already larger than kRoom yields an OK reply with zero records; the 0xFFFF cap keeps the
    // count within its two bytes.
    for (std::size_t used = 0; count < tags_.size() && count < 0xFFFF; ++count) {
        used += BufferRecord(tags_[count], true).size();
        if (used > kRoom) {
            break;
        }
    }
    return FieldReply(kStatusOk, BufferData(std::span(tags_).first(count), true));
}

// Needs six bytes but reads only the first, a mode; bits 0, 2 and 3 are tested in that order, so a
// mode with several set is answered by the lowest of them.
Reply TransponderField::ChannelAnalysis(const Command& command) {
    constexpr int kChannels = 6;
    constexpr int kSeries = 30;
    if (command.data.size() != 6) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t mode = command.data[0];
    // Bit 0 answers a fixed 16-byte block.
    if ((mode & 0x01) != 0) {
        return FieldReply(
            kStatusOk, {0, 0, 0, 0x10, 0, 0, 0x01, 0x20, 0, 0x01, 0, 0x30, 0x12, 0x34, 0x56, 0x78});
    }
    // Bit 2 hands out six four-byte entries across calls: the queue is refilled only when empty,
    // each call takes at most recordsPerAnswer_ entries behind a big-endian count, and
    // kStatusMoreData is answered while some remain. With recordsPerAnswer_ 4, the first call gets
    // 4 entries, the second the last 2 with kStatusOk, and a third starts over.
    if ((mode & 0x04) != 0) {
        if (pendingChannelEntries_.empty()) {
            for (int channel = 0; channel < kChannels; ++channel) {
                pendingChannelEntries_.insert(pendingChannelEntries_.end(),
                                              {0x01, static_cast<std::uint8_t>(channel),
                                               static_cast<std::uint8_t>(channel + 1), 0x55});
            }
        }
        const std::size_t entries = std::min<std::size_t>(
            pendingChannelEntries_.size() / 4, static_cast<std::size_t>(recordsPerAnswer_));
        Bytes data{static_cast<std::uint8_t>(entries >> 8), static_cast<std::uint8_t>(entries)};
        data.insert(data.end(), pendingChannelEntries_.begin(),
                    pendingChannelEntries_.begin() + static_cast<std::ptrdiff_t>(entries * 4));
        pendingChannelEntries_.erase(
            pendingChannelEntries_.begin(),
            pendingChannelEntries_.begin() + static_cast<std::ptrdiff_t>(entries * 4));
        return FieldReply(pendingChannelEntries_.empty() ? kStatusOk : kStatusMoreData,
                          std::move(data));
    }
    // Bit 3 answers 30 bytes counting up from 0x40 to 0x5D.
    if ((mode & 0x08) != 0) {
        Bytes data(kSeries);
        for (int i = 0; i < kSeries; ++i) {
            data[i] = static_cast<std::uint8_t>(0x40 + i);
        }
        return FieldReply(kStatusOk, std::move(data));
    }
    // Reached when none of bits 0, 2 and 3 is set.
    return FieldReply(kStatusParameterRange);
}

// Request is sub-command, manufacturer, mode byte, an 8-byte UID when addressed, then the
// sub-command's parameters.
Reply TransponderField::CustomCommand(const Command& command) {
    const auto request = command.data;
    if (request.size() < 3) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t subCommand = request[0];
    const std::uint8_t manufacturer = request[1];
    if (std::ranges::find(kManufacturers, manufacturer) == std::end(kManufacturers)) {
        return FieldReply(kStatusUnknownCommand);
    }
    // Addressed means the mode byte's low three bits equal 1, unless WithoutUid rules out a UID;
    // head is where parameters start, 11 after a UID and 3 otherwise.
    const bool addressed = (request[2] & 0x07) == 1 && !WithoutUid(manufacturer, subCommand);
    const std::size_t head = addressed ? 11 : 3;
    if (request.size() < head) {
        return FieldReply(kStatusWrongLength);
    }
    SimTag* tag = nullptr;
    if (addressed) {
        const Bytes uid(request.begin() + 3, request.begin() + 11);
        // The loop does not stop at a match, so if two tags share a serial, the later one in tags_
        // is used.
        for (SimTag& candidate : tags_) {
            if (candidate.SerialNumber() == uid) {
                tag = &candidate;
            }
        }
        if (tag == nullptr) {
            return FieldReply(kStatusNoTransponder);
        }
    }
    // Block read for manufacturer 0x05 with exactly two parameter bytes, first block and count;
    // without a UID the first tag in the field is read.
    if (manufacturer == 0x05 && (subCommand == 0x10 || subCommand == 0x90)) {
        if (request.size() != head + 2) {
            return FieldReply(kStatusWrongLength);
        }
        if (tag == nullptr) {
            tag = tags_.empty() ? nullptr : &tags_.front();
        }
        const int first = request[head];
        const int count = request[head + 1];
        // first + count may reach blockCount but not pass it; a count of 0 answers only the two
        // header bytes.
        if (tag == nullptr || first + count > tag->blockCount()) {
            return FieldReply(kStatusIsoError, {kIsoErrorBlockUnavailable});
        }
        // Each block goes out as its lock byte and then its data, so 2 blocks of 4 bytes answer 2
        // + 2*(1+4) = 12 bytes.
        Bytes data{static_cast<std::uint8_t>(count), tag->blockSize};
        for (int block = first; block < first + count; ++block) {
            data.push_back(tag->locked[block]);
            const auto start = tag->blocks.begin() + block * tag->blockSize;
            data.insert(data.end(), start, start + tag->blockSize);
        }
        // 0x90 checks and reads the same way but answers OK without the data.
        return FieldReply(kStatusOk, subCommand == 0x10 ? std::move(data) : Bytes{});
    }
    // Table answers are counting bytes 0xA0, 0xA1, ... of the listed length.
    for (const CustomAnswer& answer : kCustomAnswers) {
        if (answer.manufacturer == manufacturer && answer.subCommand == subCommand) {
            Bytes data(answer.length);
            for (std::size_t i = 0; i < data.size(); ++i) {
                data[i] = static_cast<std::uint8_t>(0xA0 + i);
            }
            // This pair answers with a first byte of zero instead of 0xA0.
            if (manufacturer == 0x04 && subCommand == 0xB8) {
                data[0] = 0;
            }
            return FieldReply(kStatusOk, std::move(data));
        }
    }
    return FieldReply(kStatusOk);
}

// The first byte picks a sub-command that fixes the whole request length; only 0x2B does anything
// beyond that length check.
Reply TransponderField::IsoCommandB2(const Command& command) {
    const auto request = command.data;
    if (request.empty()) {
        return FieldReply(kStatusWrongLength);
    }
    std::size_t expected = 0;
    switch (request[0]) {
        case 0x2B:
            expected = 1;
            break;
        case 0x30:
            expected = 9;
            break;
        case 0xB0:
            // 0xB0 and 0xB1 each have two lengths chosen from the second byte, bit 3 for 0xB0 and
            // low three bits equal to 1 for 0xB1; a one-byte request takes the short length and
            // then fails the length check.
            expected = request.size() > 1 && (request[1] & 0x08) != 0 ? 10 : 5;
            break;
        case 0xB1:
            expected = request.size() > 1 && (request[1] & 0x07) == 1 ? 20 : 12;
            break;
        case 0xB2:
            expected = 3;
            break;
        default:
            return FieldReply(kStatusUnknownCommand);
    }
    if (request.size() != expected) {
        return FieldReply(kStatusWrongLength);
    }
    // Every sub-command but 0x2B is accepted with an empty OK.
    if (request[0] != 0x2B) {
        return FieldReply(kStatusOk);
    }
    // Answers the card info of the first selected ISO 14443-A tag in tags_.
    for (const SimTag& tag : tags_) {
        if (tag.selected && tag.kind == SimTag::Kind::kIso14443A) {
            return FieldReply(kStatusOk, Bytes(tag.cardInfo.begin(), tag.cardInfo.end()));
        }
    }
    return FieldReply(kStatusNoTransponder);
}

// Serves only manufacturer 0x04, given as the second byte; each known sub-command has a fixed
// total request length, and all but 0x3A answer answerLength counting bytes from 0x30, so the
// table's answer length of 0x3A goes unused.
Reply TransponderField::CustomCommandB5(const Command& command) {
    const auto request = command.data;
    if (request.size() < 2 || request[1] != 0x04) {
        return FieldReply(request.size() < 2 ? kStatusWrongLength : kStatusUnknownCommand);
    }
    struct Layout {
        std::uint8_t subCommand;
        std::size_t requestLength;  // with the sub-command and the manufacturer code
        std::size_t answerLength;
    };
    static constexpr Layout kLayouts[] = {{0x1B, 6, 2}, {0x39, 3, 3},  {0x3A, 4, 0}, {0x3C, 2, 32},
                                          {0x3E, 3, 1}, {0x4B, 22, 1}, {0x60, 2, 8}, {0xA5, 6, 0}};
    // Matches on subCommand through the projection; the result is the array's end when the
    // sub-command is absent.
    const auto* layout = std::ranges::find(kLayouts, request[0], &Layout::subCommand);
    if (layout == std::end(kLayouts)) {
        return FieldReply(kStatusUnknownCommand);
    }
    if (request.size() != layout->requestLength) {
        return FieldReply(kStatusWrongLength);
    }
    if (request[0] != 0x3A) {
        Bytes data(layout->answerLength);
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<std::uint8_t>(0x30 + i);
        }
        return FieldReply(kStatusOk, std::move(data));
    }
    // 0x3A: blocks of the selected card, from the first block asked for.
    const int first = request[2];
    const int count = request[3];
    for (const SimTag& tag : tags_) {
        if (tag.selected && tag.kind == SimTag::Kind::kIso14443A) {
            if (first + count > tag.blockCount()) {
                return FieldReply(kStatusIsoError, {kIsoErrorBlockUnavailable});
            }
            // Answer is the count, the block size and the blocks back to back without lock bytes:
            // 2 blocks of 16 bytes give 34 bytes.
            Bytes data{static_cast<std::uint8_t>(count), tag.blockSize};
            const auto start = tag.blocks.begin() + first * tag.blockSize;
            data.insert(data.end(), start, start + count * tag.blockSize);
            return FieldReply(kStatusOk, std::move(data));
        }
    }
    // Reached when no selected ISO 14443-A tag is in the field.
    return FieldReply(kStatusNoTransponder);
}

}  // namespace sim
