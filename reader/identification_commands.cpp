// Reader commands that find, identify and restart the reader: baud probe, flash loader start,
// resets, software version, reader information and diagnostic data.

#include <span>

#include "reader/command_handlers.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsvrx.h"

namespace reader_commands {

namespace {

constexpr std::uint8_t kAllEntries = 0xFF;
// One page's (or mode's) data with the byte behind it: the answer field of memory 10.
constexpr int kAnswerFieldSize = 31;

// The answer of an all-entries request, or of one page or mode, as the library wrote it.
std::span<const std::uint8_t> Answer(std::span<const std::uint8_t> data, std::uint8_t number) {
    return data.first(number == kAllEntries ? QSVRX_MAX_READER_INFO : QSVRX_MAX_PAGE_DATA);
}

}  // namespace

int GetBaud(ReaderCommandContext& context) {
    return WithoutRequest<QSVRX_0x52_GetBaud>(context);
}

int StartFlashLoader(ReaderCommandContext& context) {
    return WithoutRequest<QSVRX_0x55_StartFlashLoaderEx>(context);
}

int CpuReset(ReaderCommandContext& context) {
    const int status = WithoutRequest<QSVRX_0x63_CPUReset>(context);
    context.WaitAfterReset();
    return status;
}

int SystemReset(ReaderCommandContext& context) {
    const int status = WithByteRequest<QSVRX_0x64_SystemReset>(context, "03 10 03 10 01 00 00");
    if (!context.failed()) {
        context.WaitAfterReset();
    }
    return status;
}

int SoftwareVersion(ReaderCommandContext& context) {
    std::uint8_t version[QSVRX_MAX_SOFT_VERSION] = {};
    const int status = context.Send(
        [&] { return QSVRX_0x65_SoftVersion(context.handle(), context.bus(), version, 0); },
        /*retryInAdvancedFrame=*/true);
    if (!context.Stores(status)) {
        return status;
    }
    context.StoreBytes(protocol_data::kSoftwareVersion, version, QSVRX_MAX_SOFT_VERSION);
    const std::uint8_t readerType = context.Byte(protocol_data::kSoftwareReaderType);
    if (!context.failed()) {
        context.Fail(context.reader().SetReaderType(readerType));
    }
    return context.Result(status);
}

int ReadReaderInfo(ReaderCommandContext& context) {
    const std::uint8_t page = context.Byte(protocol_data::kReaderInfoPage);
    if (context.failed()) {
        return context.error();
    }
    // The library writes no length: what it did not write reads as zeros, never as the
    // answer of an earlier command.
    const std::span<std::uint8_t> data = context.CommandData(QSVRX_MAX_READER_INFO);
    const int status = context.Send(
        [&] {
            return QSVRX_0x66_ReaderInfo(context.handle(), context.bus(), page, data.data(), 0);
        },
        /*retryInAdvancedFrame=*/page == 0x00 || page == kAllEntries);
    if (!context.Stores(status)) {
        return status;
    }
    if (page == 0x00) {
        context.StoreBytes(protocol_data::kSoftwareVersion, data.data(), QSVRX_MAX_SOFT_VERSION);
    }
    if (page != kAllEntries) {
        context.StoreBytes(protocol_data::kReaderInfoData, data.data(), kAnswerFieldSize);
    }
    if (!context.failed()) {
        context.Fail(context.reader().StoreReaderInfo(page, Answer(data, page)));
    }
    return context.Result(status);
}

int ReadDiagnostic(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 07 00 01 00 00");
    const std::span<std::uint8_t> data = context.CommandData(QSVRX_MAX_READER_INFO);
    if (mode == 0x21) {
        data[0] = context.Byte("03 10 23 00 01 00 00");
    }
    if (context.failed()) {
        return context.error();
    }
    const int status = context.Send(
        [&] { return QSVRX_0x6E_RdDiag(context.handle(), context.bus(), mode, data.data()); });
    if (!context.Stores(status)) {
        return status;
    }
    if (mode != kAllEntries) {
        context.StoreBytes("03 10 07 01 31 00 00", data.data(), kAnswerFieldSize);
    }
    if (!context.failed()) {
        context.reader().StoreDiagnosticData(mode, Answer(data, mode), &context.Diagnostic());
    }
    return context.Result(status);
}

}  // namespace reader_commands
