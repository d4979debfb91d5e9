/*
 * Builds simulated tags from --tag text and answers the reader commands that reach them. Register
 * binds each command code to a lambda on the field; the ISO 0xB0 handler checks the request
 * layout, Address resolves which tag an address mode names, and subcommand helpers read or change
 * that tag's flags, blocks and configuration words. The quiet and selected flags of each SimTag
 * and the pending inventory records are the state carried between commands, so an inventory clears
 * every selection and a select leaves exactly one tag selected.
 */
#include "sim/transponder_field.h"

#include <algorithm>

#include "platform/ascii.h"
#include "sim/card_commands.h"
#include "sim/epc_commands.h"
#include "sim/simulated_reader.h"

namespace sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kUidBytes = 8;

bool Bit(std::uint8_t value, int bit) {
    return (value & (1u << bit)) != 0;
}

// Two hex digits per byte, high digit first: "0A1b" gives {0x0A, 0x1B}; an odd length or any
// non-hex digit gives nullopt.
std::optional<Bytes> HexBytes(const std::string& text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = platform::HexDigitValue(text[i]);
        const int low = platform::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

}  // namespace

// A Gen 2 tag has no uid, so its identifier comes from its memory banks; a 7-byte 14443-A UID
// becomes 8 bytes with the leading 0.
std::vector<std::uint8_t> SimTag::SerialNumber() const {
    if (kind == Kind::kEpcGen2) {
        return gen2.Identifier();
    }
    if (kind == Kind::kIso14443A) {
        Bytes serial{0x00};
        serial.insert(serial.end(), uid.begin(), uid.end());
        return serial;
    }
    return uid;
}

// Layout: a flags byte when flagged, a type byte with kind-specific fields, the uid, then when
// flagged one RSSI entry. An unflagged ISO 15693 record is 0x03, the DSFID and the 8 UID bytes, 10
// bytes in all.
std::vector<std::uint8_t> SimTag::InventoryRecord(bool flagged) const {
    Bytes record;
    if (flagged) {
        record.push_back(0x11);  // identifier and RSSI list
    }
    switch (kind) {
        case Kind::kIso15693:
            record.push_back(0x03);
            record.push_back(dsfid);
            if (flagged) {
                record.push_back(static_cast<std::uint8_t>(uid.size()));
            }
            break;
        case Kind::kIso14443A:
            record.insert(record.end(), {0x04, 0x00, 0x08});
            break;
        case Kind::kEpc:
            record.push_back(0x06);
            if (flagged) {
                record.insert(record.end(), {0x00, 0x99});
            }
            break;
        case Kind::kEpcGen2: {
            record.push_back(0x84);
            const Bytes identifier = gen2.IdentifierRecord();
            record.insert(record.end(), identifier.begin(), identifier.end());
            break;
        }
    }
    // A Gen 2 tag's uid is empty, so nothing is added here; its identifier record went in above.
    record.insert(record.end(), uid.begin(), uid.end());
    if (flagged) {
        // One RSSI entry: antenna 1, information 0x10, the RSSI and its 16-bit value.
        record.insert(record.end(), {0x01, 0x01, 0x10, rssi, 0x01, 0x02, 0x00, 0x00});
    }
    return record;
}

// Tags of other kinds keep blockSize 4 but get no blocks, so blockCount() is 0 and every block
// command on them answers block unavailable.
SimTag MakeTag(SimTag::Kind kind, std::vector<std::uint8_t> uid) {
    SimTag tag;
    tag.kind = kind;
    tag.uid = std::move(uid);
    int blocks = 0;
    if (kind == SimTag::Kind::kIso15693) {
        tag.blockSize = 4;
        blocks = 28;
    } else if (kind == SimTag::Kind::kIso14443A) {
        tag.blockSize = 16;
        blocks = 64;
    }
    // An ISO 15693 tag gets 28 × 4 = 112 zero bytes, a 14443-A tag 64 × 16 = 1024; locked holds
    // one 0 per block, so every block starts unlocked.
    tag.blocks.assign(static_cast<std::size_t>(blocks) * tag.blockSize, 0);
    tag.locked.assign(static_cast<std::size_t>(blocks), 0);
    return tag;
}

SimTag MakeEpcGen2Tag(std::span<const std::uint8_t> epc, std::span<const std::uint8_t> tid,
                      bool reportTid) {
    SimTag tag;
    tag.kind = SimTag::Kind::kEpcGen2;
    tag.gen2 = EpcGen2Memory::Make(epc, tid);
    tag.gen2.reportTid = reportTid;
    return tag;
}

// "<EPC hex>[:<TID hex>]", each of whole 16-bit words.
static std::optional<SimTag> ParseEpcGen2Tag(const std::string& text) {
    // With no ':' substr takes the whole text as the EPC, and the TID is derived by DefaultTid and
    // left out of inventories; a given TID is checked the same way and reported.
    const std::size_t colon = text.find(':');
    const std::optional<Bytes> epc = HexBytes(text.substr(0, colon));
    if (!epc || !EpcGen2Memory::ValidWords(*epc, EpcGen2Memory::kMaxEpcBytes)) {
        return std::nullopt;
    }
    if (colon == std::string::npos) {
        return MakeEpcGen2Tag(*epc, EpcGen2Memory::DefaultTid(*epc), false);
    }
    const std::optional<Bytes> tid = HexBytes(text.substr(colon + 1));
    if (!tid || !EpcGen2Memory::ValidWords(*tid, EpcGen2Memory::kMaxTidBytes)) {
        return std::nullopt;
    }
    return MakeEpcGen2Tag(*epc, *tid, true);
}

// Only the first ':' splits kind from value, so an epcgen2 text keeps its own ':' for the TID.
// Each other kind needs its exact byte count, so iso15693 takes exactly 16 hex digits; a card tag
// is a 14443-A tag that also carries the sample smart card.
std::optional<SimTag> ParseTag(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string kind = text.substr(0, colon);
    if (kind == "epcgen2") {
        return ParseEpcGen2Tag(text.substr(colon + 1));
    }
    const std::optional<Bytes> uid = HexBytes(text.substr(colon + 1));
    if (!uid) {
        return std::nullopt;
    }
    if (kind == "iso15693" && uid->size() == 8) {
        return MakeTag(SimTag::Kind::kIso15693, *uid);
    }
    if (kind == "iso14443a" && uid->size() == 7) {
        return MakeTag(SimTag::Kind::kIso14443A, *uid);
    }
    if (kind == "card" && uid->size() == 7) {
        SimTag tag = MakeTag(SimTag::Kind::kIso14443A, *uid);
        tag.card = SmartCard::Sample();
        return tag;
    }
    if (kind == "epc" && uid->size() == 12) {
        return MakeTag(SimTag::Kind::kEpc, *uid);
    }
    return std::nullopt;
}

// Compares with SerialNumber(), so a 14443-A tag is found by 0x00 followed by its 7 UID bytes; the
// first match in tag order wins.
const SimTag* TransponderField::FindTag(const std::vector<std::uint8_t>& serialNumber) const {
    for (const SimTag& tag : tags_) {
        if (tag.SerialNumber() == serialNumber) {
            return &tag;
        }
    }
    return nullptr;
}

void TransponderField::Register(SimulatedReader& reader) {
    // ok answers every request; fixed(n) answers by data length alone; the [this] handlers act on
    // the field's tags.
    const auto ok = [](const Command&) { return FieldReply(kStatusOk); };
    const auto fixed = [](std::size_t length) {
        return [length](const Command& c) {
            return FieldReply(c.data.size() == length ? kStatusOk : kStatusWrongLength);
        };
    };
    reader.SetHandler(0x18, [](const Command& c) {
        // Mode 0: 12 or 8 serial-number bytes by the first one's top bits; mode 1: 19; then 3.
        if (c.data.empty()) {
            return FieldReply(kStatusWrongLength);
        }
        // Mode 0 followed by a byte whose top two bits are clear needs 1 + 12 + 3 = 16 data bytes;
        // mode 1 needs 1 + 19 + 3 = 23; mode 0 alone or any other mode is a wrong length.
        std::size_t serial = c.data[0] == 1 ? 19 : 0;
        if (c.data[0] == 0 && c.data.size() > 1) {
            serial = (c.data[1] & 0xC0) == 0 ? 12 : 8;
        }
        return FieldReply(serial != 0 && c.data.size() == 1 + serial + 3 ? kStatusOk
                                                                         : kStatusWrongLength);
    });
    reader.SetHandler(0x1A, [this](const Command& c) {
        for (SimTag& tag : tags_) {
            // Only a selected tag becomes quiet; a tag already quiet stays quiet.
            tag.quiet = tag.quiet || tag.selected;
        }
        return FieldReply(c.data.empty() ? kStatusOk : kStatusWrongLength);
    });
    reader.SetHandler(0x1B, [this](const Command& c) {
        for (SimTag& tag : tags_) {
            // Wakes every tag without touching selection.
            tag.quiet = false;
        }
        return FieldReply(c.data.empty() ? kStatusOk : kStatusWrongLength);
    });
    reader.SetHandler(0x1C, fixed(0));
    reader.SetHandler(0x21, [this](const Command& c) { return ReadBuffer(c); });
    reader.SetHandler(0x22, [this](const Command& c) { return ReadBuffer(c); });
    reader.SetHandler(0x31, [this](const Command& c) {
        return c.data.empty() ? BufferInfo() : FieldReply(kStatusWrongLength);
    });
    reader.SetHandler(0x32, [this](const Command& c) { return ClearBuffer(c); });
    reader.SetHandler(0x33, [this](const Command& c) { return ClearBuffer(c); });
    reader.SetHandler(0x34, ok);
    reader.SetHandler(0x35, [this](const Command& c) { return SoftwareTrigger(c); });
    reader.SetHandler(0x68, [this](const Command& c) { return ChannelAnalysis(c); });
    reader.SetHandler(0x69, [this](const Command& c) {
        return c.data.empty() ? RfReset() : FieldReply(kStatusWrongLength);
    });
    reader.SetHandler(0x72, [this](const Command& c) { return SetOutputRecords(c); });
    reader.SetHandler(0xB0, [this](const Command& c) { return IsoCommand(c); });
    reader.SetHandler(0xB1, [this](const Command& c) { return CustomCommand(c); });
    reader.SetHandler(0xB2, [this](const Command& c) { return IsoCommandB2(c); });
    reader.SetHandler(0xB3, [this](const Command& c) { return EpcCommand(tags_, c); });
    reader.SetHandler(0xB4, [this](const Command& c) { return CustomUhfCommand(tags_, c); });
    reader.SetHandler(0xB5, [this](const Command& c) { return CustomCommandB5(c); });
    RegisterCardCommands(reader, *this);
}

// Clears selection and quiet on every tag but keeps their memory and any pending inventory
// records.
Reply TransponderField::RfReset() {
    for (SimTag& tag : tags_) {
        tag.selected = false;
        tag.quiet = false;
    }
    return FieldReply(kStatusOk);
}

// layoutOk is false when the request is too short for its address or names an unknown mode; tag
// stays null when the layout is fine but no tag matches.
struct TransponderField::Addressed {
    SimTag* tag = nullptr;
    std::size_t next = 0;  // where the request goes on after the address
    bool layoutOk = true;
};

// Mode bits 0 to 2 choose the addressing: 0 the first tag that is not quiet, 1 the tag whose
// serial number starts at uidAt, 2 the selected tag. With withLength and mode bit 4, a length byte
// comes before the serial number. Example: mode 0x01, uidAt 2 and a 10-byte request read bytes 2
// to 9 and leave next at 10.
TransponderField::Addressed TransponderField::Address(std::span<const std::uint8_t> request,
                                                      std::size_t uidAt, bool withLength) {
    Addressed addressed{nullptr, uidAt, true};
    const std::uint8_t mode = request[1];
    switch (mode & 0x07) {
        case 0:
            for (SimTag& tag : tags_) {
                if (!tag.quiet) {
                    addressed.tag = &tag;
                    break;
                }
            }
            break;
        case 1: {
            std::size_t length = kUidBytes;
            if (withLength && Bit(mode, 4)) {
                if (request.size() <= uidAt) {
                    addressed.layoutOk = false;
                    return addressed;
                }
                length = request[uidAt];
                ++addressed.next;
            }
            if (request.size() < addressed.next + length) {
                addressed.layoutOk = false;
                return addressed;
            }
            const Bytes serial(
                request.begin() + static_cast<std::ptrdiff_t>(addressed.next),
                request.begin() + static_cast<std::ptrdiff_t>(addressed.next + length));
            addressed.next += length;
            // No break, so when several tags share a serial number the last one is addressed.
            for (SimTag& tag : tags_) {
                if (tag.SerialNumber() == serial) {
                    addressed.tag = &tag;
                }
            }
            break;
        }
        case 2:
            for (SimTag& tag : tags_) {
                if (tag.selected) {
                    addressed.tag = &tag;
                }
            }
            break;
        default:
            addressed.layoutOk = false;
    }
    return addressed;
}

// Subcommands with their own layouts go to helpers first; the rest are an address plus a fixed
// argument, all checked before any tag is touched. Example: 0x27 in mode 1 needs 2 + 8 + 1 = 11
// bytes; a 10-byte one answers wrong length.
Reply TransponderField::IsoCommand(const Command& command) {
    const std::span<const std::uint8_t> request = command.data;
    if (request.size() < 2) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t subCommand = request[0];
    switch (subCommand) {
        case 0x01:
            return Inventory(request);
        case 0x22:
        case 0x23:
        case 0x24:
        case 0x2C:
            return Blocks(request);
        case 0x25:
            return Select(request);
        case 0x2B:
            return SystemInformation(request);
        case 0xC0:
            return FieldReply(request.size() == 2 ? kStatusOk : kStatusWrongLength);
        default:
            break;
    }
    // Commands of an address and at most one byte more.
    if (subCommand == 0x02 && (request[1] & 0x07) != 1) {
        return FieldReply(kStatusWrongLength);
    }
    const Addressed addressed = Address(request, 2, false);
    if (!addressed.layoutOk) {
        return FieldReply(kStatusWrongLength);
    }
    const std::size_t rest = request.size() - addressed.next;
    // 0x27 carries the new AFI, 0x29 the new DSFID and 0xA0 a word index; 0xA1 carries an index
    // and four word bytes; 0x02, 0x26, 0x28 and 0x2A carry nothing.
    const bool carriesByte = subCommand == 0x27 || subCommand == 0x29 || subCommand == 0xA0;
    const std::size_t expected = subCommand == 0xA1 ? 5 : carriesByte ? 1 : 0;
    const bool known = subCommand == 0x02 || subCommand == 0x26 || subCommand == 0x28 ||
                       subCommand == 0x2A || carriesByte || subCommand == 0xA1;
    if (!known) {
        return FieldReply(kStatusUnknownCommand);
    }
    // 0xA1 is accepted only when addressed by serial number (mode 1).
    if (rest != expected || (subCommand == 0xA1 && (request[1] & 0x07) != 1)) {
        return FieldReply(kStatusWrongLength);
    }
    SimTag* tag = addressed.tag;
    // Layout is checked before the tag, so a malformed request answers wrong length even with an
    // empty field.
    if (tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    const std::uint8_t* tail = request.data() + addressed.next;
    switch (subCommand) {
        case 0x02:
            tag->quiet = true;
            tag->selected = false;
            return FieldReply(kStatusOk);
        case 0x26:
            tag->quiet = false;
            tag->selected = false;
            return FieldReply(kStatusOk);
        case 0x27:
            tag->afi = tail[0];
            return FieldReply(kStatusOk);
        case 0x29:
            tag->dsfid = tail[0];
            return FieldReply(kStatusOk);
        case 0xA0:
            // configWords holds four words, so an index of 4 or more gets the ISO error.
            if (tail[0] >= tag->configWords.size()) {
                return FieldReply(kStatusIsoError, {kIsoErrorBlockUnavailable});
            }
            return FieldReply(kStatusOk, Bytes(tag->configWords[tail[0]].begin(),
                                               tag->configWords[tail[0]].end()));
        case 0xA1:
            if (tail[0] >= tag->configWords.size()) {
                return FieldReply(kStatusIsoError, {kIsoErrorBlockUnavailable});
            }
            std::copy_n(tail + 1, 4, tag->configWords[tail[0]].begin());
            return FieldReply(kStatusOk);
        default:
            return FieldReply(kStatusOk);  // the locks of AFI and DSFID
    }
}

// The length is 2 plus one byte for mode bit 6 and one for bit 4; bit 3 adds a count byte and, for
// a count of 1 or 2, that many more. Example: mode 0x18 with count 2 needs 2 + 1 + 1 + 2 = 6
// bytes.
Reply TransponderField::Inventory(std::span<const std::uint8_t> request) {
    const std::uint8_t mode = request[1];
    std::size_t expected = 2 + (Bit(mode, 6) ? 1 : 0) + (Bit(mode, 4) ? 1 : 0);
    if (Bit(mode, 3)) {
        if (request.size() <= expected) {
            return FieldReply(kStatusWrongLength);
        }
        const std::uint8_t count = request[expected];
        expected += 1 + (count == 1 || count == 2 ? count : 0);
    }
    if (request.size() != expected) {
        return FieldReply(kStatusWrongLength);
    }
    const bool flagged = Bit(mode, 4);
    // A request while records are pending collects the rest of the last inventory.
    if (pendingRecords_.empty() || pendingFlagged_ != flagged) {
        pendingRecords_.clear();
        pendingFlagged_ = flagged;
        for (SimTag& tag : tags_) {
            // Every scan deselects each tag, whether or not it answers.
            tag.selected = false;
            if (!tag.quiet) {
                pendingRecords_.push_back(tag.InventoryRecord(flagged));
            }
        }
        if (pendingRecords_.empty()) {
            return FieldReply(kStatusNoTransponder);
        }
    }
    // With recordsPerAnswer_ 2 and five records, three requests get 2, 2 and 1 records, the first
    // two with status 0x94.
    const std::size_t count =
        std::min(pendingRecords_.size(), static_cast<std::size_t>(recordsPerAnswer_));
    Bytes data{static_cast<std::uint8_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        data.insert(data.end(), pendingRecords_[i].begin(), pendingRecords_[i].end());
    }
    pendingRecords_.erase(pendingRecords_.begin(),
                          pendingRecords_.begin() + static_cast<std::ptrdiff_t>(count));
    return FieldReply(pendingRecords_.empty() ? kStatusOk : kStatusMoreData, std::move(data));
}

// Handles 0x22 (lock blocks), 0x23 (read blocks with data), 0x24 (write blocks) and 0x2C (read
// only lock flags); only 0x23 and 0x24 may carry a UID length byte.
Reply TransponderField::Blocks(std::span<const std::uint8_t> request) {
    const std::uint8_t subCommand = request[0];
    const std::uint8_t mode = request[1];
    const Addressed addressed = Address(request, 2, subCommand == 0x23 || subCommand == 0x24);
    if (!addressed.layoutOk) {
        return FieldReply(kStatusWrongLength);
    }
    std::size_t at = addressed.next;
    // Mode bit 5 brings an extension byte and a two-byte first block, high byte first: 0x01 0x02
    // means block 258.
    const bool extended = Bit(mode, 5);
    int first = 0;
    if (extended) {
        if (request.size() < at + 1) {
            return FieldReply(kStatusWrongLength);
        }
        const std::uint8_t extension = request[at++];
        // For 0x23 and 0x24, bit 7 of the extension announces a length-prefixed field that is
        // skipped unread.
        if ((subCommand == 0x23 || subCommand == 0x24) && Bit(extension, 7)) {
            if (request.size() < at + 1 || request.size() < at + 1 + request[at]) {
                return FieldReply(kStatusWrongLength);
            }
            at += 1 + request[at];
        }
        if (request.size() < at + 2) {
            return FieldReply(kStatusWrongLength);
        }
        first = request[at] * 256 + request[at + 1];
        at += 2;
    } else {
        if (request.size() < at + 1) {
            return FieldReply(kStatusWrongLength);
        }
        first = request[at++];
    }
    if (request.size() < at + 1) {
        return FieldReply(kStatusWrongLength);
    }
    const int count = request[at++];
    SimTag* tag = addressed.tag;
    std::size_t size = tag != nullptr ? tag->blockSize : 0;
    if (subCommand == 0x24) {
        if (request.size() < at + 1) {
            return FieldReply(kStatusWrongLength);
        }
        size = request[at++];
        // The data must end exactly after count blocks of the stated size: 2 blocks of 4 bytes
        // need 8 bytes after the size byte.
        if (request.size() != at + size * static_cast<std::size_t>(count)) {
            return FieldReply(kStatusWrongLength);
        }
    } else if (request.size() != at) {
        return FieldReply(kStatusWrongLength);
    }
    if (tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    // On a 28-block tag first 27 with count 2 reaches 29 and fails; a zero count or a write size
    // unlike the tag's block size fails the same way.
    if (count == 0 || first + count > tag->blockCount() ||
        (subCommand == 0x24 && size != tag->blockSize)) {
        return FieldReply(kStatusIsoError, {kIsoErrorBlockUnavailable});
    }
    // All target blocks are checked before any write, so a write that meets a locked block changes
    // nothing and reports that block's number; locking skips the check, so relocking succeeds.
    if (subCommand == 0x22 || subCommand == 0x24) {
        for (int block = first; block < first + count; ++block) {
            if (subCommand == 0x24 && tag->locked[block] != 0) {
                const auto low = static_cast<std::uint8_t>(block & 0xFF);
                return extended ? FieldReply(kStatusBlockError,
                                             {static_cast<std::uint8_t>(block >> 8), low})
                                : FieldReply(kStatusBlockError, {low});
            }
        }
        for (int i = 0; i < count; ++i) {
            const int block = first + i;
            if (subCommand == 0x22) {
                tag->locked[block] = 1;
                continue;
            }
            // Blocks travel most significant byte first.
            const std::uint8_t* source = request.data() + at + static_cast<std::size_t>(i) * size;
            // reverse_copy stores them in the tag's own order: request bytes 11 22 33 44 land as
            // 44 33 22 11.
            std::reverse_copy(source, source + size,
                              tag->blocks.begin() + static_cast<std::ptrdiff_t>(block * size));
        }
        return FieldReply(kStatusOk);
    }
    // Read answers hold the count, for 0x23 the block size, then per block its lock flag and, for
    // 0x23, its bytes reversed back to most significant first.
    Bytes data{static_cast<std::uint8_t>(count)};
    if (subCommand == 0x23) {
        data.push_back(tag->blockSize);
    }
    for (int block = first; block < first + count; ++block) {
        data.push_back(tag->locked[block]);
        if (subCommand == 0x23) {
            const auto start = tag->blocks.begin() + block * tag->blockSize;
            data.insert(data.end(), std::make_reverse_iterator(start + tag->blockSize),
                        std::make_reverse_iterator(start));
        }
    }
    return FieldReply(kStatusOk, std::move(data));
}

// Mode bit 6 puts the UID one byte later (uidAt 3) and mode bit 4 a length byte before it; only
// mode 1 is accepted, and the request must end right after the serial number.
Reply TransponderField::Select(std::span<const std::uint8_t> request) {
    const std::uint8_t mode = request[1];
    const std::size_t uidAt = Bit(mode, 6) ? 3 : 2;
    if ((mode & 0x07) != 1 || request.size() < uidAt) {
        return FieldReply(kStatusWrongLength);
    }
    const Addressed addressed = Address(request, uidAt, true);
    if (!addressed.layoutOk || addressed.next != request.size()) {
        return FieldReply(kStatusWrongLength);
    }
    if (addressed.tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    // Deselecting all before selecting one keeps at most one tag selected for mode-2 addressing,
    // and the chosen tag is woken.
    for (SimTag& tag : tags_) {
        tag.selected = false;
    }
    addressed.tag->selected = true;
    addressed.tag->quiet = false;
    // Mode bit 5 asks for card information; tags other than 14443-A answer a single 0x00.
    if (!Bit(mode, 5)) {
        return FieldReply(kStatusOk);
    }
    if (addressed.tag->kind != SimTag::Kind::kIso14443A) {
        return FieldReply(kStatusOk, {0x00});
    }
    // Format 2: ATQA, SAK and one byte more.
    const auto& info = addressed.tag->cardInfo;
    // With the default cardInfo the answer data is 02 00 04 08 88.
    return FieldReply(kStatusOk, {0x02, info[0], info[1], info[2], info[3]});
}

// Answer: DSFID, the serial number padded or cut to 8 bytes, AFI, blockSize − 1 in five bits,
// blockCount − 1 and the IC reference; a default ISO 15693 tag reports 0x03 and 0x1B (27).
Reply TransponderField::SystemInformation(std::span<const std::uint8_t> request) {
    const Addressed addressed = Address(request, 2, false);
    if (!addressed.layoutOk || addressed.next != request.size()) {
        return FieldReply(kStatusWrongLength);
    }
    const SimTag* tag = addressed.tag;
    if (tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    Bytes data{tag->dsfid};
    // Eight serial-number bytes, whatever the tag's own length (an EPC may be shorter).
    Bytes serial = tag->SerialNumber();
    serial.resize(kUidBytes, 0);
    data.insert(data.end(), serial.begin(), serial.end());
    data.push_back(tag->afi);
    data.push_back(static_cast<std::uint8_t>((tag->blockSize - 1) & 0x1F));
    data.push_back(static_cast<std::uint8_t>(tag->blockCount() - 1));
    data.push_back(tag->icReference);
    return FieldReply(kStatusOk, std::move(data));
}

// Byte 1 counts four-byte records, at most 8: a count of 2 needs 2 + 8 = 10 bytes. Byte 0 is not
// checked, and only the records are kept.
Reply TransponderField::SetOutputRecords(const Command& command) {
    const auto data = command.data;
    if (data.size() < 2 || data[1] > 8 || data.size() != 2 + data[1] * 4u) {
        return FieldReply(kStatusWrongLength);
    }
    outputRecords_.assign(data.begin() + 2, data.end());
    return FieldReply(kStatusOk);
}

}  // namespace sim
