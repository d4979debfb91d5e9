#include "sim/epc_commands.h"

#include <algorithm>
#include <span>

namespace sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kShortUid = 8;
constexpr std::uint8_t kAddressModeMask = 0x07;
// Lengths of the 42-byte EPC memory record that 0x31 reads, and of its short form.
constexpr std::size_t kEpcRecordShort = 26;
constexpr std::size_t kEpcRecordLong = 42;

bool Bit(std::uint8_t value, int bit) {
    return (value & (1u << bit)) != 0;
}

// Reads a request front to back; a read past its end marks the request short.
class RequestReader {
public:
    RequestReader(std::span<const std::uint8_t> request, std::size_t at)
        : request_(request), at_(at) {}

    std::span<const std::uint8_t> Take(std::size_t count) {
        if (short_ || count > request_.size() - at_) {
            short_ = true;
            return {};
        }
        const auto taken = request_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    std::uint8_t Byte() {
        const auto taken = Take(1);
        return taken.empty() ? 0 : taken[0];
    }
    // 16 bits, most significant byte first.
    int Word() {
        const auto taken = Take(2);
        return taken.size() < 2 ? 0 : (taken[0] << 8) | taken[1];
    }
    bool failed() const { return short_; }
    // Read to its last byte, and not beyond.
    bool Complete() const { return !short_ && at_ == request_.size(); }

private:
    std::span<const std::uint8_t> request_;
    std::size_t at_;
    bool short_ = false;
};

struct Target {
    SimTag* tag = nullptr;
    bool layoutOk = true;
};

bool IsGen2(const SimTag& tag) {
    return tag.kind == SimTag::Kind::kEpcGen2;
}

bool Named(const SimTag& tag, std::span<const std::uint8_t> uid) {
    const Bytes epc = tag.gen2.Epc();
    return std::ranges::equal(epc, uid) ||
           (tag.gen2.reportTid && std::ranges::equal(tag.gen2.Tid(), uid));
}

// The tag that the address mode names; in mode 1 the UID (with its length byte when mode bit 4
// asks for one) is read from `in`.
Target Address(std::vector<SimTag>& tags, std::uint8_t mode, RequestReader& in) {
    Target target;
    switch (mode & kAddressModeMask) {
        case 0:
            for (SimTag& tag : tags) {
                if (IsGen2(tag) && !tag.quiet) {
                    target.tag = &tag;
                    break;
                }
            }
            return target;
        case 1: {
            const std::size_t length = Bit(mode, 4) ? in.Byte() : kShortUid;
            const auto uid = in.Take(length);
            target.layoutOk = !in.failed();
            for (SimTag& tag : tags) {
                if (target.tag == nullptr && IsGen2(tag) && Named(tag, uid)) {
                    target.tag = &tag;
                }
            }
            return target;
        }
        case 2:
            for (SimTag& tag : tags) {
                if (target.tag == nullptr && IsGen2(tag) && tag.selected) {
                    target.tag = &tag;
                }
            }
            return target;
        default:
            target.layoutOk = false;
            return target;
    }
}

// The bank part, present with mode bit 5: the bank byte, and with its bit 7 the access data.
// Returns the bank (bits 0-1 of the byte), or `otherwise` without the part.
std::uint8_t ReadBank(std::uint8_t mode, RequestReader& in, std::uint8_t otherwise) {
    if (!Bit(mode, 5)) {
        return otherwise;
    }
    const std::uint8_t bankByte = in.Byte();
    if (Bit(bankByte, 7)) {
        in.Take(in.Byte());
    }
    return bankByte & 0x03;
}

// Answer data that the simulated tags make up for values they do not keep.
Bytes Pattern(std::size_t count, std::uint8_t first) {
    Bytes data(count);
    for (std::size_t i = 0; i < count; ++i) {
        data[i] = static_cast<std::uint8_t>(first + i);
    }
    return data;
}

Reply TagError(std::uint8_t bank, std::vector<std::uint8_t> more = {}) {
    Bytes data{bank == EpcGen2Memory::kTidBank ? kGen2ErrorMemoryLocked : kGen2ErrorMemoryOverrun};
    data.insert(data.end(), more.begin(), more.end());
    return FieldReply(kStatusIsoError, std::move(data));
}

// 0x24: blocks of `size` bytes from block `first` (bank 3 without the bank part).
Reply WriteBlocks(SimTag* tag, std::uint8_t mode, RequestReader& in) {
    const std::uint8_t bank = ReadBank(mode, in, EpcGen2Memory::kUserBank);
    const int first = Bit(mode, 5) ? in.Word() : in.Byte();
    const std::size_t count = in.Byte();
    const std::size_t size = in.Byte();
    const auto data = in.Take(count * size);
    if (!in.Complete()) {
        return FieldReply(kStatusWrongLength);
    }
    if (tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    const Bytes block = Bit(mode, 5) ? Bytes{static_cast<std::uint8_t>(first >> 8),
                                             static_cast<std::uint8_t>(first)}
                                     : Bytes{static_cast<std::uint8_t>(first)};
    if (size == 0 || size % 2 != 0 ||
        !tag->gen2.Write(bank, static_cast<std::size_t>(first) * size, data)) {
        return TagError(bank, block);
    }
    return FieldReply(kStatusOk);
}

// 0x25 (write) and 0x26 (read): n 16-bit words from a word address; only with the bank part.
Reply Words(SimTag* tag, std::uint8_t command, std::uint8_t mode, RequestReader& in) {
    if (!Bit(mode, 5)) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t bank = ReadBank(mode, in, EpcGen2Memory::kUserBank);
    const std::size_t offset = 2 * static_cast<std::size_t>(in.Word());
    const std::size_t bytes = 2 * static_cast<std::size_t>(in.Byte());
    const auto data = command == 0x25 ? in.Take(bytes) : std::span<const std::uint8_t>{};
    if (!in.Complete()) {
        return FieldReply(kStatusWrongLength);
    }
    if (tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    if (command == 0x25) {
        return tag->gen2.Write(bank, offset, data) ? FieldReply(kStatusOk) : TagError(bank);
    }
    std::optional<Bytes> read = tag->gen2.Read(bank, offset, bytes);
    return read ? FieldReply(kStatusOk, std::move(*read)) : TagError(bank);
}

// 0x31 (after the bank part: a byte, a zero byte, kind, flags, area, 16-bit word address, word
// count, a byte): kinds 0 and 1 with flag bit 7 the EPC memory record, short or long; kind 1
// without it the words of bank 1 to 3 (area 0 to 2). The data go out behind their length.
Reply ReadRecord(SimTag* tag, std::uint8_t mode, RequestReader& in) {
    ReadBank(mode, in, 0);
    in.Byte();
    const bool zeroByteOk = in.Byte() == 0;
    const std::uint8_t kind = in.Byte();
    const bool epcRecord = Bit(in.Byte(), 7);
    const std::uint8_t area = in.Byte();
    const std::size_t offset = 2 * static_cast<std::size_t>(in.Word());
    const std::size_t words = in.Byte();
    in.Byte();
    if (!in.Complete() || !zeroByteOk) {
        return FieldReply(kStatusWrongLength);
    }
    if (tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    Bytes data;
    if (kind <= 1 && epcRecord) {
        data = Pattern(kind == 0 ? kEpcRecordShort : kEpcRecordLong, 0x40);
    } else if (kind == 1) {
        const auto bank = static_cast<std::uint8_t>(area + 1);
        std::optional<Bytes> read =
            area <= 2 ? tag->gen2.Read(bank, offset, 2 * words) : std::nullopt;
        if (!read) {
            return TagError(bank);
        }
        data = std::move(*read);
    } else {
        return FieldReply(kStatusOk);
    }
    data.insert(data.begin(), static_cast<std::uint8_t>(data.size()));
    return FieldReply(kStatusOk, std::move(data));
}

}  // namespace

Reply EpcCommand(std::vector<SimTag>& tags, const Command& command) {
    const std::span<const std::uint8_t> request = command.data;
    if (request.size() < 2) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t code = request[0];
    const std::uint8_t mode = request[1];
    static constexpr std::uint8_t kCommands[] = {0x18, 0x22, 0x24, 0x25, 0x26, 0x30, 0x31};
    if (std::ranges::find(kCommands, code) == std::end(kCommands)) {
        return FieldReply(kStatusUnknownCommand);
    }
    RequestReader in(request, 2);
    const Target target = Address(tags, mode, in);
    if (!target.layoutOk) {
        return FieldReply(kStatusWrongLength);
    }
    switch (code) {
        case 0x24:
            return WriteBlocks(target.tag, mode, in);
        case 0x25:
        case 0x26:
            return Words(target.tag, code, mode, in);
        case 0x31:
            return ReadRecord(target.tag, mode, in);
        case 0x18:
            in.Take(in.Byte());
            if (Bit(mode, 3)) {
                in.Byte();
            }
            break;
        case 0x22: {
            const std::uint8_t type = in.Byte();
            const std::size_t length = in.Byte();
            if (type == 0x84) {
                in.Take(length);
                in.Take(in.Byte());
            } else if (type == 0x89) {
                in.Take(length + 1);
            }
            break;
        }
        default:  // 0x30
            ReadBank(mode, in, 0);
            in.Take(4);
            break;
    }
    if (!in.Complete()) {
        return FieldReply(kStatusWrongLength);
    }
    return FieldReply(target.tag != nullptr ? kStatusOk : kStatusNoTransponder);
}

namespace {

// How a 0xB4 request goes on after its addressing, and what it answers.
struct CustomLayout {
    std::uint8_t manufacturer;
    std::uint8_t command;
    bool bankPart;           // the bank part follows the addressing (with mode bit 5)
    std::size_t fieldBytes;  // then this many bytes
    std::size_t answerBytes;
};

// The requests of fixed layout; 0x04 0x00, 0x04 0x04, 0x16 0x00 to 0x02 and 0x36 0xAF are
// written out below.
constexpr CustomLayout kCustomLayouts[] = {
    {0x04, 0x01, true, 1, 0},  {0x04, 0x03, true, 1, 0},  {0x04, 0x05, true, 0, 0},
    {0x04, 0x06, true, 2, 2},  {0x04, 0x07, true, 0, 0},  {0x04, 0x08, true, 0, 0},
    {0x04, 0x12, true, 17, 0}, {0x16, 0x04, false, 0, 0}, {0x16, 0xD1, false, 4, 0},
    {0x36, 0xA0, true, 5, 0},  {0x36, 0xA1, true, 3, 0},  {0x36, 0xA2, true, 5, 0},
    {0x36, 0xA3, true, 0, 16}, {0x36, 0xA4, true, 2, 0},  {0x36, 0xA5, true, 7, 0},
    {0x36, 0xA6, true, 0, 0},  {0x36, 0xA7, true, 4, 0},  {0x36, 0xA8, true, 0, 20},
    {0x36, 0xA9, true, 0, 9},  {0x36, 0xAA, true, 1, 2},  {0x36, 0xAB, true, 8, 0},
    {0x36, 0xAC, true, 4, 0},  {0x36, 0xAD, true, 1, 2},  {0x36, 0xAE, true, 5, 0},
};

bool WrittenOut(std::uint8_t manufacturer, std::uint8_t command) {
    return (manufacturer == 0x04 && (command == 0x00 || command == 0x04)) ||
           (manufacturer == 0x16 && command <= 0x02) || (manufacturer == 0x36 && command == 0xAF);
}

// The maker's UID of manufacturer 0x16's chips: the TID's first bytes, as many as its first
// byte says (0xE2 12, 0xE3 10, others 8).
Bytes MakerUid(const SimTag& tag) {
    const Bytes& tid = tag.gen2.Tid();
    const std::size_t length = tid.empty() ? 8 : tid[0] == 0xE2 ? 12 : tid[0] == 0xE3 ? 10 : 8;
    Bytes uid(tid.begin(), tid.begin() + static_cast<std::ptrdiff_t>(std::min(length, tid.size())));
    uid.resize(length, 0);
    return uid;
}

// The fields of the written-out requests; returns the answer for the tag `tag`.
Bytes WrittenOutRequest(std::uint8_t manufacturer, std::uint8_t command, std::uint8_t mode,
                        RequestReader& in, const SimTag* tag) {
    if (manufacturer == 0x04) {
        if (command == 0x00) {
            ReadBank(mode, in, 0);
            in.Take(Bit(mode, 5) ? 3 : 2);
        }
        return {};
    }
    if (manufacturer == 0x36) {
        // A byte whose top three bits are 5 writes its low four bits' count of bytes; any
        // other reads that many.
        ReadBank(mode, in, 0);
        const std::uint8_t kindByte = in.Byte();
        const std::size_t count = kindByte & 0x0F;
        if ((kindByte >> 5) == 5) {
            in.Take(count);
            return {};
        }
        return Pattern(count, 0x70);
    }
    switch (command) {
        case 0x00:
            return tag != nullptr ? MakerUid(*tag) : Bytes{};
        case 0x01: {
            const bool withUid = Bit(in.Byte(), 1);
            Bytes answer = withUid && tag != nullptr ? MakerUid(*tag) : Bytes{};
            const Bytes values = Pattern(8, 0x60);
            answer.insert(answer.end(), values.begin(), values.end());
            return answer;
        }
        default: {  // 0x02: n data bytes (8 for 0), answered by as many bytes as its second byte
            const std::size_t count = in.Byte();
            const std::size_t answered = in.Byte();
            in.Take(2);
            in.Take(count == 0 ? 8 : count);
            return Pattern(answered, 0x50);
        }
    }
}

}  // namespace

Reply CustomUhfCommand(std::vector<SimTag>& tags, const Command& command) {
    const std::span<const std::uint8_t> request = command.data;
    if (request.size() < 3) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t code = request[0];
    const std::uint8_t manufacturer = request[1];
    const std::uint8_t mode = request[2];
    const CustomLayout* layout = std::ranges::find_if(kCustomLayouts, [&](const CustomLayout& l) {
        return l.manufacturer == manufacturer && l.command == code;
    });
    if (layout == std::end(kCustomLayouts)) {
        layout = nullptr;
        if (!WrittenOut(manufacturer, code)) {
            return FieldReply(kStatusUnknownCommand);
        }
    }
    RequestReader in(request, 3);
    // 0x04 0x04 never names a tag: it goes to the field as in mode 0.
    const bool addressing = !(manufacturer == 0x04 && code == 0x04);
    const Target target = Address(tags, addressing ? mode : 0, in);
    if (!target.layoutOk) {
        return FieldReply(kStatusWrongLength);
    }
    const SimTag* tag = target.tag;
    Bytes answer;
    if (layout != nullptr) {
        if (layout->bankPart) {
            ReadBank(mode, in, 0);
        }
        in.Take(layout->fieldBytes);
        answer = Pattern(layout->answerBytes, 0x80);
    } else {
        answer = WrittenOutRequest(manufacturer, code, mode, in, tag);
    }
    if (!in.Complete()) {
        return FieldReply(kStatusWrongLength);
    }
    if (tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    return FieldReply(kStatusOk, std::move(answer));
}

}  // namespace sim
