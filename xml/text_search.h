// Forward search in the engine's UTF-16 document text.
//
// Every tag read of the engine is a handful of linear searches over the document, which may
// hold megabytes of base64 text; these helpers compare several characters per step where the
// processor allows it. Results are absolute indexes into `text`, or std::u16string_view::npos.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <string_view>

// First index >= from at which `pattern` starts inside `text`; an empty pattern is found at
// `from` when from <= text.size().
std::size_t FindText(std::u16string_view text, std::u16string_view pattern, std::size_t from);

// First index >= from that holds `c`.
std::size_t FindChar(std::u16string_view text, char16_t c, std::size_t from);
