// Texts of the reader protocol library: its own error codes, the reader's status bytes, and
// a result (status or error of any of the maker's libraries) as one line.
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace maker::qsvrx {

// The text of a code of -4099 to -4001, or an empty text when the code has none.
std::string ErrorText(int code);
std::string StatusText(std::uint8_t status);
// "status 0x19: ..." for a status, "error -1208: ..." for an error of any library.
std::string ResultText(int result);

}  // namespace maker::qsvrx
