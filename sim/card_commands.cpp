/*
 * Decodes the reader commands 0xA3, 0xC1, 0xC2 and 0xC3 into operations on a card in the simulated
 * field. Each smart-card request is parsed with a RequestCursor into a CardStep, a closure that
 * runs against the SmartCard only later. Because of this, a layout mismatch (0x81) is reported
 * before a missing card (0x01), and both before the card is touched. ManagedCommand selects the
 * application and authenticates with a stored reader key before running the step, while
 * SessionCommand runs it against the card's current session state. BlockCommand works on the raw
 * 16-byte blocks of the tag and keeps the pending value of an increment, decrement or restore in
 * transferValue_ between requests.
 */
#include "sim/card_commands.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <span>

#include "sim/simulated_reader.h"
#include "sim/transponder_field.h"

namespace sim {

namespace {

using namespace card_error;

// Key fields always span 24 bytes on the wire, whatever the key's length; KeyOf keeps the leading
// bytes that count.
constexpr std::size_t kKeyField = 24;
// Limit for an application name and for diversification input.
constexpr std::size_t kMaxShortData = 16;
// Limit for configuration option 2, whose length byte counts itself.
constexpr std::size_t kMaxConfigurationData = 20;
// Highest capability count that 0xC2's 0x70 accepts.
constexpr std::size_t kMaxCapabilities = 6;
constexpr std::size_t kCardBlock = 16;
constexpr std::size_t kManagedHead = 6;  // card command, mode, application, reader key index

// Reads a request field by field; reading past its end marks it short.
class RequestCursor {
public:
    explicit RequestCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Past the end this returns 0 and marks the request short. Parsing carries on with zero
    // fields, and the caller sees the mismatch through Complete.
    std::uint8_t Byte() {
        if (at_ >= bytes_.size()) {
            short_ = true;
            return 0;
        }
        return bytes_[at_++];
    }
    // Nothing when fewer than `count` bytes are left (the request is refused then).
    CardBytes Take(std::size_t count) {
        // The check subtracts before comparing, so a huge count cannot overflow, because at_ never
        // exceeds the size. On a shortfall the cursor jumps to the end, so every later read is
        // short as well.
        if (bytes_.size() - at_ < count) {
            short_ = true;
            at_ = bytes_.size();
            return {};
        }
        CardBytes taken(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                        bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return taken;
    }
    // Least significant byte first; e.g. bytes 0x34 0x12 with a count of 2 give 0x1234.
    std::uint32_t LsbFirst(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        }
        return value;
    }
    // Braced lists are evaluated left to right: the bytes in their order.
    ApplicationId Application() { return {Byte(), Byte(), Byte()}; }
    std::array<std::uint8_t, 2> Access() { return {Byte(), Byte()}; }
    // Whether the request held exactly what was read.
    bool Complete() const { return !short_ && at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool short_ = false;
};

using CardStep = std::function<CardAnswer(SmartCard&)>;

// Wraps a step that only yields an error code into a CardAnswer without data.
CardStep Done(std::function<std::uint8_t(SmartCard&)> step) {
    return [step = std::move(step)](SmartCard& card) { return CardAnswer{step(card), {}}; };
}

// The step ignores the card and answers with `error`. It only runs after the layout and the card's
// presence have been checked.
CardStep Refuse(std::uint8_t error) {
    return [error](SmartCard&) { return CardAnswer{error, {}}; };
}

// e.g. a missing reader key for card command 0xC4 gives status 0x97 followed by kAuthentication,
// 0xC4 and kStepAuthenticate.
Reply Refusal(std::uint8_t error, std::uint8_t command, std::uint8_t step) {
    return FieldReply(kStatusCardError, {error, command, step});
}

// Only a kOk answer carries its data; any other error becomes a refusal naming the command and the
// step.
Reply AnswerOf(const CardAnswer& answer, std::uint8_t command, std::uint8_t step) {
    return answer.error == kOk ? FieldReply(kStatusOk, answer.data)
                               : Refusal(answer.error, command, step);
}

// A key field of 24 bytes of which the first `length` count.
CardBytes KeyOf(const CardBytes& field, std::size_t length) {
    // Only runs from a step, and steps run only after Complete has confirmed that both 24-byte
    // fields were read and the length was at most 24.
    return CardBytes(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(length));
}

// The change-key body after its first byte: key number, key length, the new key's and the old
// key's fields, key version.
CardStep ChangeKeyStep(RequestCursor& request) {
    // All fields are read before the length check, so the cursor reaches the end and the layout is
    // judged even when the length is refused.
    const std::uint8_t keyNumber = request.Byte();
    const std::size_t length = request.Byte();
    const CardBytes newKey = request.Take(kKeyField);
    const CardBytes oldKey = request.Take(kKeyField);
    const std::uint8_t version = request.Byte();
    if (length > kKeyField) {
        return Refuse(kLength);
    }
    return Done([=](SmartCard& card) {
        return card.ChangeKey(keyNumber, KeyOf(newKey, length), KeyOf(oldKey, length), version);
    });
}

// The commands that 0xC1 and 0xC3 share after their first byte, which goes to `first` (0xC1:
// the key to authenticate with; 0xC3 leaves it unused). Null when `command` is not one of them.
CardStep SharedStep(std::uint8_t command, RequestCursor& request, std::uint8_t* first) {
    using Change = SmartCard::ValueChange;
    // Each case reads its fields in wire order now and captures them by value; the card is only
    // used when the returned step runs. 0x54 reads no first byte, so *first keeps the caller's 0.
    switch (command) {
        case 0x0C:
        case 0x1C:
        case 0xDC: {
            *first = request.Byte();
            const std::uint8_t file = request.Byte();
            request.Byte();  // communication settings
            // The four bytes become a signed amount; e.g. FF FF FF FF gives -1.
            const auto amount = static_cast<std::int32_t>(request.LsbFirst(4));
            const Change change = command == 0x0C   ? Change::kCredit
                                  : command == 0x1C ? Change::kLimitedCredit
                                                    : Change::kDebit;
            return Done([=](SmartCard& card) { return card.ChangeValue(file, change, amount); });
        }
        case 0x3B:
        case 0x3D: {
            *first = request.Byte();
            const std::uint8_t file = request.Byte();
            request.Byte();
            const std::size_t offset = request.LsbFirst(3);
            // The 3-byte length is read before Take consumes the data; e.g. a length of 04 00 00
            // takes the next four bytes.
            const CardBytes data = request.Take(request.LsbFirst(3));
            if (command == 0x3B) {
                return Done([=](SmartCard& card) { return card.WriteRecord(file, offset, data); });
            }
            return Done([=](SmartCard& card) { return card.WriteData(file, offset, data); });
        }
        case 0x54: {
            const std::uint8_t settings = request.Byte();
            return Done([=](SmartCard& card) { return card.ChangeKeySettings(settings); });
        }
        case 0x5F: {
            *first = request.Byte();
            const std::uint8_t file = request.Byte();
            const std::uint8_t communication = request.Byte();
            const auto access = request.Access();
            return Done([=](SmartCard& card) {
                return card.ChangeFileSettings(file, communication, access);
            });
        }
        case 0x6C:
        case 0xEB: {
            *first = request.Byte();
            const std::uint8_t file = request.Byte();
            request.Byte();
            // GetValue and the reads answer with data of their own, so they are not wrapped in
            // Done.
            if (command == 0x6C) {
                return [=](SmartCard& card) { return card.GetValue(file); };
            }
            return Done([=](SmartCard& card) { return card.ClearRecords(file); });
        }
        case 0xBB:
        case 0xBD: {
            *first = request.Byte();
            const std::uint8_t file = request.Byte();
            request.Byte();
            const std::size_t offset = request.LsbFirst(3);
            const std::size_t length = request.LsbFirst(3);
            if (command == 0xBD) {
                return [=](SmartCard& card) { return card.ReadData(file, offset, length); };
            }
            // Record reads carry a third 3-byte field after the offset and length, passed on as
            // `size`.
            const std::size_t size = request.LsbFirst(3);
            return [=](SmartCard& card) { return card.ReadRecords(file, offset, length, size); };
        }
        default:
            return nullptr;
    }
}

// The file number, with bit 0 of `options` two bytes of options, then the communication
// settings and access rights of a file to create.
CardFile FileHead(RequestCursor& request, std::uint8_t options, std::uint8_t* number) {
    *number = request.Byte();
    // The two option bytes are skipped and not stored.
    if ((options & 0x01) != 0) {
        request.Take(2);
    }
    CardFile file;
    file.communication = request.Byte();
    file.access = request.Access();
    return file;
}

CardStep CreateFileStep(std::uint8_t command, RequestCursor& request) {
    // A value file has no options after its number.
    const std::uint8_t options = request.Byte() & (command == 0xCC ? 0x00 : 0xFF);
    std::uint8_t number = 0;
    CardFile file = FileHead(request, options, &number);
    if (command == 0xC0 || command == 0xC1) {
        file.kind =
            command == 0xC0 ? CardFile::Kind::kLinearRecords : CardFile::Kind::kCyclicRecords;
        file.recordSize = request.LsbFirst(3);
        file.maxRecords = request.LsbFirst(3);
    } else if (command == 0xCC) {
        file.kind = CardFile::Kind::kValue;
        file.lowerLimit = static_cast<std::int32_t>(request.LsbFirst(4));
        file.upperLimit = static_cast<std::int32_t>(request.LsbFirst(4));
        file.value = static_cast<std::int32_t>(request.LsbFirst(4));
        // Only bit 0 of the last byte counts.
        file.limitedCredit = (request.Byte() & 0x01) != 0;
    } else {
        // Allocated only once it is known to fit on the card.
        const std::size_t size = request.LsbFirst(3);
        // A size above the card's whole memory is refused without allocating anything; smaller
        // sizes are passed on to CreateFile.
        if (size > SmartCard::kMemoryBytes) {
            return Refuse(kOutOfMemory);
        }
        file.data.assign(size, 0);
    }
    return Done([number, file](SmartCard& card) { return card.CreateFile(number, file); });
}

CardStep CreateApplicationStep(RequestCursor& request) {
    const std::uint8_t options = request.Byte();
    const ApplicationId id = request.Application();
    const std::uint8_t keySettings = request.Byte();
    const std::uint8_t keyCount = request.Byte();
    // Options bit 0 adds two skipped bytes, and bit 1 adds a name after a length byte.
    if ((options & 0x01) != 0) {
        request.Take(2);  // the file identifier of another card standard
    }
    CardBytes name;
    if ((options & 0x02) != 0) {
        const std::size_t length = request.Byte();
        if (length > kMaxShortData) {
            return Refuse(kLength);
        }
        name = request.Take(length);
    }
    return Done(
        [=](SmartCard& card) { return card.CreateApplication(id, keySettings, keyCount, name); });
}

// 0x5C: the card's configuration, which the simulated card takes without keeping it.
CardStep ConfigurationStep(RequestCursor& request) {
    // The first byte is ignored. Option 0 takes one more byte, 1 takes a byte and a 24-byte key
    // field, 2 a self-counting length, and any other option is refused with kParameter.
    request.Byte();
    const std::uint8_t option = request.Byte();
    if (option == 0) {
        request.Byte();
    } else if (option == 1) {
        request.Byte();
        request.Take(kKeyField);
    } else if (option == 2) {
        // A length byte that counts itself.
        const std::size_t length = request.Byte();
        // e.g. a length byte of 5 takes four more bytes; a length of 0 takes none and is refused.
        request.Take(length == 0 ? 0 : length - 1);
        if (length == 0 || length > kMaxConfigurationData) {
            return Refuse(kLength);
        }
    } else {
        return Refuse(kParameter);
    }
    // Accepted without touching the card: the answer is kOk with no data.
    return [](SmartCard&) { return CardAnswer{}; };
}

// Up to 16 bytes of diversification input, after their length; false for a longer one.
bool DiversificationInput(RequestCursor& request) {
    // The bytes are consumed even when there are too many, so the layout still matches and the
    // caller can refuse with kLength instead of 0x81.
    const std::size_t length = request.Byte();
    request.Take(length);
    return length <= kMaxShortData;
}

// The card's version: hardware and software (7 bytes each), its UID, batch, week and year.
CardBytes VersionOf(const SimTag& tag) {
    // Two fixed 7-byte blocks, then the UID padded with zeros or cut to 7 bytes, then seven fixed
    // bytes, 28 bytes in all.
    CardBytes version = {0x04, 0x01, 0x01, 0x01, 0x00, 0x18, 0x05,
                         0x04, 0x01, 0x01, 0x01, 0x04, 0x18, 0x05};
    version.insert(version.end(), tag.uid.begin(), tag.uid.end());
    version.resize(14 + 7, 0);
    version.insert(version.end(), {0xBA, 0x55, 0x1E, 0x00, 0x00, 0x26, 0x26});
    return version;
}

// A value block holds the value, its bitwise inverse and the value again, each least significant
// byte first, and any mismatch rejects it; e.g. 5 is 05 00 00 00 FA FF FF FF 05 00 00 00. Only the
// first 12 bytes are read.
bool ValueBlock(std::span<const std::uint8_t> block, std::int32_t* value) {
    std::uint32_t words[3] = {};
    for (int word = 0; word < 3; ++word) {
        for (int i = 0; i < 4; ++i) {
            words[word] |= static_cast<std::uint32_t>(block[word * 4 + i]) << (8 * i);
        }
    }
    if (words[0] != words[2] || words[0] != ~words[1]) {
        return false;
    }
    *value = static_cast<std::int32_t>(words[0]);
    return true;
}

// Bytes 12 to 15 hold the address, its inverse, the address and its inverse again; the address is
// cut to 8 bits.
void WriteValueBlock(std::span<std::uint8_t> block, std::int32_t value, std::uint8_t address) {
    const auto word = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<std::uint8_t>(word >> (8 * i));
        block[4 + i] = static_cast<std::uint8_t>(~word >> (8 * i));
        block[8 + i] = block[i];
    }
    block[12] = address;
    block[13] = static_cast<std::uint8_t>(~address);
    block[14] = address;
    block[15] = static_cast<std::uint8_t>(~address);
}

}  // namespace

// A selected ISO 14443-A tag wins at once; otherwise the first one that is not quiet; null when
// there is neither.
SimTag* CardCommands::CardTag() {
    SimTag* first = nullptr;
    for (SimTag& tag : field_.tags()) {
        if (tag.kind != SimTag::Kind::kIso14443A) {
            continue;
        }
        if (tag.selected) {
            return &tag;
        }
        if (first == nullptr && !tag.quiet) {
            first = &tag;
        }
    }
    return first;
}

Reply CardCommands::WriteReaderKey(const Command& command) {
    const auto data = command.data;
    // The layout is mode, key index, key type, length and key, so a 16-byte key needs exactly 20
    // bytes. A key written to an index already in use replaces the old one, and the type byte is
    // not kept.
    if (data.size() < 4 || data[3] > kKeyField || data.size() != 4u + data[3]) {
        return FieldReply(kStatusWrongLength);
    }
    readerKeys_[data[1]] = CardBytes(data.begin() + 4, data.end());
    return FieldReply(kStatusOk);
}

Reply CardCommands::ManagedCommand(const Command& command) {
    if (command.data.size() < kManagedHead) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t cardCommand = command.data[0];
    // Take(2) skips the card command and the mode, which ManagedCommand does not use.
    RequestCursor head(command.data.first(kManagedHead));
    head.Take(2);
    const ApplicationId application = head.Application();
    const std::uint8_t readerKey = head.Byte();
    // The card command's data starts after the six-byte head. SharedStep writes the card key into
    // cardKey, and commands with no such byte leave it at 0.
    RequestCursor request(command.data.subspan(kManagedHead));
    std::uint8_t cardKey = 0;
    CardStep step = SharedStep(cardCommand, request, &cardKey);
    if (!step) {
        // 0xC4 and 0xFA read the card key first. For 0xFA nothing is left to do after the
        // authentication that every managed command performs.
        switch (cardCommand) {
            case 0xC4:
                cardKey = request.Byte();
                step = ChangeKeyStep(request);
                break;
            case 0xFA:
                cardKey = request.Byte();
                step = [](SmartCard&) { return CardAnswer{}; };
                break;
            default:
                break;
        }
    }
    // Checks run in a fixed order: layout, card presence, then the unknown command. An unknown
    // command therefore has its layout unchecked and answers 0x01 when there is no card.
    if (step && !request.Complete()) {
        return FieldReply(kStatusWrongLength);
    }
    SimTag* tag = CardTag();
    if (tag == nullptr || !tag->card) {
        return FieldReply(kStatusNoTransponder);
    }
    if (!step) {
        return Refusal(kIllegalCommand, cardCommand, kStepCommand);
    }
    SmartCard& card = *tag->card;
    // Every managed command selects and authenticates afresh before its step. A reader key index
    // with no stored key fails at the authentication step without asking the card.
    if (const std::uint8_t error = card.Select(application); error != kOk) {
        return Refusal(error, cardCommand, kStepSelect);
    }
    const auto key = readerKeys_.find(readerKey);
    if (key == readerKeys_.end()) {
        return Refusal(kAuthentication, cardCommand, kStepAuthenticate);
    }
    if (const std::uint8_t error = card.Authenticate(cardKey, key->second); error != kOk) {
        return Refusal(error, cardCommand, kStepAuthenticate);
    }
    return AnswerOf(step(card), cardCommand, kStepCommand);
}

Reply CardCommands::SessionCommand(const Command& command) {
    if (command.data.size() < 2) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t cardCommand = command.data[0];
    const bool modeBit0 = (command.data[1] & 0x01) != 0;
    RequestCursor request(command.data.subspan(2));
    // Mode bit 0 adds two bytes that are skipped.
    if (modeBit0) {
        request.Take(2);
    }
    // The tag is looked up before parsing because 0x51 and 0x60 capture its UID or version into
    // the step.
    SimTag* tag = CardTag();
    std::uint8_t first = 0;
    std::uint8_t stepNumber = kStepCommand;
    CardStep step = SharedStep(cardCommand, request, &first);
    if (!step) {
        switch (cardCommand) {
            case 0x45:
                step = [](SmartCard& card) { return card.KeySettings(); };
                break;
            case 0x51:
            case 0x60: {
                request.Byte();
                // Without a tag the answer is left empty; the step never runs then, because the
                // no-transponder check comes first.
                const CardBytes answer = tag == nullptr        ? CardBytes{}
                                         : cardCommand == 0x51 ? tag->uid
                                                               : VersionOf(*tag);
                step = [answer](SmartCard&) { return CardAnswer{kOk, answer}; };
                break;
            }
            case 0x6A:
                request.Byte();
                step = [](SmartCard& card) { return card.ApplicationIds(false); };
                break;
            case 0x6D:
                request.Byte();
                step = [](SmartCard& card) { return card.ApplicationIds(true); };
                break;
            case 0x6E:
                request.Byte();
                step = [](SmartCard& card) { return card.FreeMemory(); };
                break;
            case 0xFC:
                request.Byte();
                step = Done([](SmartCard& card) { return card.Format(); });
                break;
            case 0x5A:
            case 0xDA: {
                request.Byte();
                const ApplicationId id = request.Application();
                if (cardCommand == 0x5A) {
                    // A failed selection is reported as the selection step, not the command step.
                    stepNumber = kStepSelect;
                    step = Done([id](SmartCard& card) { return card.Select(id); });
                } else {
                    step = Done([id](SmartCard& card) { return card.DeleteApplication(id); });
                }
                break;
            }
            case 0x5C:
                step = ConfigurationStep(request);
                break;
            case 0x61:
            case 0x6F:
                request.Byte();
                step = [](SmartCard& card) { return card.FileIds(); };
                break;
            case 0x64: {
                const std::uint8_t keyNumber = request.Byte();
                step = [keyNumber](SmartCard& card) { return card.KeyVersion(keyNumber); };
                break;
            }
            case 0xA7:
            case 0xC7:
                // Every change takes effect at once: commit and abort find nothing pending.
                request.Byte();
                step = [](SmartCard&) { return CardAnswer{}; };
                break;
            case 0xC0:
            case 0xC1:
            case 0xCB:
            case 0xCC:
            case 0xCD:
                step = CreateFileStep(cardCommand, request);
                break;
            case 0xC4:
                if (modeBit0) {
                    // After six skipped bytes and the diversification input, the step always
                    // refuses: kIllegalCommand when the input fits, kLength otherwise.
                    request.Take(6);
                    step = Refuse(DiversificationInput(request) ? kIllegalCommand : kLength);
                } else {
                    step = ChangeKeyStep(request);
                }
                break;
            case 0xCA:
                step = CreateApplicationStep(request);
                break;
            case 0xDF:
            case 0xF5: {
                request.Byte();
                const std::uint8_t file = request.Byte();
                if (cardCommand == 0xDF) {
                    step = Done([file](SmartCard& card) { return card.DeleteFile(file); });
                } else {
                    step = [file](SmartCard& card) { return card.FileSettings(file); };
                }
                break;
            }
            case 0xFA: {
                const std::uint8_t readerKey = request.Byte();
                const std::uint8_t cardKey = request.Byte();
                bool inputFits = true;
                if (modeBit0) {
                    request.Take(3);
                    inputFits = DiversificationInput(request);
                }
                stepNumber = kStepAuthenticate;
                // The reader key is copied into the step now. A missing key answers
                // kAuthentication without calling the card.
                const auto key = readerKeys_.find(readerKey);
                const std::optional<CardBytes> value =
                    key == readerKeys_.end() ? std::nullopt : std::optional(key->second);
                step = !inputFits ? Refuse(kLength) : Done([cardKey, value](SmartCard& card) {
                    return value ? card.Authenticate(cardKey, *value) : kAuthentication;
                });
                break;
            }
            default:
                break;
        }
    }
    // Same order as ManagedCommand: layout, card presence, then the unknown command.
    if (step && !request.Complete()) {
        return FieldReply(kStatusWrongLength);
    }
    if (tag == nullptr || !tag->card) {
        return FieldReply(kStatusNoTransponder);
    }
    if (!step) {
        return Refusal(kIllegalCommand, cardCommand, kStepCommand);
    }
    return AnswerOf(step(*tag->card), cardCommand, stepNumber);
}

Reply CardCommands::BlockCommand(const Command& command) {
    if (command.data.size() < 2) {
        return FieldReply(kStatusWrongLength);
    }
    const std::uint8_t c = command.data[0];
    // The data starts after the command byte and one more byte that is not read.
    RequestCursor request(command.data.subspan(2));
    // What the command does to the blocks, once its layout is checked.
    std::function<Reply(SimTag&)> step;
    // An empty span stands for a range past the tag's blocks; e.g. on a 64-block tag, first 62
    // with a count of 3 reaches 65 and is empty.
    const auto blocksOf = [](SimTag& tag, std::size_t first, std::size_t count) {
        return first + count <= static_cast<std::size_t>(tag.blockCount())
                   ? std::span(tag.blocks).subspan(first * kCardBlock, count * kCardBlock)
                   : std::span<std::uint8_t>();
    };
    const auto outside = [c] { return Refusal(kBoundary, c, kStepCommand); };
    const auto ok = [](SimTag&) { return FieldReply(kStatusOk); };
    // 0x38 and 0xA8 take a one-byte block number, and the others take two. Writes (0xA0 and up)
    // carry count times 16 data bytes.
    if ((c >= 0x30 && c <= 0x38) || (c >= 0xA0 && c <= 0xA3) || c == 0xA8) {
        const bool lowByte = c == 0x38 || c == 0xA8;
        const std::size_t first = lowByte ? request.Byte() : request.LsbFirst(2);
        const std::size_t count = request.Byte();
        const bool write = c >= 0xA0;
        const CardBytes data = write ? request.Take(count * kCardBlock) : CardBytes{};
        step = [=](SimTag& tag) {
            const std::span<std::uint8_t> blocks = blocksOf(tag, first, count);
            // A count of 0 yields an empty span and is refused as out of bounds like any overrun.
            if (count == 0 || blocks.empty()) {
                return outside();
            }
            if (write) {
                std::ranges::copy(data, blocks.begin());
                return FieldReply(kStatusOk);
            }
            return FieldReply(kStatusOk, CardBytes(blocks.begin(), blocks.end()));
        };
    } else if (c == 0x70) {
        // The layout is two bytes, a count, that many bytes and one more byte. More than six is
        // refused with kLength, and otherwise the command is accepted without effect.
        request.LsbFirst(2);
        const std::size_t count = request.Byte();
        request.Take(count);
        request.Byte();
        step = count <= kMaxCapabilities ? std::function<Reply(SimTag&)>(ok) : [c](SimTag&) {
            return Refusal(kLength, c, kStepCommand);
        };
    } else if (c >= 0x75 && c <= 0x78) {
        // 0x75 to 0x78 carry 4, 3, 1 and 0 bytes and are accepted without effect.
        request.Take(c == 0x75 ? 4 : c == 0x76 ? 3 : c == 0x77 ? 1 : 0);
        step = ok;
    } else if ((c >= 0xB0 && c <= 0xB3) || (c >= 0xB6 && c <= 0xB9) || c == 0xC2 || c == 0xC3) {
        // 0xB2, 0xB3, 0xB8 and 0xB9 subtract, the other forms add, and 0xC2 and 0xC3 restore with
        // an amount of 0. The 0xB6 to 0xB9 forms name a target block and write it at once.
        const std::size_t source = request.LsbFirst(2);
        const bool transfer = c >= 0xB6 && c <= 0xB9;
        const std::size_t target = transfer ? request.LsbFirst(2) : 0;
        const bool restore = c >= 0xC2;
        // The amount is read as signed 32 bits, then widened, so negating the smallest value
        // cannot overflow. The sum is cut back to 32 bits, so value 10 with a decrement of 3 gives
        // 7.
        const std::int64_t amount = restore ? 0 : static_cast<std::int32_t>(request.LsbFirst(4));
        const bool decrement = c == 0xB2 || c == 0xB3 || c == 0xB8 || c == 0xB9;
        step = [=, this](SimTag& tag) {
            const std::span<std::uint8_t> from = blocksOf(tag, source, 1);
            const std::span<std::uint8_t> to = blocksOf(tag, target, 1);
            std::int32_t value = 0;
            // The target span only matters for the transfer forms; the others leave target at
            // block 0 unchecked.
            if (from.empty() || (transfer && to.empty())) {
                return outside();
            }
            if (!ValueBlock(from, &value)) {
                return Refusal(kParameter, c, kStepCommand);
            }
            // The result stays pending in transferValue_ for a later 0xB4 or 0xB5. The transfer
            // forms write it straight away and clear it.
            transferValue_ = static_cast<std::int32_t>(value + (decrement ? -amount : amount));
            if (transfer) {
                WriteValueBlock(to, *transferValue_, static_cast<std::uint8_t>(target));
                transferValue_.reset();
            }
            return FieldReply(kStatusOk);
        };
    } else if (c == 0xB4 || c == 0xB5) {
        const std::size_t target = request.LsbFirst(2);
        step = [=, this](SimTag& tag) {
            const std::span<std::uint8_t> to = blocksOf(tag, target, 1);
            if (to.empty()) {
                return outside();
            }
            // Without a pending value the transfer is refused. A successful transfer clears the
            // value, so a second transfer needs a new operation first.
            if (!transferValue_) {
                return Refusal(kPermissionDenied, c, kStepCommand);
            }
            WriteValueBlock(to, *transferValue_, static_cast<std::uint8_t>(target));
            transferValue_.reset();
            return FieldReply(kStatusOk);
        };
    }
    // An unknown block command skips the layout check and is refused only after the tag check.
    if (step && !request.Complete()) {
        return FieldReply(kStatusWrongLength);
    }
    SimTag* tag = CardTag();
    if (tag == nullptr) {
        return FieldReply(kStatusNoTransponder);
    }
    return step ? step(*tag) : Refusal(kIllegalCommand, c, kStepCommand);
}

void RegisterCardCommands(SimulatedReader& reader, TransponderField& field) {
    // Shared by the handlers, which keep it as long as the reader keeps them.
    auto cards = std::make_shared<CardCommands>(field);
    // Because all handlers share one object, keys written by 0xA3 are the ones 0xC1 and 0xC3
    // authenticate with, and 0xC2's pending value survives between requests.
    reader.SetHandler(0xA3, [cards](const Command& c) { return cards->WriteReaderKey(c); });
    reader.SetHandler(0xC1, [cards](const Command& c) { return cards->ManagedCommand(c); });
    reader.SetHandler(0xC2, [cards](const Command& c) { return cards->BlockCommand(c); });
    reader.SetHandler(0xC3, [cards](const Command& c) { return cards->SessionCommand(c); });
}

}  // namespace sim
