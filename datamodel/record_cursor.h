// A read position inside the data that a reader answered, for the transponder record parsers.
//
// Every byte taken advances the caller's position by one, so that a parse that fails leaves
// the position where it stopped. A read that would pass the end of the data received takes
// nothing and fails the cursor, which then takes nothing more; the parser answers -109 (no data
// in the protocol) and keeps what it stored before. Parsers test failed() before they store
// what they read.
//
// Thread-safety: a view; one thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "datamodel/error_codes.h"

class RecordCursor {
public:
    // Reads `data` from `*position`, which follows every byte taken.
    RecordCursor(std::span<const std::uint8_t> data, int* position)
        : data_(data), position_(*position) {}

    int position() const { return position_; }
    bool failed() const { return failed_; }
    // -109 once a read ran past the end, else 0.
    int error() const { return failed_ ? kQsdmErrNoProtocolData : kQsdmOk; }

    // One byte; 0 once the cursor failed.
    std::uint8_t Byte() {
        std::uint8_t value = 0;
        Bytes(&value, 1);
        return value;
    }

    // A 16-bit value, high byte first.
    std::uint16_t Word() {
        std::uint8_t bytes[2] = {};
        Bytes(bytes, 2);
        return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    }

    // `count` bytes into `out` in order; nothing is written when they are not all there.
    void Bytes(std::uint8_t* out, int count) {
        if (Take(count)) {
            std::copy_n(data_.begin() + position_ - count, count, out);
        }
    }

    // The next byte without taking it; false, and the cursor failed, when there is none.
    bool Peek(std::uint8_t* out) {
        if (!Take(1)) {
            return false;
        }
        --position_;
        *out = data_[static_cast<std::size_t>(position_)];
        return true;
    }

    // Passes over `count` bytes.
    void Skip(int count) { Take(count); }

    // Moves to `position`, which must lie inside the data or at its end.
    void MoveTo(std::int64_t position) {
        if (failed_ || position < 0 || position > static_cast<std::int64_t>(data_.size())) {
            failed_ = true;
            return;
        }
        position_ = static_cast<int>(position);
    }

private:
    // Advances over `count` bytes when they lie inside the data; the cursor fails otherwise,
    // and stays failed.
    bool Take(int count) {
        if (failed_ || count < 0 || position_ < 0 ||
            static_cast<std::int64_t>(position_) + count >
                static_cast<std::int64_t>(data_.size())) {
            failed_ = true;
            return false;
        }
        position_ += count;
        return true;
    }

    std::span<const std::uint8_t> data_;
    int& position_;
    bool failed_ = false;
};
