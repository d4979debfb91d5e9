// A set of reader status bytes: which answers of a command carry data that is kept.
//
// Thread-safety: a constant value.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

class StatusSet {
public:
    constexpr StatusSet(std::initializer_list<std::uint8_t> statuses) {
        for (std::uint8_t status : statuses) {
            bits_[status / 64] |= std::uint64_t{1} << (status % 64);
        }
    }
    // False for every negative result.
    constexpr bool Contains(int status) const {
        return status >= 0 && status <= 0xFF && ((bits_[status / 64] >> (status % 64)) & 1) != 0;
    }

private:
    std::array<std::uint64_t, 4> bits_{};
};
