// Copying a text into a field whose capacity the file format fixes.
//
// Thread-safety: pure function.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `field` becomes `text` when it has at most `maxLength` characters: 0. A longer text is
// refused with -107 (kQsdmErrStringLength) and `field` keeps its value.
int AssignBounded(std::string& field, std::string_view text, std::size_t maxLength);
