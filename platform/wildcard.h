// Matching of file names against wildcard patterns as the original platform's file search
// does it: '*' stands for any run of characters, '?' for one character, and letters match
// without regard to case (ASCII).
//
// Thread-safe: a pure function.
#pragma once

#include <string_view>

namespace platform {

bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace platform
