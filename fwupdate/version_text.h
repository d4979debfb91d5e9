// The version texts of firmware parts ("1.2.3", "01.09.03"): up to three decimal numbers
// separated by points, read from the start of the text as far as they go. Versions compare as
// MakeFirmwareVersion numbers (xml/fw_update_records.h).
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

struct VersionNumbers {
    int count = 0;  // how many numbers the text began with (0 to 3)
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t revision = 0;
};

// Numbers too large for 32 bits end the reading like any other character that does not fit.
VersionNumbers ParseVersionText(std::string_view text);
