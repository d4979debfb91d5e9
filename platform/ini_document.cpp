/*
 * Keeps an INI text as a list of parsed lines, each with its raw text, so that Text gives back
 * untouched lines exactly. The constructor splits the text on '\n', and ParseLine classifies each
 * line. Locate finds a key, or the place for a new one, and both Find and Set build on it. Set
 * reparses every line it writes, so that the kind, name and value of each line always agree with
 * its text.
 */
#include "platform/ini_document.h"

#include "platform/ascii.h"

namespace platform {
namespace {

std::string_view TrimBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
    bool sawCrLf = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last piece with no '\n' is the final line. A text that ends in '\n' gets no empty
        // final line, so Text puts back exactly one line end.
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            sawCrLf = true;
        }
        lines_.push_back(ParseLine(std::string(line)));
    }
    // A single CRLF line anywhere makes every line of the output end in "\r\n".
    if (sawCrLf) {
        lineEnd_ = "\r\n";
    }
}

IniDocument::Line IniDocument::ParseLine(std::string text) {
    const std::string_view content = TrimBlanks(text);
    if (!content.empty() && content.front() == '[') {
        // For "[Main]", find gives 5 and substr(1, 4) gives "Main". For "[Main" with no ']', npos
        // - 1 reaches the end, so the name is still "Main".
        const std::string_view inside = content.substr(1, content.find(']') - 1);
        return {std::move(text), LineKind::kSection, std::string(TrimBlanks(inside)), {}};
    }
    const std::size_t equals = content.find('=');
    // Emptiness is checked before front(). Keys before the first section are parsed as keys, but
    // Locate never looks at them because no section is open yet.
    if (content.empty() || content.front() == ';' || equals == content.npos) {
        return {std::move(text), LineKind::kOther, {}, {}};
    }
    // Only the first '=' splits the line: "a = b = c" gives the name "a" and the value "b = c".
    std::string name(TrimBlanks(content.substr(0, equals)));
    std::string value(TrimBlanks(content.substr(equals + 1)));
    return {std::move(text), LineKind::kKey, std::move(name), std::move(value)};
}

IniDocument::Position IniDocument::Locate(std::string_view section, std::string_view key) const {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    Position position;
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == LineKind::kSection) {
            inSection = EqualsIgnoringCase(line.name, section);
            // Only the first matching section moves the insertion point. A repeated section is
            // still searched for the key but is never written into.
            inFirstSection = inSection && !position.insertAfter;
            if (inFirstSection) {
                position.insertAfter = i;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (line.kind == LineKind::kKey && EqualsIgnoringCase(line.name, key)) {
            position.keyLine = i;
            return position;
        }
        // Blank lines do not move the insertion point. For "[A]", "x=1", "", "[B]", insertAfter
        // stays at 1, so a new key goes before the blank line.
        if (inFirstSection && !TrimBlanks(line.text).empty()) {
            position.insertAfter = i;
        }
    }
    return position;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    const Position position = Locate(section, key);
    if (!position.keyLine) {
        return std::nullopt;
    }
    return lines_[*position.keyLine].value;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    // The empty checks come first, so key.front() is only read on a non-empty key.
    const bool storable = !section.empty() && !key.empty() && !HasLineBreak(section) &&
                          !HasLineBreak(key) && !HasLineBreak(value) &&
                          section.find(']') == section.npos && key.find('=') == key.npos &&
                          key.front() != '[' && key.front() != ';';
    if (!storable) {
        return false;
    }
    const Position position = Locate(section, key);
    if (position.keyLine) {
        // The key keeps the spelling it has in the file.
        Line& line = lines_[*position.keyLine];
        // The line is rebuilt as "name=value", so blanks that stood around '=' are lost. ParseLine
        // also trims the value, so Find returns it without its outer blanks.
        line = ParseLine(line.name + "=" + std::string(value));
        return true;
    }
    std::string keyLine = std::string(key) + "=" + std::string(value);
    if (position.insertAfter) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*position.insertAfter + 1),
                      ParseLine(std::move(keyLine)));
        return true;
    }
    // A new section is set off from the text before it by one blank line, unless the document is
    // empty or already ends in a blank line.
    if (!lines_.empty() && !TrimBlanks(lines_.back().text).empty()) {
        lines_.push_back(ParseLine(""));
    }
    lines_.push_back(ParseLine("[" + std::string(section) + "]"));
    lines_.push_back(ParseLine(std::move(keyLine)));
    return true;
}

std::string IniDocument::Text() const {
    std::string text;
    // Every line, the last one included, gets lineEnd_, so the output always ends with a line end.
    for (const Line& line : lines_) {
        text += line.text;
        text += lineEnd_;
    }
    return text;
}

}  // namespace platform
