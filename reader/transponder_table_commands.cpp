// Reader commands that work on the transponder tables: the buffered-read records (0x21, 0x22,
// table 1), the channel analysis (0x68, table 3), the RF reset (0x69) and the transponder host
// commands (0xB0 to 0xB5, 0xC1 to 0xC3, table 2) with the statuses whose answers they store.
//
// The answers of 0x21, 0x22 and 0x68 come without a length: their buffers are zeroed before
// the call and parsed within their documented size. The short answers of the error statuses
// store only the bytes that were received.

#include <algorithm>
#include <array>

#include "datamodel/error_codes.h"
#include "reader/command_handlers.h"
#include "reader/qsvrx.h"

namespace reader_commands {

namespace {

// This is the field that receives status 0x95 when a transponder reports its own error.
constexpr const char* kLastStatus = "03 10 00 00 01 00 00";
constexpr std::uint8_t kStatusOk = 0x00;
constexpr std::uint8_t kStatusAddressModeError = 0x01;
constexpr std::uint8_t kStatusMoreData = 0x02;
constexpr std::uint8_t kStatusBlockError = 0x03;
constexpr std::uint8_t kStatusTransponderError = 0x95;
constexpr std::uint8_t kSelectedAddressMode = 2;
constexpr std::uint8_t kInventory = 0x01;

// Status 0x01: a command in selected mode (the mode byte `modeField`) lost its transponder.
void OnAddressModeError(ReaderCommandContext& context, const char* modeField) {
    // Only the low three bits of the mode byte are compared. For example, 0x12 & 0x07 = 2 means
    // selected mode, so the selected mark is cleared.
    if ((context.Byte(modeField) & 0x07) == kSelectedAddressMode) {
        UnmarkSelected(context);
    }
}

// The block error of a write or read of blocks, `offset` bytes into the answer: with
// extended addressing two bytes (the block), else one (the error code).
void StoreBlockError(ReaderCommandContext& context, std::span<const std::uint8_t> answer,
                     std::size_t offset, const char* extendedBit, const char* blockField,
                     const char* codeField) {
    const std::size_t length = answer.size();
    bool extended = false;
    if (!context.failed()) {
        // The extended bit is read only while the context has not failed. A read error is recorded
        // through Fail, and `extended` then stays false.
        context.Fail(context.reader().GetDataById(extendedBit, &extended));
    }
    // With extended addressing and exactly two bytes after `offset`, the two bytes are the block.
    // Any other non-empty tail stores one code byte. Without extended addressing the tail must be
    // exactly one byte. For example, offset 1 with answer {e, b} stores b as the code.
    if (extended && length == offset + 2) {
        context.StoreBytes(blockField, answer.data() + offset, 2);
    } else if (extended ? length > offset : length == offset + 1) {
        context.StoreByte(codeField, answer[offset]);
    }
}

// Status 0x95: the transponder's own error byte (the answer's first byte) into `errorField`.
void StoreTransponderError(ReaderCommandContext& context, std::span<const std::uint8_t> answer,
                           const char* errorField) {
    // 0x95 is stored as the last status even when the answer is empty.
    context.StoreByte(kLastStatus, kStatusTransponderError);
    if (!answer.empty()) {
        context.StoreByte(errorField, answer[0]);
    }
}

// Sends a request that `build` wrote into the command data with `call`, and gives the answer,
// which the library leaves in the same buffer.
template <typename Build, typename Call>
int SendBuilt(ReaderCommandContext& context, Build build, Call call,
              std::span<const std::uint8_t>* answer) {
    // The request is built in the shared command buffer. The library writes its answer over the
    // same buffer, so the request is gone once the call returns.
    const std::span<std::uint8_t> data = context.CommandData(0);
    const int length = build(data.data());
    // A negative length from `build` is an error and is returned without sending anything.
    if (length < 0) {
        return length;
    }
    int answerLength = 0;
    // After the call, answerLength is clamped to 0..QSVRX_MAX_TRANSPONDER_ANSWER before the span
    // is formed. For example, -1 gives an empty answer.
    const int status = context.Send([&] { return call(data.data(), length, &answerLength); });
    *answer = data.first(static_cast<std::size_t>(
        std::clamp(answerLength, 0, static_cast<int>(QSVRX_MAX_TRANSPONDER_ANSWER))));
    return status;
}

// Sends the request of a host command without a manufacturer code, built by `build`, through
// `call`; the status, or the error of the build or the library.
int SendHostCommand(ReaderCommandContext& context, std::uint8_t subCommand,
                    int (QSDM_VRXReader::*build)(std::uint8_t, std::uint8_t*),
                    int (*call)(int, unsigned char, const unsigned char*, int, unsigned char*, int*,
                                int),
                    std::span<const std::uint8_t>* answer) {
    QSDM_VRXReader& reader = context.reader();
    return SendBuilt(
        context, [&](std::uint8_t* request) { return (reader.*build)(subCommand, request); },
        [&](std::uint8_t* data, int length, int* answerLength) {
            // The same buffer is passed both as the request and as the place for the answer.
            return call(context.handle(), context.bus(), data, length, data, answerLength, 0);
        },
        answer);
}

// Sends the request of a manufacturer command, built by `build`, through `call`, which carries
// the manufacturer code, and stores the answer of status 0 with `store`. The status, or the
// first error of the build, the library or the store; `*answer` is what the reader answered.
int SendManufacturerCommand(ReaderCommandContext& context, std::uint8_t manufacturer,
                            std::uint8_t subCommand,
                            int (QSDM_VRXReader::*build)(std::uint8_t, std::uint8_t*),
                            int (*call)(int, unsigned char, unsigned char, const unsigned char*,
                                        int, unsigned char*, int*, int),
                            int (QSDM_VRXReader::*store)(std::uint8_t, const std::uint8_t*, int),
                            std::span<const std::uint8_t>* answer) {
    QSDM_VRXReader& reader = context.reader();
    const int status = SendBuilt(
        context, [&](std::uint8_t* request) { return (reader.*build)(subCommand, request); },
        [&](std::uint8_t* data, int length, int* answerLength) {
            return call(context.handle(), context.bus(), manufacturer, data, length, data,
                        answerLength, 0);
        },
        answer);
    // Only a status-0 answer reaches `store`. Every other status, negative errors included,
    // returns with `*answer` set, so the caller can use it in its error handling.
    if (status != kStatusOk) {
        return status;
    }
    const int result =
        (reader.*store)(subCommand, answer->data(), static_cast<int>(answer->size()));
    // A store error replaces the status. Otherwise status 0 is returned.
    return result < 0 ? result : status;
}

// Stores buffered-read records of `controlByte` when the status carries them.
int StoreBufferRecords(ReaderCommandContext& context, std::uint8_t controlByte, int status,
                       int count, std::span<const std::uint8_t> records) {
    // When the status is not stored or there are no records, the buffered-read fill is reset to 0
    // so that no old records remain counted.
    if (!context.Stores(status) || count == 0) {
        context.Tables().SetBufferedReadFill(0);
        return context.Result(status);
    }
    // A failure already recorded by the context, such as one from the caller's field stores, is
    // returned instead of storing the records.
    if (context.failed()) {
        return context.error();
    }
    const int result = context.reader().StoreBufferedReadData(controlByte, records);
    return result < 0 ? result : status;
}

}  // namespace

void UnmarkSelected(ReaderCommandContext& context) {
    // The ISO table is searched for an entry whose IsSelected data is true, and that entry's flag
    // is cleared. A negative index means there is none, and the table is left unchanged.
    const int index =
        context.reader().LocateTableEntry(0, kTableIso, TableDataId::IsSelected, true);
    if (index >= 0) {
        context.Tables().isoEntries()[static_cast<std::size_t>(index)]->flags.isSelected = 0;
    }
}

int ReadBuffer21(ReaderCommandContext& context) {
    const std::uint8_t wanted = context.Byte("03 10 02 00 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    // The records are written into the shared command buffer, and only its first
    // QSVRX_MAX_BUFFER_RECORDS bytes are passed on for storing.
    const std::span<std::uint8_t> records = context.CommandData(QSVRX_MAX_BUFFER_RECORDS);
    std::uint8_t format = 0;
    std::uint8_t count = 0;
    const int status = context.Send([&] {
        return QSVRX_0x21_ReadBuffer(context.handle(), context.bus(), wanted, &format, &count,
                                     records.data(), 0);
    });
    if (context.Stores(status)) {
        context.StoreByte("03 10 02 01 01 00 00", format);
        context.StoreByte("03 10 02 02 01 00 00", count);
    }
    // 0x21 chooses the record layout in StoreBufferedReadData. `count` is the one-byte count from
    // the reader.
    return StoreBufferRecords(context, 0x21, status, count,
                              records.first(QSVRX_MAX_BUFFER_RECORDS));
}

int ReadBuffer22(ReaderCommandContext& context) {
    const int wanted = context.Value("03 10 18 00 02 00 00");
    if (context.failed()) {
        return context.error();
    }
    const std::span<std::uint8_t> records = context.CommandData(QSVRX_MAX_BUFFER_RECORDS);
    std::uint8_t formats[2] = {};
    int count = 0;
    const int status = context.Send([&] {
        return QSVRX_0x22_ReadBuffer(context.handle(), context.bus(), wanted, formats, &count,
                                     records.data(), 0);
    });
    if (context.Stores(status)) {
        context.StoreByte("03 10 18 02 01 00 00", formats[0]);
        // The second format byte is kept only when bit 7 of the first is set. For example, {0x81,
        // 0x05} stores 0x05, while {0x01, 0x05} stores 0.
        context.StoreByte("03 10 18 03 01 00 00", (formats[0] & 0x80) != 0 ? formats[1] : 0);
        context.StoreValue("03 10 18 05 02 00 00", static_cast<unsigned int>(count));
    }
    return StoreBufferRecords(context, 0x22, status, count,
                              records.first(QSVRX_MAX_BUFFER_RECORDS));
}

int ChannelAnalyze(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 19 00 01 00 00");
    const std::uint8_t option1 = context.Byte("03 10 19 01 01 00 00");
    const std::uint8_t option2 = context.Byte("03 10 19 02 01 00 00");
    const std::uint8_t option3 = context.Byte("03 10 19 03 01 00 00");
    const int value = context.Value("03 10 19 04 02 00 00");
    if (context.failed()) {
        return context.error();
    }
    // The library writes the analysis words into this buffer, and StoreChannelAnalysis then reads
    // them according to `mode`.
    const auto words = context.ChannelAnalysisData();
    const int status = context.Send([&] {
        return QSVRX_0x68_ChannelAnalyze(context.handle(), context.bus(), mode, option1, option2,
                                         option3, value, words.data());
    });
    // A status that is not stored is returned as it is, without going through context.Result.
    if (!context.Stores(status)) {
        return status;
    }
    const int result = context.reader().StoreChannelAnalysis(mode, words);
    return result < 0 ? result : status;
}

int RfReset(ReaderCommandContext& context) {
    const int status =
        context.Send([&] { return QSVRX_0x69_RFReset(context.handle(), context.bus()); });
    // The selected mark is cleared only when the RF reset returns a status that Stores accepts.
    if (context.Stores(status)) {
        UnmarkSelected(context);
    }
    return status;
}

int IsoCommand(ReaderCommandContext& context) {
    const std::uint8_t subCommand = context.Byte("03 10 08 00 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    std::span<const std::uint8_t> answer;
    const int status = SendHostCommand(context, subCommand, &QSDM_VRXReader::BuildRequest0xB0,
                                       QSVRX_0xB0_ISOCmd, &answer);
    // A negative result is an error from the build or the library, and it skips all status
    // handling.
    if (status < 0) {
        return status;
    }
    // Sub-commands 0x22 and 0x24 are the ones whose error answers carry block data.
    const bool blockCommand = subCommand == 0x22 || subCommand == 0x24;
    // Example: status 0x95 with answer {e, b} and no extended addressing stores e as the
    // transponder error and b as the block error code.
    if (status == kStatusAddressModeError) {
        OnAddressModeError(context, "03 10 08 01 01 00 00");
    } else if (status == kStatusBlockError) {
        if (blockCommand) {
            StoreBlockError(context, answer, 0, "03 10 08 01 01 05 01", "03 10 10 04 02 00 00",
                            "03 10 10 05 01 00 00");
        }
    } else if (status == kStatusTransponderError) {
        StoreTransponderError(context, answer, "03 10 11 25 01 00 00");
        if (blockCommand) {
            StoreBlockError(context, answer, 1, "03 10 08 01 01 05 01", "03 10 10 04 02 00 00",
                            "03 10 10 05 01 00 00");
        }
    } else if (context.Stores(status) || (status == kStatusMoreData && subCommand == kInventory)) {
        if (context.failed()) {
            return context.error();
        }
        const int result = context.reader().StoreResponse0xB0(
            answer.data(), static_cast<int>(answer.size()), status);
        return result < 0 ? result : status;
    }
    // The error statuses handled above, and any status left over, are mapped by context.Result.
    return context.Result(status);
}

int IsoCustomCommand(ReaderCommandContext& context) {
    // These are the manufacturer codes accepted for 0xB1. Any other code is refused before
    // sending.
    static constexpr std::uint8_t kManufacturers[] = {0x02, 0x04, 0x05, 0x07,
                                                      0x08, 0x16, 0x17, 0x36};
    const std::uint8_t manufacturer = context.Byte("03 10 11 02 01 00 00");
    const std::uint8_t subCommand = context.Byte("03 10 11 00 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    if (std::ranges::find(kManufacturers, manufacturer) == std::end(kManufacturers)) {
        return kQsdmErrNotSupported;
    }
    std::span<const std::uint8_t> answer;
    const int status = SendManufacturerCommand(
        context, manufacturer, subCommand, &QSDM_VRXReader::BuildRequest0xB1,
        QSVRX_0xB1_ISOCustAndPropCmd, &QSDM_VRXReader::StoreResponse0xB1, &answer);
    // Unlike IsoCommand, a negative status falls through every branch to context.Result.
    if (status == kStatusAddressModeError) {
        OnAddressModeError(context, "03 10 11 01 01 00 00");
    } else if (status == kStatusBlockError && answer.size() == 1) {
        context.StoreByte("03 10 17 27 01 00 00", answer[0]);
    } else if (status == kStatusTransponderError) {
        StoreTransponderError(context, answer, "03 10 11 26 01 00 00");
        if (answer.size() == 2) {
            context.StoreByte("03 10 17 27 01 00 00", answer[1]);
        }
    }
    return context.Result(status);
}

int IsoCommandB2(ReaderCommandContext& context) {
    const std::uint8_t subCommand = context.Byte("03 10 14 00 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    std::span<const std::uint8_t> answer;
    const int status = SendHostCommand(context, subCommand, &QSDM_VRXReader::BuildRequest0xB2,
                                       QSVRX_0xB2_ISOCmd, &answer);
    // For 0xB2 only status 0 is stored. 0xB0, by contrast, stores every status that Stores
    // accepts.
    if (status == kStatusOk) {
        const int result = context.reader().StoreResponse0xB2(
            answer.data(), static_cast<int>(answer.size()), status);
        return result < 0 ? result : status;
    }
    if (status == kStatusAddressModeError) {
        OnAddressModeError(context, "03 10 14 01 01 00 00");
    } else if (status == kStatusTransponderError) {
        StoreTransponderError(context, answer, "03 10 11 27 01 00 00");
    }
    return context.Result(status);
}

int IsoCustomCommandB5(ReaderCommandContext& context) {
    const std::uint8_t manufacturer = context.Byte("03 10 86 01 01 00 00");
    const std::uint8_t subCommand = context.Byte("03 10 86 00 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    // 0xB5 is sent only with manufacturer 0x04.
    if (manufacturer != 0x04) {
        return kQsdmErrNotSupported;
    }
    std::span<const std::uint8_t> answer;
    const int status = SendManufacturerCommand(
        context, manufacturer, subCommand, &QSDM_VRXReader::BuildRequest0xB5,
        QSVRX_0xB5_ISOCustAndPropCmd, &QSDM_VRXReader::StoreResponse0xB5, &answer);
    if (status == kStatusTransponderError) {
        StoreTransponderError(context, answer, "03 10 87 01 01 00 00");
    }
    return context.Result(status);
}

int EpcCommand(ReaderCommandContext& context) {
    // These are the statuses whose whole answer goes to StoreResponse0xB3. 0x03 and 0x95 are
    // handled separately.
    static constexpr std::uint8_t kStoredStatuses[] = {0x00, 0x83, 0x84, 0x90, 0x93, 0x94};
    const std::uint8_t command = context.Byte("03 10 27 00 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    std::span<const std::uint8_t> answer;
    const int status = SendHostCommand(context, command, &QSDM_VRXReader::BuildRequest0xB3,
                                       QSVRX_0xB3_EPCCmd, &answer);
    // A negative result is returned before the list is searched.
    if (status < 0) {
        return status;
    }
    constexpr std::uint8_t kWriteBlocks = 0x24;
    if (std::ranges::find(kStoredStatuses, status) != std::end(kStoredStatuses)) {
        const int result =
            context.reader().StoreResponse0xB3(answer.data(), static_cast<int>(answer.size()));
        return result < 0 ? result : status;
    }
    // Block-error data is parsed only for the write-blocks command 0x24.
    if (status == kStatusBlockError && command == kWriteBlocks) {
        StoreBlockError(context, answer, 0, "03 10 27 01 01 05 01", "03 10 33 00 02 00 00",
                        "03 10 33 01 01 00 00");
    } else if (status == kStatusTransponderError) {
        StoreTransponderError(context, answer, "03 10 11 28 01 00 00");
        if (command == kWriteBlocks) {
            StoreBlockError(context, answer, 1, "03 10 27 01 01 05 01", "03 10 33 00 02 00 00",
                            "03 10 33 01 01 00 00");
        }
    }
    return context.Result(status);
}

int EpcCustomCommand(ReaderCommandContext& context) {
    const std::uint8_t manufacturer = context.Byte("03 10 37 01 01 00 00");
    const std::uint8_t command = context.Byte("03 10 37 00 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    // Only these three manufacturer codes are sent. Any other code returns kQsdmErrNotSupported.
    if (manufacturer != 0x04 && manufacturer != 0x16 && manufacturer != 0x36) {
        return kQsdmErrNotSupported;
    }
    std::span<const std::uint8_t> answer;
    const int status = SendManufacturerCommand(
        context, manufacturer, command, &QSDM_VRXReader::BuildRequest0xB4, QSVRX_0xB4_EPC_UHF_Cmd,
        &QSDM_VRXReader::StoreResponse0xB4, &answer);
    // Block-error data is parsed only for manufacturer 0x04 with command 0x00.
    const bool blockRead = manufacturer == 0x04 && command == 0x00;
    if (status == kStatusBlockError && blockRead) {
        StoreBlockError(context, answer, 0, "03 10 37 02 01 05 01", "03 10 40 00 02 00 00",
                        "03 10 40 01 01 00 00");
    } else if (status == kStatusTransponderError) {
        StoreTransponderError(context, answer, "03 10 11 29 01 00 00");
        if (blockRead) {
            StoreBlockError(context, answer, 1, "03 10 37 02 01 05 01", "03 10 40 00 02 00 00",
                            "03 10 40 01 01 00 00");
        }
    }
    return context.Result(status);
}

namespace {

constexpr std::uint8_t kStatusCardError = 0x97;

// Ends a smart-card command: an answer of status 0 goes to `store`; a card's refusal (status
// 0x97) stores its error byte and its two detail bytes, as far as they were received.
int FinishCardCommand(ReaderCommandContext& context, int status, std::uint8_t cardCommand,
                      std::span<const std::uint8_t> answer,
                      int (QSDM_VRXReader::*store)(std::uint8_t, const std::uint8_t*, int),
                      const char* errorField, const char* detailField) {
    if (status == kStatusOk) {
        const int result =
            (context.reader().*store)(cardCommand, answer.data(), static_cast<int>(answer.size()));
        return result < 0 ? result : status;
    }
    // The first byte is the card's error. Up to two detail bytes follow: an answer of 1 byte
    // stores none, 2 bytes store one, and 3 or more store two.
    if (status == kStatusCardError && !answer.empty()) {
        context.StoreByte(errorField, answer[0]);
        // The detail count is capped at two, so a longer answer never writes past the two-byte
        // detail field.
        const int detail = std::min<int>(static_cast<int>(answer.size()) - 1, 2);
        context.StoreBytes(detailField, answer.data() + 1, detail);
    }
    return context.Result(status);
}

}  // namespace

int SmartCardC1(ReaderCommandContext& context) {
    const std::uint8_t cardCommand = context.Byte("03 10 41 00 01 00 00");
    const std::uint8_t head0 = context.Byte("03 10 41 01 01 00 00");
    std::array<std::uint8_t, 3> head1to3{};
    context.Bytes("03 10 41 02 03 00 00", head1to3.data(), 3);
    const std::uint8_t head4 = context.Byte("03 10 41 05 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    QSDM_VRXReader& reader = context.reader();
    std::span<const std::uint8_t> answer;
    const int status = SendBuilt(
        context,
        [&](std::uint8_t* request) { return reader.BuildRequest0xC1(cardCommand, request); },
        [&](std::uint8_t* data, int length, int* answerLength) {
            // The card command and the head bytes are passed as separate arguments. Only the built
            // data is carried in the buffer.
            return QSVRX_0xC1_DESFireCmd(context.handle(), context.bus(), cardCommand, head0,
                                         head1to3.data(), head4, data, length, data, answerLength,
                                         0);
        },
        &answer);
    return FinishCardCommand(context, status, cardCommand, answer,
                             &QSDM_VRXReader::StoreResponse0xC1, "03 10 44 00 01 00 00",
                             "03 10 44 01 02 00 00");
}

// 0xC2 and 0xC3: the card command and one head byte from their fields, then the data that
// `build` writes for them, sent through `call`.
static int SendCardCommand(ReaderCommandContext& context, const char* commandField,
                           const char* headField,
                           int (*build)(QSDM_VRXReader&, std::uint8_t, std::uint8_t, std::uint8_t*),
                           int (*call)(int, unsigned char, unsigned char, unsigned char,
                                       const unsigned char*, int, unsigned char*, int*, int),
                           int (QSDM_VRXReader::*store)(std::uint8_t, const std::uint8_t*, int),
                           const char* errorField, const char* detailField) {
    // Both fields are read before the single failure check, so one check covers both.
    const std::uint8_t cardCommand = context.Byte(commandField);
    const std::uint8_t head = context.Byte(headField);
    if (context.failed()) {
        return context.error();
    }
    std::span<const std::uint8_t> answer;
    const int status = SendBuilt(
        context,
        [&](std::uint8_t* request) { return build(context.reader(), cardCommand, head, request); },
        [&](std::uint8_t* data, int length, int* answerLength) {
            // The head byte is always passed to the library, whatever `build` does with it.
            return call(context.handle(), context.bus(), cardCommand, head, data, length, data,
                        answerLength, 0);
        },
        &answer);
    return FinishCardCommand(context, status, cardCommand, answer, store, errorField, detailField);
}

int SmartCardC2(ReaderCommandContext& context) {
    return SendCardCommand(
        context, "03 10 45 00 01 00 00", "03 10 45 01 01 00 00",
        [](QSDM_VRXReader& reader, std::uint8_t command, std::uint8_t, std::uint8_t* request) {
            return reader.BuildRequest0xC2(command, request);
        },
        QSVRX_0xC2_MifarePlusCmd, &QSDM_VRXReader::StoreResponse0xC2, "03 10 47 00 01 00 00",
        "03 10 47 01 02 00 00");
}

int SmartCardC3(ReaderCommandContext& context) {
    return SendCardCommand(
        context, "03 10 75 00 01 00 00", "03 10 75 01 01 00 00",
        [](QSDM_VRXReader& reader, std::uint8_t command, std::uint8_t mode, std::uint8_t* request) {
            // For 0xC3 the head byte is also passed to BuildRequest0xC3 as its mode.
            return reader.BuildRequest0xC3(command, mode, request);
        },
        QSVRX_0xC3_DESFireCmd, &QSDM_VRXReader::StoreResponse0xC3, "03 10 44 03 01 00 00",
        "03 10 44 04 02 00 00");
}

}  // namespace reader_commands
