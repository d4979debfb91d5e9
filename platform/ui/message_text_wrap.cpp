#include "platform/ui/message_text_wrap.h"

namespace ui {

namespace {

// The number of characters of `rest` from its start that fit into `maxWidth`; one at least.
std::size_t FittingLength(std::wstring_view rest, int maxWidth, const TextWidth& widthOf) {
    // The widths of a text's beginnings grow with their length, so the longest that fits is
    // found by halving.
    std::size_t fits = 1;
    std::size_t tooLong = rest.size() + 1;
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        if (widthOf(rest.substr(0, middle)) <= maxWidth) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    return fits;
}

}  // namespace

std::vector<std::wstring> WrapLine(std::wstring_view line, int maxWidth, const TextWidth& widthOf) {
    std::vector<std::wstring> lines;
    std::wstring_view rest = line;
    while (widthOf(rest) > maxWidth) {
        const std::size_t fitting = FittingLength(rest, maxWidth, widthOf);
        // The last space that still fits (or that directly follows what fits) ends the line.
        std::size_t end = rest.find_last_of(L' ', fitting);
        std::size_t next = end;
        if (end == std::wstring_view::npos || rest.find_first_not_of(L' ') > end) {
            end = fitting;  // no space to break at: the word breaks
            next = fitting;
        } else {
            while (end > 0 && rest[end - 1] == L' ') {
                --end;
            }
            next = rest.find_first_not_of(L' ', next);
        }
        lines.emplace_back(rest.substr(0, end));
        if (next == std::wstring_view::npos || next >= rest.size()) {
            return lines;
        }
        rest.remove_prefix(next);
    }
    lines.emplace_back(rest);
    return lines;
}

std::wstring WrapText(std::wstring_view text, int maxWidth, const TextWidth& widthOf) {
    std::wstring wrapped;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(L'\n', start);
        const std::wstring_view line = text.substr(
            start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
        const std::vector<std::wstring> lines = WrapLine(line, maxWidth, widthOf);
        for (std::size_t index = 0; index < lines.size(); ++index) {
            wrapped += (index > 0 ? L"\n" : L"") + lines[index];
        }
        if (end == std::wstring_view::npos) {
            return wrapped;
        }
        wrapped += L'\n';
        start = end + 1;
    }
}

}  // namespace ui
