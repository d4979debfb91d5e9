// What one run of QSDM_VRXReader::ExecuteCommand gives the code of a command: the library
// handle and bus address, request fields read from the temporary protocol data (memory 10),
// the library call with the frame-support retry, the answer fields written back, and the
// configuration images and records the answer goes to.
//
// Errors collect: the first request field that cannot be read, or the first answer field that
// cannot be written, is kept; later reads answer 0 and later writes are skipped. A command
// tests failed() before it sends, and returns Result(status) at the end.
//
// Internal to the reader object. Thread-safety: lives on the thread of one ExecuteCommand.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "datamodel/memory_image.h"
#include "reader/qsdm_vrx_reader.h"
#include "reader/status_set.h"

class ReaderCommandContext {
public:
    ReaderCommandContext(QSDM_VRXReader& reader, const StatusSet& storedStatuses)
        : reader_(reader), storedStatuses_(storedStatuses) {}

    QSDM_VRXReader& reader() { return reader_; }
    int handle() const { return reader_.GetReaderHandle(); }
    std::uint8_t bus() const { return reader_.GetBusAddress(); }

    // ---- Request fields ----

    std::uint8_t Byte(const char* ac);
    // A field of up to four bytes as a number (the 2-byte integers of the requests).
    int Value(const char* ac);
    // `count` bytes from the start of the field (none for a count of 0).
    void Bytes(const char* ac, std::uint8_t* out, int count);
    // `count` bytes of memory 10 from `address`.
    void BytesAt(int address, std::uint8_t* out, int count);

    // ---- Answer fields ----

    void StoreByte(const char* ac, std::uint8_t value);
    void StoreValue(const char* ac, unsigned int value);
    void StoreBytes(const char* ac, const std::uint8_t* data, int count);

    // Keeps `error` (a negative result) unless an earlier one is kept.
    void Fail(int error);
    bool failed() const { return error_ < 0; }
    int error() const { return error_; }
    // The first kept error, else `status`.
    int Result(int status) const { return failed() ? error_ : status; }

    // Runs the library call. With `retryInAdvancedFrame`, an answer 0x80 (the reader wants the
    // advanced frame) switches the library's reader object to it and runs the call once more.
    template <typename Call>
    int Send(Call call, bool retryInAdvancedFrame = false) {
        int status = call();
        if (retryInAdvancedFrame && status == kStatusAdvancedFrameRequired) {
            reader_.SetFrameSupport(kFrameAdvanced);
            status = call();
        }
        return status;
    }
    // Whether the command stores the data of an answer with `status`.
    bool Stores(int status) const { return storedStatuses_.Contains(status); }

    // ---- Where answers go ----

    // The command data buffer with its first `zeroed` bytes cleared: large requests and the
    // answers of the library functions that write without a length.
    std::span<std::uint8_t> CommandData(std::size_t zeroed);
    MemoryImage& Image(int memoryId) { return *reader_.ImageOf(memoryId); }
    int ConfigBlockSize() const { return reader_.GetConfigBlockSize(); }
    DiagnosticInfo& Diagnostic() { return reader_.diagnosticInfo_; }
    void WaitAfterReset() { reader_.WaitAfterReset(); }
    int BuildOutputRecords(std::uint8_t count, std::uint8_t* records) {
        return reader_.BuildOutputRecords(count, records);
    }
    TransponderTables& Tables() { return reader_.transponderTables_; }
    // Records `result` as the reader's outcome and answers it.
    int Record(int result) { return reader_.RecordLastError(result); }
    // The channel-analysis answer buffer, zeroed.
    std::span<std::uint32_t, kChannelAnalysisWords> ChannelAnalysisData() {
        reader_.channelAnalysisData_.fill(0);
        return reader_.channelAnalysisData_;
    }

private:
    static constexpr int kStatusAdvancedFrameRequired = 0x80;

    QSDM_VRXReader& reader_;
    const StatusSet& storedStatuses_;
    int error_ = 0;
};
