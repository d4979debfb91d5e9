/*
 * Converts between the program's bytes and the toolkit's text, one shown character for each
 * character read from the bytes. ShownText keeps the bytes beside the shown text so that an edit
 * can be mapped back onto them. It stores each character's byte offset only when the shown text
 * does not convert back to the same bytes; otherwise it finds an offset by converting a prefix.
 */
#include "platform/ui/shown_text.h"

#include <algorithm>

#include "platform/text_conversion.h"

namespace ui::detail {

wxString FromUtf8(std::string_view text) {
    wxString shown;
    shown.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const platform::Utf8Character character = platform::ReadUtf8Character(text, offset);
        shown += wxUniChar(static_cast<wxUint32>(character.codePoint));
        offset += character.bytes;
    }
    return shown;
}

std::string ToUtf8(const wxString& text) {
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

ShownText::ShownText(std::string bytes) : bytes_(std::move(bytes)) {
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; offset < bytes_.size();) {
        const platform::Utf8Character character = platform::ReadUtf8Character(bytes_, offset);
        shown_ += wxUniChar(static_cast<wxUint32>(character.codePoint));
        offsets.push_back(offset);
        offset += character.bytes;
    }
    // Offsets are kept only when the round trip differs, with the byte length as a last entry.
    if (ToUtf8(shown_) != bytes_) {
        offsets.push_back(bytes_.size());
        offsets_ = std::move(offsets);
    }
}

std::size_t ShownText::ByteOffsetOf(std::size_t character) const {
    if (offsets_.empty()) {
        return ToUtf8(shown_.substr(0, character)).size();
    }
    // A character past the last one gets the final entry, the byte length.
    return offsets_[std::min(character, offsets_.size() - 1)];
}

std::string ShownText::BytesAfterEdit(const wxString& nowShown) const {
    if (nowShown == shown_) {
        return bytes_;
    }
    if (offsets_.empty()) {
        return ToUtf8(nowShown);
    }
    const std::size_t before = shown_.length();
    const std::size_t after = nowShown.length();
    std::size_t head = 0;
    // Head and tail count the equal characters at the start and the end, and the tail never
    // reaches into the head. For example, "abc" edited to "aXc" gives head 1 and tail 1, so only
    // shown character 1 is replaced, by the UTF-8 of "X".
    while (head < before && head < after && shown_[head] == nowShown[head]) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < before - head && tail < after - head &&
           shown_[before - 1 - tail] == nowShown[after - 1 - tail]) {
        ++tail;
    }
    return BytesAfterReplace(head, before - tail,
                             ToUtf8(nowShown.substr(head, after - head - tail)));
}

std::string ShownText::BytesAfterReplace(std::size_t from, std::size_t to,
                                         std::string_view bytes) const {
    const std::size_t length = shown_.length();
    from = std::min(from, length);
    to = std::clamp(to, from, length);
    const std::size_t start = ByteOffsetOf(from);
    const std::size_t end = ByteOffsetOf(to);
    std::string result = bytes_.substr(0, start);
    result += bytes;
    result += bytes_.substr(end);
    return result;
}

}  // namespace ui::detail
