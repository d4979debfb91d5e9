// Reader commands on transponders and the data buffer that use no transponder table.

#include "datamodel/error_codes.h"
#include "reader/command_handlers.h"
#include "reader/qsvrx.h"

namespace reader_commands {

namespace {

// The longest transponder serial number that 0x18 sends.
constexpr int kMaxDestroySerialNumber = 19;

// Bytes of the serial number that 0x18 sends in `mode`; 0 for a mode it does not know.
int DestroySerialNumberLength(std::uint8_t mode, std::uint8_t firstByte) {
    // In mode 0, a first byte with its top two bits clear gives 12 bytes and any other first byte
    // gives 8. For example, 0x3F gives 12 and 0x40 gives 8. Mode 1 gives 19, and any other mode
    // gives 0.
    if (mode == 0) {
        return (firstByte & 0xC0) == 0 ? 12 : 8;
    }
    return mode == 1 ? kMaxDestroySerialNumber : 0;
}

}  // namespace

int Destroy(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 25 00 01 00 00");
    // The buffer is sized for the longest serial number, so every length fits.
    std::uint8_t serialNumber[kMaxDestroySerialNumber] = {};
    // Only the first byte is read at this point, because in mode 0 it decides how long the serial
    // number is. The full read follows once the length is known.
    context.Bytes("03 10 26 00 32 00 00", serialNumber, 1);
    if (context.failed()) {
        return context.error();
    }
    const int length = DestroySerialNumberLength(mode, serialNumber[0]);
    // An unknown mode is rejected before anything is sent.
    if (length == 0) {
        return kQsdmErrParameterOutOfRange;
    }
    context.Bytes("03 10 26 00 32 00 00", serialNumber, length);
    std::uint8_t data[3];
    // Failures of the reads above are collected by the context and checked once.
    context.Bytes("03 10 25 02 03 00 00", data, 3);
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] {
        return QSVRX_0x18_Destroy(context.handle(), context.bus(), mode, serialNumber, data);
    });
}

int Halt(ReaderCommandContext& context) {
    return WithoutRequest<QSVRX_0x1A_Halt>(context);
}

int ResetQuietBit(ReaderCommandContext& context) {
    return WithoutRequest<QSVRX_0x1B_ResetQuietBit>(context);
}

int EasRequest(ReaderCommandContext& context) {
    return WithoutRequest<QSVRX_0x1C_EASRequest>(context);
}

int ReadDataBufferInfo(ReaderCommandContext& context) {
    std::uint8_t tableSize[2] = {};
    std::uint8_t tableStart[2] = {};
    std::uint8_t tableLength[2] = {};
    // The three two-byte outputs are zeroed first, so nothing unset can be stored.
    const int status = context.Send([&] {
        return QSVRX_0x31_ReadDataBufferInfo(context.handle(), context.bus(), tableSize, tableStart,
                                             tableLength, 0);
    });
    // The outputs are stored only for a status that context.Stores accepts. context.Result then
    // decides the return value.
    if (context.Stores(status)) {
        context.StoreBytes("03 10 03 04 02 00 00", tableSize, 2);
        context.StoreBytes("03 10 03 06 02 00 00", tableStart, 2);
        context.StoreBytes("03 10 03 08 02 00 00", tableLength, 2);
    }
    return context.Result(status);
}

int ClearDataBuffer(ReaderCommandContext& context) {
    return WithoutRequest<QSVRX_0x32_ClearDataBuffer>(context);
}

int InitBuffer(ReaderCommandContext& context) {
    return WithoutRequest<QSVRX_0x33_InitBuffer>(context);
}

int ForceNotifyTrigger(ReaderCommandContext& context) {
    return context.Send(
        [&] { return QSVRX_0x34_ForceNotifyTrigger(context.handle(), context.bus(), 0); });
}

int SoftwareTrigger(ReaderCommandContext& context) {
    // Each read records its own failure in the context, so a single check after all four reads is
    // enough.
    const std::uint8_t mode = context.Byte("03 10 03 11 01 00 00");
    const std::uint8_t option1 = context.Byte("03 10 03 12 01 00 00");
    const std::uint8_t option2 = context.Byte("03 10 03 13 01 00 00");
    const int value = context.Value("03 10 03 14 02 00 00");
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] {
        return QSVRX_0x35_SoftwareTrigger(context.handle(), context.bus(), mode, option1, option2,
                                          value);
    });
}

}  // namespace reader_commands
