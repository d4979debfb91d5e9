// Multi-byte values of the reader's information pages, which the reader sends most significant
// byte first.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

inline std::uint32_t BigEndianValue(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t index = 0; index < count; ++index) {
        value = value << 8 | bytes[index];
    }
    return value;
}
