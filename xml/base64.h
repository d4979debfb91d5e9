// Base64 of RFC 4648 (standard alphabet, "=" fill, no line breaks) for the binary data blocks
// of documents, and the filter that readers apply before decoding.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Keeps only the characters of the alphabet (letters, digits, "+", "/"): line breaks, blanks
// and the closing "=" of a padded text are dropped, so that a padded text decodes to its exact
// length.
std::string Base64AlphabetOnly(std::string_view text);

// The bytes of a data text as a document holds it: each character's low byte, characters
// outside the alphabet dropped, then decoded as QSDM_XmlParser_Base::Base64Decode does (a last
// group of r characters gives r - 1 bytes). One pass without copies of the text, as large
// images need.
std::vector<std::uint8_t> Base64DecodeLowBytes(std::u16string_view text);
// The same for a text of one byte per character.
std::vector<std::uint8_t> Base64DecodeLowBytes(std::string_view text);
