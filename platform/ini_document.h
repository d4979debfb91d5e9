// The text of an INI settings file as the private-profile functions of the original platform
// see it: "[section]" lines, "key=value" lines, and lines kept as they are (comments starting
// with ';', blank lines, lines without '=', keys before the first section). Section and key
// names compare without regard to case; names and values lose the blanks around them; the
// first of several equal keys counts. Changing a value rewrites only its own line; a new key
// goes after the last line of its section, a new section at the end, so keys stand in the
// order they were written. Everything else of the text, the line ends included, stays.
//
// Thread-safe: const operations may run concurrently; Set needs exclusive access.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
public:
    explicit IniDocument(std::string_view text);

    // The value of `key` in `section`, or nothing when there is no such key.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Sets `key` in `section` to `value`, adding the key and the section where they are
    // missing. False, and nothing changed, when the names or the value cannot stand in the
    // file: an empty name, a line break anywhere, ']' in a section name, '=' in a key, or a
    // key starting with '[' or ';'. A line break would otherwise let a value add keys of its
    // own to the file.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The whole text, each line ended the way the original text ended its lines ("\n" for a
    // text that had none).
    std::string Text() const;

private:
    enum class LineKind { kOther, kSection, kKey };
    struct Line {
        std::string text;
        LineKind kind;
        std::string name;   // section or key name
        std::string value;  // key lines only
    };

    static Line ParseLine(std::string text);

    // Where a key stands, or where a new one would go: after the last line of the first
    // matching section that is not blank.
    struct Position {
        std::optional<std::size_t> keyLine;
        std::optional<std::size_t> insertAfter;
    };
    Position Locate(std::string_view section, std::string_view key) const;

    std::vector<Line> lines_;
    std::string lineEnd_ = "\n";
};

}  // namespace platform
