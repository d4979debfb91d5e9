/*
 * Reads up to three dot-separated decimal numbers from the start of the text. A missing point or
 * an unreadable number stops the reading, so "1.2x" gives count 2 and "1." gives count 1.
 */
#include "fwupdate/version_text.h"

#include <charconv>

VersionNumbers ParseVersionText(std::string_view text) {
    VersionNumbers version;
    std::uint32_t* const fields[] = {&version.major, &version.minor, &version.revision};
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    for (std::uint32_t* field : fields) {
        if (version.count > 0) {
            if (position == end || *position != '.') {
                break;
            }
            ++position;
        }
        std::uint32_t value = 0;
        const auto [next, error] = std::from_chars(position, end, value);
        if (error != std::errc{}) {
            break;
        }
        *field = value;
        position = next;
        ++version.count;
    }
    return version;
}
