// The key and checksum start value of the reader master database.
//
// Kept here until the program's one place for its keys (datamodel/program_keys.h) is
// available, with the same names and settings, so that the move changes no caller. Each value
// has a built-in default and can be replaced through an environment setting; a setting of the
// wrong form is refused with one line on stderr that names the setting (never its text), and
// the built-in value is kept. The values are secrets of the file format: nothing may log, show
// or store them in the clear.
//
// Thread-safety: each accessor reads its setting once, on first use, and is safe from any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace program_keys {

inline constexpr std::size_t kMasterDatabaseKeyLength = 8;

// The key that the master database's document checksum is continued over.
// Setting VORN_MASTER_DATABASE_KEY: exactly 8 printable ASCII characters.
const std::string& MasterDatabaseKey();

// The start value of the master database's document checksum.
// Setting VORN_MASTER_DATABASE_CRC_START: a 16-bit value as 1 to 4 hexadecimal digits,
// optionally after "0x".
std::uint32_t MasterDatabaseCrcStart();

}  // namespace program_keys
