// Base64 of RFC 4648 (standard alphabet, "=" fill, no line breaks) for the binary data blocks
// of documents, and the filter that readers apply before decoding.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

// Keeps only the characters of the alphabet (letters, digits, "+", "/"): line breaks, blanks
// and the closing "=" of a padded text are dropped, so that a padded text decodes to its exact
// length.
std::string Base64AlphabetOnly(std::string_view text);
