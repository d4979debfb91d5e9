/*
 * Reads a command's request fields from and writes its answer fields to the reader's data by id,
 * passing each result to Fail so the first negative error is kept and later reads and writes do
 * nothing.
 */
#include "reader/command_context.h"

#include <algorithm>

#include "datamodel/error_codes.h"

std::uint8_t ReaderCommandContext::Byte(const char* ac) {
    std::uint8_t value = 0;
    if (!failed()) {
        Fail(reader_.GetDataById(ac, &value));
    }
    // Also 0 when this read failed, so callers test failed() once after all their reads.
    return failed() ? 0 : value;
}

int ReaderCommandContext::Value(const char* ac) {
    unsigned int value = 0;
    if (!failed()) {
        Fail(reader_.GetDataById(ac, &value));
    }
    return failed() ? 0 : static_cast<int>(value);
}

void ReaderCommandContext::Bytes(const char* ac, std::uint8_t* out, int count) {
    if (!failed() && count > 0) {
        Fail(reader_.GetDataById(ac, out, count));
    }
}

void ReaderCommandContext::BytesAt(int address, std::uint8_t* out, int count) {
    if (!failed()) {
        Fail(reader_.GetData(address, out, count, kMemoryProtocolData));
    }
}

void ReaderCommandContext::StoreByte(const char* ac, std::uint8_t value) {
    if (!failed()) {
        Fail(reader_.SetDataById(ac, value));
    }
}

void ReaderCommandContext::StoreValue(const char* ac, unsigned int value) {
    if (!failed()) {
        Fail(reader_.SetDataById(ac, value));
    }
}

void ReaderCommandContext::StoreBytes(const char* ac, const std::uint8_t* data, int count) {
    if (!failed() && count > 0) {
        Fail(reader_.SetDataById(ac, data, count));
    }
}

void ReaderCommandContext::Fail(int error) {
    // Non-negative results are ignored and a later error never replaces the first: Fail(-106) then
    // Fail(-3) keeps -106.
    if (error < 0 && !failed()) {
        error_ = error;
    }
}

std::span<std::uint8_t> ReaderCommandContext::CommandData(std::size_t zeroed) {
    std::vector<std::uint8_t>& data = reader_.commandData_;
    // The clear is clamped to the buffer size; the span views the reader's own vector.
    std::fill_n(data.begin(), std::min(zeroed, data.size()), 0);
    return data;
}
