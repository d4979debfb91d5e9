// Lists of reader types, as the rules of the reader-information pages name them.
//
// Thread-safety: a function without state.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

using ReaderTypeList = std::initializer_list<std::uint32_t>;

inline bool IsOneOf(std::uint32_t readerType, ReaderTypeList types) {
    return std::ranges::find(types, readerType) != types.end();
}
