// Breaking a message's long lines for a message box: a line wider than the box's text may be
// is broken at its spaces, and a word wider than a whole line (a path, say) where it must.
// Lines that fit stay exactly as written, with their own spaces, so that a short message looks
// as it always did. Works on wide characters, so that a break never splits one.
// Thread-safety: pure functions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The width of a piece of text in pixels, as the box's font draws it.
using TextWidth = std::function<int(std::wstring_view)>;

// `line` (without a line break) as the lines of at most `maxWidth` pixels that it breaks into:
// each ends before a space where one lets as much of the line fit as can; the spaces at a break
// are left out. A line that fits comes back whole; a part without a space that fits is cut after
// as many characters as fit, and after one at least.
std::vector<std::wstring> WrapLine(std::wstring_view line, int maxWidth, const TextWidth& widthOf);

// `text` with every line wider than `maxWidth` broken as WrapLine does, joined by "\n".
std::wstring WrapText(std::wstring_view text, int maxWidth, const TextWidth& widthOf);

}  // namespace ui
