// Reader commands on the RF field, the antennas, the inputs and the outputs.

#include "datamodel/error_codes.h"
#include "reader/command_handlers.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsvrx.h"

namespace reader_commands {

namespace {

// The output records of 0x72: four bytes each, from block 34 byte 2 of memory 10.
constexpr int kOutputRecordSize = 4;
// The output records start two bytes into block 34 of memory 10, so the address is block 34 times
// the block size, plus 2.
constexpr int kOutputRecordsAddress = 34 * protocol_data::kBlockSize + 2;

}  // namespace

int RfOnOff(ReaderCommandContext& context) {
    return WithByteRequest<QSVRX_0x6A_RFOnOff>(context, "03 10 01 01 01 00 00");
}

int CentralizedRfSync(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 19 16 01 00 00");
    const std::uint8_t option = context.Byte("03 10 19 19 01 00 00");
    const int value = context.Value("03 10 19 20 02 00 00");
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] {
        return QSVRX_0x6B_CentralizedRFSync(context.handle(), context.bus(), mode, option, value, 0,
                                            0);
    });
}

int SetNoiseLevel(ReaderCommandContext& context) {
    // SetNoiseLevel sends the same six-byte field that GetNoiseLevel fills, so a value that was
    // read can be sent back unchanged.
    return WithBytesRequest<QSVRX_0x6C_SetNoiseLevel, 6>(context, "03 10 02 03 06 00 00");
}

int GetNoiseLevel(ReaderCommandContext& context) {
    return WithBytesAnswer<QSVRX_0x6D_GetNoiseLevel, 6>(context, "03 10 02 03 06 00 00");
}

int AntennaTuning(ReaderCommandContext& context) {
    return WithoutRequest<QSVRX_0x6F_AntennaTuning>(context);
}

// All four output values are read before anything is sent, so a failed field access returns its
// error and the reader gets no command.
int SetOutputs(ReaderCommandContext& context) {
    const int output1 = context.Value("03 10 04 01 02 00 00");
    const int output2 = context.Value("03 10 04 03 02 00 00");
    const int output3 = context.Value("03 10 04 05 02 00 00");
    const int output4 = context.Value("03 10 04 07 02 00 00");
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] {
        return QSVRX_0x71_SetOutput(context.handle(), context.bus(), output1, output2, output3,
                                    output4);
    });
}

int SetOutputRecords(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 34 00 01 00 00");
    const std::uint8_t count = context.Byte("03 10 34 01 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    // The buffer has room for the largest record count; BuildOutputRecords refuses any larger
    // count, so the copy into it stays inside.
    std::uint8_t records[QSVRX_MAX_OUTPUT_RECORDS * kOutputRecordSize] = {};
    // A negative result, such as a count that is too large or a failed memory read, ends the
    // command before it is sent. A count of 0 sends the zeroed buffer.
    if (const int result = context.BuildOutputRecords(count, records); result < 0) {
        return result;
    }
    return context.Send([&] {
        return QSVRX_0x72_SetOutput(context.handle(), context.bus(), mode, count, records);
    });
}

int ReadInput(ReaderCommandContext& context) {
    std::uint8_t input = 0;
    const int status =
        context.Send([&] { return QSVRX_0x74_ReadInput(context.handle(), context.bus(), &input); });
    if (context.Stores(status)) {
        context.StoreByte("03 10 01 00 01 00 00", input);
    }
    return context.Result(status);
}

int AdjustAntenna(ReaderCommandContext& context) {
    return WithBytesAnswer<QSVRX_0x75_AdjAntenna, 2>(context, "03 10 01 06 02 00 00");
}

int CheckAntennas(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 02 14 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    // The reader writes at most five result bytes here.
    std::uint8_t results[5] = {};
    int count = 0;
    const int status = context.Send([&] {
        return QSVRX_0x76_CheckAntennas(context.handle(), context.bus(), mode, results, &count);
    });
    // The results field is written only when the reader succeeded and reported at least one
    // result. Otherwise it keeps its earlier contents.
    if (context.Stores(status) && count >= 1) {
        context.StoreBytes("03 10 02 15 05 00 00", results, 5);
    }
    return context.Result(status);
}

}  // namespace reader_commands

// Copies count times 4 bytes from the record table in memory 10. For example, a count of 3 copies
// 12 bytes. A count of 0 reads nothing and succeeds. A count above the maximum is refused before
// any read.
int QSDM_VRXReader::BuildOutputRecords(std::uint8_t count, std::uint8_t* records) {
    if (count > QSVRX_MAX_OUTPUT_RECORDS) {
        return kQsdmErrParameterOutOfRange;
    }
    if (count == 0) {
        return kQsdmOk;
    }
    const int result = GetData(reader_commands::kOutputRecordsAddress, records,
                               count * reader_commands::kOutputRecordSize, kMemoryProtocolData);
    // GetData's non-negative result is turned into kQsdmOk, so callers only check for a negative
    // result.
    return result < 0 ? result : kQsdmOk;
}
