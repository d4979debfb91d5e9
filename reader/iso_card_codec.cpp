// The smart-card commands tunnelled through the reader: 0xC1 and 0xC3 (one card command set,
// 0xC3 with an optional two-byte prefix and always on the selected card) and 0xC2 (another
// card family's 16-byte blocks). Requests come from the temporary protocol data and the
// selected ISO entry's write data area; answers go to that entry or back into memory 10.
//
// Offsets and lengths into the entry's areas are bounded by 8192 bytes and by the area (-104),
// sizes that are products are computed in 64 bits, and an answer shorter than what it would
// copy is -109 and stores nothing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "datamodel/error_codes.h"
#include "datamodel/memory_image.h"
#include "reader/iso_codec_support.h"
#include "reader/qsdm_vrx_reader.h"

using namespace iso_codec;

namespace {

constexpr std::uint64_t kMaxAreaBytes = 8192;
constexpr int kMaxKeyLength = 24;
constexpr int kMaxShortData = 16;
constexpr int kCardBlock = 16;
constexpr int kProtocolBlockSize = 32;
constexpr int kProtocolDataBlocks = 192;

// A, B and C of the 0xC1 head, and the 0xC3 bytes D, E and F.
constexpr const char* kA = "03 10 41 06 01 00 00";
constexpr const char* kB = "03 10 41 07 01 00 00";
constexpr const char* kC = "03 10 41 08 01 00 00";
constexpr const char* kD = "03 10 76 02 01 00 00";
constexpr const char* kE = "03 10 76 00 01 00 00";
constexpr const char* kF = "03 10 76 01 01 00 00";

constexpr const char* kFileOffset = "03 10 41 09 03 00 00";
constexpr const char* kFileLength = "03 10 41 12 03 00 00";
constexpr const char* kRecordCount = "03 10 41 18 03 00 00";
constexpr const char* kRecordSize = "03 10 41 21 03 00 00";
constexpr const char* kBlockNumber = "03 10 45 12 02 00 00";
constexpr const char* kBlockCount = "03 10 45 14 01 00 00";
constexpr const char* kLowBlockNumber = "03 10 45 15 02 00 00";

// The answers of 0xC3 that go back whole into memory 10, and where.
constexpr int kAnswerBlock = 129;
constexpr const char* kAnswerLength = "03 10 129 00 02 00 00";

// Records an error as the reader's last error and returns it.
using Recorder = std::function<int(int)>;

bool Bit(std::uint8_t value, int bit) {
    return (value & (1u << bit)) != 0;
}

bool OneOf(std::uint8_t value, std::initializer_list<std::uint8_t> set) {
    return std::ranges::find(set, value) != set.end();
}

// The field as an unsigned number, sent in `count` bytes, least significant first.
void AppendLsbFirst(Fields& fields, RequestWriter& request, const char* ac, int count) {
    const auto value = static_cast<std::uint32_t>(fields.Value(ac));
    for (int i = 0; i < count; ++i) {
        request.Byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void AppendFields(Fields& fields, RequestWriter& request, std::initializer_list<const char*> acs) {
    for (const char* ac : acs) {
        AppendField(fields, request, ac);
    }
}

// A length byte (above `limit`: `tooLong`) and that many bytes from the start of `dataField`.
int AppendCounted(Fields& fields, RequestWriter& request, const char* lengthField,
                  const char* dataField, int limit, int tooLong) {
    const std::uint8_t length = fields.Byte(lengthField);
    if (fields.failed()) {
        return fields.error();
    }
    if (length > limit) {
        return tooLong;
    }
    std::array<std::uint8_t, 32> data{};
    request.Byte(length);
    fields.Bytes(dataField, data.data(), length);
    request.Bytes(data.data(), length);
    return kQsdmOk;
}

// Whether [offset, offset + length) lies within 8192 bytes and within `area`.
bool WithinArea(std::uint64_t offset, std::uint64_t length, std::span<const std::uint8_t> area) {
    const std::uint64_t end = offset + length;
    return end <= kMaxAreaBytes && end <= area.size();
}

// `length` bytes of the entry's write data area from `offset`, or -104 beyond it.
int AppendWriteData(RequestWriter& request, const QSDM_IsoTableItem& entry, std::uint64_t offset,
                    std::uint64_t length) {
    if (!WithinArea(offset, length, entry.writeData)) {
        return kQsdmErrArrayBoundary;
    }
    request.Bytes(entry.writeData.data() + offset, static_cast<int>(length));
    return kQsdmOk;
}

// The selected entry, or the search's error.
QSDM_IsoTableItem* SelectedItem(QSDM_VRXReader& reader, int* error) {
    const int index = SelectedEntry(reader);
    if (index < 0) {
        *error = index;
        return nullptr;
    }
    return reader.GetTransponderTables().isoEntries()[static_cast<std::size_t>(index)].get();
}

// A file write (0x3B, 0x3D) after its head: offset and length in 3 bytes each, then the data.
int AppendFileWrite(Fields& fields, RequestWriter& request, const QSDM_IsoTableItem& entry) {
    const auto offset = static_cast<std::uint32_t>(fields.Value(kFileOffset));
    const auto length = static_cast<std::uint32_t>(fields.Value(kFileLength));
    AppendLsbFirst(fields, request, kFileOffset, 3);
    AppendLsbFirst(fields, request, kFileLength, 3);
    if (fields.failed()) {
        return fields.error();
    }
    return AppendWriteData(request, entry, offset, length);
}

// The rows that 0xC1 and 0xC3 share after their first byte (A for 0xC1, D for 0xC3).
// Returns 1 when `command` is not one of them.
int AppendSharedRow(Fields& fields, RequestWriter& request, const QSDM_IsoTableItem* entry,
                    std::uint8_t command, const char* first) {
    if (OneOf(command, {0x0C, 0x1C, 0xDC})) {
        AppendFields(fields, request, {first, kB, kC});
        AppendLsbFirst(fields, request,
                       command == 0xDC ? "03 10 41 28 04 00 00" : "03 10 41 24 04 00 00", 4);
    } else if (OneOf(command, {0x3B, 0x3D})) {
        AppendFields(fields, request, {first, kB, kC});
        if (const int result = AppendFileWrite(fields, request, *entry); result < 0) {
            return result;
        }
    } else if (command == 0x54) {
        AppendField(fields, request, "03 10 42 02 01 00 00");
    } else if (OneOf(command, {0x6C, 0xEB})) {
        AppendFields(fields, request, {first, kB, kC});
    } else if (command == 0xBB) {
        AppendFields(fields, request, {first, kB, kC});
        AppendLsbFirst(fields, request, "03 10 41 15 03 00 00", 3);
        AppendLsbFirst(fields, request, kRecordCount, 3);
        AppendLsbFirst(fields, request, kRecordSize, 3);
    } else if (command == 0xBD) {
        AppendFields(fields, request, {first, kB, kC});
        AppendLsbFirst(fields, request, kFileOffset, 3);
        AppendLsbFirst(fields, request, kFileLength, 3);
    } else {
        return 1;
    }
    return kQsdmOk;
}

// The change-key body: key number, key length (at most 24), both 24-byte keys, key version.
int AppendChangeKey(Fields& fields, RequestWriter& request) {
    AppendField(fields, request, "03 10 42 03 01 00 00");
    const std::uint8_t keyLength = fields.Byte("03 10 42 05 01 00 00");
    if (fields.failed()) {
        return fields.error();
    }
    if (keyLength > kMaxKeyLength) {
        return kQsdmErrArrayBoundary;
    }
    request.Byte(keyLength);
    AppendFields(fields, request,
                 {"03 10 42 06 24 00 00", "03 10 43 00 24 00 00", "03 10 42 04 01 00 00"});
    return kQsdmOk;
}

// A builder's end: a field error is recorded as the reader's last error; the -104 and -106
// refusals and a failed search are returned as they are.
int Close(const Recorder& record, const Fields& fields, const RequestWriter& request, int result) {
    if (fields.failed()) {
        return record(fields.error());
    }
    if (result < 0) {
        return result;
    }
    return Finish(fields, request);
}

// The 32-bit value of the first four answer bytes, least significant first, into the entry.
int StoreCardValue(QSDM_VRXReader& reader, std::span<const std::uint8_t> answer) {
    int error = 0;
    QSDM_IsoTableItem* entry = SelectedItem(reader, &error);
    if (entry == nullptr) {
        return error;
    }
    if (answer.size() < 4) {
        return kQsdmErrNoProtocolData;
    }
    entry->cardValue = static_cast<std::uint32_t>(answer[0]) | (answer[1] << 8) |
                       (answer[2] << 16) | (static_cast<std::uint32_t>(answer[3]) << 24);
    return kQsdmOk;
}

// `length` answer bytes into the selected entry's read data area from `offset`.
int StoreIntoReadData(QSDM_VRXReader& reader, std::span<const std::uint8_t> answer,
                      std::uint64_t offset, std::uint64_t length) {
    int error = 0;
    QSDM_IsoTableItem* entry = SelectedItem(reader, &error);
    if (entry == nullptr) {
        return error;
    }
    if (!WithinArea(offset, length, entry->readData)) {
        return kQsdmErrArrayBoundary;
    }
    if (answer.size() < length) {
        return kQsdmErrNoProtocolData;
    }
    std::copy_n(answer.begin(), length,
                entry->readData.begin() + static_cast<std::ptrdiff_t>(offset));
    return kQsdmOk;
}

// The answers that 0xC1 and 0xC3 store alike: the value (0x6C), records (0xBB), a file (0xBD).
// Returns 1 when `command` is not one of them.
int StoreSharedAnswer(QSDM_VRXReader& reader, const Recorder& record, std::uint8_t command,
                      std::span<const std::uint8_t> answer) {
    if (command == 0x6C) {
        return StoreCardValue(reader, answer);
    }
    if (command != 0xBB && command != 0xBD) {
        return 1;
    }
    Fields fields(reader);
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    if (command == 0xBB) {
        // Record count times record size: two 24-bit numbers, a product beyond 32 bits.
        length =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(fields.Value(kRecordCount))) *
            static_cast<std::uint32_t>(fields.Value(kRecordSize));
    } else {
        offset = static_cast<std::uint32_t>(fields.Value(kFileOffset));
        length = static_cast<std::uint32_t>(fields.Value(kFileLength));
    }
    if (fields.failed()) {
        return record(fields.error());
    }
    return StoreIntoReadData(reader, answer, offset, length);
}

std::span<const std::uint8_t> AnswerOf(const std::uint8_t* response, int length) {
    return {response, static_cast<std::size_t>(std::max(length, 0))};
}

}  // namespace

int QSDM_VRXReader::BuildRequest0xC1(std::uint8_t cardCommand, std::uint8_t* data) {
    if (data == nullptr) {
        return kQsdmErrNullPointer;
    }
    Fields fields(*this);
    RequestWriter request(data);
    const QSDM_IsoTableItem* entry = nullptr;
    if (OneOf(cardCommand, {0x3B, 0x3D})) {
        int error = 0;
        entry = SelectedItem(*this, &error);
        if (entry == nullptr) {
            return error;
        }
    }
    int result = AppendSharedRow(fields, request, entry, cardCommand, kA);
    if (result == 1) {
        result = kQsdmOk;
        if (cardCommand == 0x5F) {
            AppendFields(fields, request, {kA, kB, kC, "03 10 42 00 02 00 00"});
        } else if (cardCommand == 0xC4) {
            AppendField(fields, request, kA);
            result = AppendChangeKey(fields, request);
        } else if (cardCommand == 0xFA) {
            AppendField(fields, request, kA);
        }
        // Any other card command carries no data of its own.
    }
    return Close(Recorder([this](int e) { return RecordLastError(e); }), fields, request, result);
}

int QSDM_VRXReader::StoreResponse0xC1(std::uint8_t cardCommand, const std::uint8_t* response,
                                      int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (OneOf(cardCommand, {0x0C, 0x1C, 0x3B, 0x3D, 0x54, 0x5F, 0xC4, 0xDC, 0xEB, 0xFA})) {
        return kQsdmOk;
    }
    const int result = StoreSharedAnswer(
        *this, [this](int e) { return RecordLastError(e); }, cardCommand,
        AnswerOf(response, length));
    return result == 1 ? RecordLastError(kQsdmErrNotSupported) : result;
}

// 0xC2 block writes: block number and count, then the blocks from the entry's write data area.
static int AppendBlockWrite(Fields& fields, RequestWriter& request, const QSDM_IsoTableItem& entry,
                            bool lowByteOnly) {
    const auto block = static_cast<std::uint32_t>(fields.Value(kBlockNumber));
    const std::uint8_t count = fields.Byte(kBlockCount);
    if (fields.failed()) {
        return fields.error();
    }
    const std::uint32_t first = lowByteOnly ? block : (block & 0xFF);
    if (lowByteOnly) {
        request.Byte(static_cast<std::uint8_t>(block));
    } else {
        AppendLsbFirst(fields, request, kBlockNumber, 2);
    }
    request.Byte(count);
    return AppendWriteData(request, entry, std::uint64_t{first} * kCardBlock,
                           std::uint64_t{count} * kCardBlock);
}

int QSDM_VRXReader::BuildRequest0xC2(std::uint8_t cardCommand, std::uint8_t* data) {
    if (data == nullptr) {
        return kQsdmErrNullPointer;
    }
    Fields fields(*this);
    RequestWriter request(data);
    int result = kQsdmOk;
    const std::uint8_t c = cardCommand;
    if (c >= 0x30 && c <= 0x37) {
        AppendLsbFirst(fields, request, kBlockNumber, 2);
        AppendField(fields, request, kBlockCount);
    } else if (c == 0x38) {
        request.Byte(static_cast<std::uint8_t>(fields.Value(kLowBlockNumber)));
        AppendField(fields, request, kBlockCount);
    } else if (c == 0x70) {
        AppendLsbFirst(fields, request, "03 10 45 03 02 00 00", 2);
        result = AppendCounted(fields, request, "03 10 45 05 01 00 00", "03 10 45 06 06 00 00", 6,
                               kQsdmErrParameterOutOfRange);
        if (fields.failed() || result < 0) {
            // A count beyond its field is a failed field access, recorded like the others.
            return fields.failed() ? RecordLastError(fields.error()) : RecordLastError(result);
        }
        AppendField(fields, request, "03 10 45 02 01 00 00");
    } else if (c == 0x75) {
        AppendFields(fields, request,
                     {"03 10 45 19 01 00 00", "03 10 45 20 01 00 00", "03 10 45 21 01 00 00",
                      "03 10 45 02 01 00 00"});
    } else if (c == 0x76) {
        AppendLsbFirst(fields, request, "03 10 45 03 02 00 00", 2);
        AppendField(fields, request, "03 10 45 02 01 00 00");
    } else if (c == 0x77) {
        AppendField(fields, request, "03 10 45 02 01 00 00");
    } else if (c == 0x78) {
        // No data.
    } else if ((c >= 0xA0 && c <= 0xA3) || c == 0xA8) {
        int error = 0;
        const QSDM_IsoTableItem* entry = SelectedItem(*this, &error);
        if (entry == nullptr) {
            return error;
        }
        result = AppendBlockWrite(fields, request, *entry, c == 0xA8);
    } else if (c >= 0xB0 && c <= 0xB3) {
        AppendLsbFirst(fields, request, kLowBlockNumber, 2);
        AppendField(fields, request, "03 10 45 22 04 00 00");
    } else if (c == 0xB4 || c == 0xB5) {
        AppendLsbFirst(fields, request, "03 10 45 17 02 00 00", 2);
    } else if (c >= 0xB6 && c <= 0xB9) {
        AppendLsbFirst(fields, request, kLowBlockNumber, 2);
        AppendLsbFirst(fields, request, "03 10 45 17 02 00 00", 2);
        AppendField(fields, request, "03 10 45 22 04 00 00");
    } else if (c == 0xC2 || c == 0xC3) {
        AppendLsbFirst(fields, request, kLowBlockNumber, 2);
    } else {
        return kQsdmErrNotSupported;
    }
    return Close(Recorder([this](int e) { return RecordLastError(e); }), fields, request, result);
}

int QSDM_VRXReader::StoreResponse0xC2(std::uint8_t cardCommand, const std::uint8_t* response,
                                      int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    const std::uint8_t c = cardCommand;
    if (c > 0x38) {
        const bool storesNothing = c == 0x70 || (c >= 0x75 && c <= 0x78) ||
                                   (c >= 0xA0 && c <= 0xA3) || c == 0xA8 ||
                                   (c >= 0xB0 && c <= 0xB9) || c == 0xC2 || c == 0xC3;
        return storesNothing ? kQsdmOk : RecordLastError(kQsdmErrNotSupported);
    }
    if (c < 0x30) {
        return RecordLastError(kQsdmErrNotSupported);
    }
    Fields fields(*this);
    const auto block =
        static_cast<std::uint32_t>(fields.Value(c == 0x38 ? kLowBlockNumber : kBlockNumber));
    const std::uint8_t count = fields.Byte(kBlockCount);
    if (fields.failed()) {
        return RecordLastError(fields.error());
    }
    int error = 0;
    QSDM_IsoTableItem* entry = SelectedItem(*this, &error);
    if (entry == nullptr) {
        return error;
    }
    const std::uint64_t offset = std::uint64_t{block} * kCardBlock;
    const std::uint64_t bytes = std::uint64_t{count} * kCardBlock;
    if (!WithinArea(offset, bytes, entry->readData)) {
        return kQsdmErrArrayBoundary;
    }
    const std::span<const std::uint8_t> answer = AnswerOf(response, length);
    if (answer.size() < bytes) {
        return kQsdmErrNoProtocolData;
    }
    entry->blockSize = kCardBlock;
    entry->flags.blocksRead = 1;
    std::copy_n(answer.begin(), bytes,
                entry->readData.begin() + static_cast<std::ptrdiff_t>(offset));
    return kQsdmOk;
}

// The 0xC3 rows of its own card commands. Returns 1 for a command without data of its own.
static int AppendC3Row(Fields& fields, RequestWriter& request, std::uint8_t c, std::uint8_t mode) {
    constexpr const char* kOptions = "03 10 76 05 02 00 00";
    constexpr const char* kSettings = "03 10 42 00 02 00 00";
    constexpr const char* kEntryNumber = "03 10 41 02 03 00 00";
    if (OneOf(c, {0x51, 0x60, 0x6A, 0x6D, 0x6E, 0xFC})) {
        AppendField(fields, request, kE);
    } else if (OneOf(c, {0x5A, 0xDA})) {
        AppendFields(fields, request, {kE, kEntryNumber});
    } else if (c == 0x5C) {
        AppendField(fields, request, kE);
        const std::uint8_t option = fields.Byte("03 10 76 24 01 00 00");
        request.Byte(option);
        if (option == 0) {
            AppendField(fields, request, "03 10 76 25 01 00 00");
        } else if (option == 1) {
            AppendFields(fields, request, {"03 10 76 26 01 00 00", "03 10 77 03 24 00 00"});
        } else if (option == 2) {
            // The length byte counts itself and is sent as part of the data.
            constexpr const char* kData = "03 10 78 00 20 00 00";
            std::array<std::uint8_t, 20> bytes{};
            fields.Bytes(kData, bytes.data(), static_cast<int>(bytes.size()));
            if (fields.failed()) {
                return fields.error();
            }
            const std::uint8_t length = bytes[0];
            if (length > bytes.size()) {
                return kQsdmErrParameterOutOfRange;
            }
            request.Bytes(bytes.data(), length);
        } else {
            return fields.failed() ? fields.error() : kQsdmErrParameterOutOfRange;
        }
    } else if (c == 0x5F) {
        AppendFields(fields, request, {kF, kB, kC, kSettings});
    } else if (OneOf(c, {0x61, 0x6F})) {
        AppendField(fields, request, kF);
    } else if (c == 0x64) {
        AppendField(fields, request, kA);
    } else if (OneOf(c, {0xA7, 0xC7})) {
        AppendField(fields, request, kD);
    } else if (OneOf(c, {0xC0, 0xC1, 0xCB, 0xCD})) {
        const std::uint8_t f = fields.Byte(kF);
        request.Byte(f);
        AppendField(fields, request, kB);
        if (Bit(f, 0)) {
            AppendField(fields, request, kOptions);
        }
        AppendFields(fields, request, {kC, kSettings});
        if (OneOf(c, {0xC0, 0xC1})) {
            AppendFields(fields, request, {kRecordSize, kRecordCount});
        } else {
            AppendField(fields, request, "03 10 77 00 03 00 00");
        }
    } else if (c == 0xC4 && Bit(mode, 0)) {
        AppendFields(fields, request,
                     {"03 10 75 25 01 00 00", "03 10 75 26 01 00 00", "03 10 75 27 01 00 00",
                      "03 10 75 28 01 00 00", "03 10 75 29 01 00 00", "03 10 75 30 01 00 00"});
        return AppendCounted(fields, request, "03 10 75 08 01 00 00", "03 10 75 09 16 00 00",
                             kMaxShortData, kQsdmErrParameterOutOfRange);
    } else if (c == 0xC4) {
        return AppendChangeKey(fields, request);
    } else if (c == 0xCA) {
        const std::uint8_t e = fields.Byte(kE);
        request.Byte(e);
        AppendFields(fields, request,
                     {kEntryNumber, "03 10 76 03 01 00 00", "03 10 76 04 01 00 00"});
        if (Bit(e, 0)) {
            AppendField(fields, request, kOptions);
        }
        if (Bit(e, 1)) {
            return AppendCounted(fields, request, "03 10 76 07 01 00 00", "03 10 76 08 16 00 00",
                                 kMaxShortData, kQsdmErrParameterOutOfRange);
        }
    } else if (c == 0xCC) {
        AppendFields(fields, request,
                     {kF, kB, kC, kSettings, "03 10 78 20 04 00 00", "03 10 78 24 04 00 00",
                      "03 10 78 28 04 00 00", "03 10 76 27 01 00 00"});
    } else if (OneOf(c, {0xDF, 0xF5})) {
        AppendFields(fields, request, {kF, kB});
    } else if (c == 0xFA && Bit(mode, 0)) {
        AppendFields(fields, request,
                     {"03 10 75 04 01 00 00", kA, "03 10 75 05 01 00 00", "03 10 75 06 01 00 00",
                      "03 10 75 07 01 00 00"});
        return AppendCounted(fields, request, "03 10 75 08 01 00 00", "03 10 75 09 16 00 00",
                             kMaxShortData, kQsdmErrParameterOutOfRange);
    } else if (c == 0xFA) {
        AppendFields(fields, request, {"03 10 41 05 01 00 00", kA});
    } else {
        return 1;
    }
    return kQsdmOk;
}

int QSDM_VRXReader::BuildRequest0xC3(std::uint8_t cardCommand, std::uint8_t mode,
                                     std::uint8_t* data) {
    if (data == nullptr) {
        return kQsdmErrNullPointer;
    }
    // Every 0xC3 command works on the selected card.
    int error = 0;
    const QSDM_IsoTableItem* entry = SelectedItem(*this, &error);
    if (entry == nullptr) {
        return error;
    }
    Fields fields(*this);
    RequestWriter request(data);
    if (Bit(mode, 0)) {
        AppendFields(fields, request, {"03 10 75 02 01 00 00", "03 10 75 03 01 00 00"});
    }
    int result = AppendSharedRow(fields, request, entry, cardCommand, kD);
    if (result == 1) {
        result = AppendC3Row(fields, request, cardCommand, mode);
    }
    // A card command without data of its own sends only the prefix.
    return Close(Recorder([this](int e) { return RecordLastError(e); }), fields, request,
                 result == 1 ? kQsdmOk : result);
}

// The whole answer into memory 10 from block 129 byte 2, its length before it.
static int StoreWholeAnswer(QSDM_VRXReader& reader, const Recorder& record,
                            std::span<const std::uint8_t> answer) {
    constexpr int kStart = kAnswerBlock * kProtocolBlockSize + 2;
    constexpr std::size_t kRoom = kProtocolDataBlocks * kProtocolBlockSize - kStart;
    if (answer.size() > kRoom) {
        return kQsdmErrArrayBoundary;
    }
    const int stored =
        reader.SetData(kStart, answer.data(), static_cast<int>(answer.size()), kMemoryProtocolData);
    if (stored < 0) {
        return record(stored);
    }
    const std::array<std::uint8_t, 2> length = {static_cast<std::uint8_t>(answer.size() >> 8),
                                                static_cast<std::uint8_t>(answer.size())};
    const int result = reader.SetDataById(kAnswerLength, length.data(), 2);
    return result < 0 ? record(result) : kQsdmOk;
}

int QSDM_VRXReader::StoreResponse0xC3(std::uint8_t cardCommand, const std::uint8_t* response,
                                      int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    const std::uint8_t c = cardCommand;
    if (OneOf(c, {0x0C, 0x1C, 0x3B, 0x3D, 0x54, 0x5A, 0x5C, 0x5F, 0xA7, 0xC0, 0xC1, 0xC4,
                  0xC7, 0xCA, 0xCB, 0xCC, 0xCD, 0xDA, 0xDC, 0xDF, 0xEB, 0xFA, 0xFC})) {
        return kQsdmOk;
    }
    const std::span<const std::uint8_t> answer = AnswerOf(response, length);
    if (OneOf(c, {0x45, 0x51, 0x60, 0x61, 0x64, 0x6A, 0x6D, 0x6E, 0x6F, 0xF5})) {
        return StoreWholeAnswer(
            *this, [this](int e) { return RecordLastError(e); }, answer);
    }
    const int result = StoreSharedAnswer(
        *this, [this](int e) { return RecordLastError(e); }, c, answer);
    return result == 1 ? RecordLastError(kQsdmErrNotSupported) : result;
}
