// The lines of a record text: a firmware image in S-record or Intel HEX form as a file part
// holds it. Lines end at CR or LF; a run of line-end characters separates once, so empty
// lines never show. The text ends at its end or at its first zero byte.
//
// Thread-safety: a value over text that it does not own; one thread at a time.
#pragma once

#include <cstring>
#include <string_view>

class RecordLines {
public:
    explicit RecordLines(std::string_view text)
        : rest_(text.substr(0, ZeroTerminatedLength(text))) {}

    // The next non-empty line without its line end; false at the end of the text.
    bool Next(std::string_view& line) {
        const char* cursor = rest_.data();
        const char* const end = cursor + rest_.size();
        while (cursor != end && IsLineEnd(*cursor)) {
            ++cursor;
        }
        if (cursor == end) {
            rest_ = {};
            return false;
        }
        const char* lineEnd = cursor;
        while (lineEnd != end && !IsLineEnd(*lineEnd)) {
            ++lineEnd;
        }
        line = std::string_view(cursor, static_cast<std::size_t>(lineEnd - cursor));
        rest_ = std::string_view(lineEnd, static_cast<std::size_t>(end - lineEnd));
        return true;
    }

private:
    static bool IsLineEnd(char character) { return character == '\r' || character == '\n'; }

    static std::size_t ZeroTerminatedLength(std::string_view text) {
        if (text.empty()) {
            return 0;  // its data may be a null pointer, which memchr must not see
        }
        const void* zero = std::memchr(text.data(), '\0', text.size());
        return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())
                    : text.size();
    }

    std::string_view rest_;
};
