// Breaking a message's long lines for a message box, by the toolkit's own text layout (Pango):
// a line wider than the box's text may be breaks where the line-breaking rules of its script
// allow (after a space or a slash, between two ideographs), and a word wider than a whole line
// (a path, say) between two characters as the user sees them, so that a flag, an accented
// letter, a joined emoji sequence or a space that carries an accent always stays whole (the
// layout's rules for lines and its dictionary of Thai words alone would break some of them,
// and it would fail where that was the only place to break a line). Lines that fit stay
// exactly as written, with their own spaces and line breaks, so that a short message looks as
// it always did; white space at a line's end never takes it past the width nor pushes a word
// off it. Each broken line reads in the direction its paragraph has unbroken. The text is laid
// out once, a part of bounded length at a time, and its lines are those of one layout of the
// whole text that keeps these characters whole, so the time the breaking takes grows with the
// text's length; a run of white space costs no more than the part of it that a line can show.
// Internal to the framework (it includes the toolkit's layout). Thread-safety: a layout is
// used by one thread at a time.
#pragma once

#include <pango/pango.h>

#include <string>
#include <string_view>

namespace ui {

// `text` (UTF-8) with a line break put in wherever `layout`'s font, in `layout`'s context,
// needs one so that no line is wider than `maxWidth` pixels (at least one character as the user
// sees it stays on each line). The white space at such a break is left out, and so is the white
// space that ends a line of the text where the line would be wider with it than `maxWidth`;
// white space that opens a line of the text is no place to break, unless it is wider than
// `maxWidth` itself: then it is left out too. White space here is white space as the user sees
// it: a space that carries a combining mark shows the mark. A line of a broken paragraph
// that would read in another direction than the paragraph does unbroken (a label lays it out
// as a paragraph of its own, in the direction of its first letter that has one) is led by an
// invisible mark of the paragraph's direction (U+200E or U+200F). Every other character is
// kept, and so are the text's own line breaks; bytes that are no UTF-8, and null characters,
// come back as U+FFFD. `layout` is the tool: its text, attributes, width, wrapping and indent
// are set here; its context's base direction is that of a text without a letter that has one.
std::string WrapText(PangoLayout& layout, std::string_view text, int maxWidth);

}  // namespace ui
