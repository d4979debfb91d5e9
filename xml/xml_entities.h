// The five predefined XML entities of element values.
//
// Decoding runs once over the value, so "&amp;lt;" reads back as "&lt;": a value that holds
// an entity name literally survives a write and a read unchanged. Other references ("&#60;",
// unknown names, a lone "&") are left as they stand.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

std::u16string DecodeEntities(std::u16string_view value);
// The same for a text of one byte per character, each byte the character of its value.
std::u16string DecodeEntities(std::string_view value);

// Appends `value` with "&", "<", ">", the double quote and the apostrophe written as entities.
void AppendEscaped(std::u16string_view value, std::u16string& out);
