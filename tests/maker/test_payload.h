// The bytes that the close tests send: every byte value, 0xFF (which a network serial port
// sends doubled) among them, in an order that does not repeat within 251 bytes.
// Thread-safety: a pure function.
#pragma once

#include <cstddef>
#include <vector>

namespace vorn_test {

inline std::vector<unsigned char> TestPayload(std::size_t size) {
    std::vector<unsigned char> payload(size);
    for (std::size_t i = 0; i < size; ++i) {
        payload[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    return payload;
}

}  // namespace vorn_test
