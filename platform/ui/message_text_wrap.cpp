#include "platform/ui/message_text_wrap.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace ui {

namespace {

// The layout looks along the rest of a word for a place to break each time it ends a line, so
// a word with none (a path of letters, a row of flags) would cost it time in proportion to the
// word's length for every line. It is given the text in windows of about this many bytes:
// every line but the last of a window is as the whole text's layout has it (a line depends
// only on what starts it and on what fits), and the last starts the next window.
constexpr std::size_t kWindowBytes = 2048;

struct AttributesRelease {
    void operator()(PangoAttrList* attributes) const { pango_attr_list_unref(attributes); }
};
using Attributes = std::unique_ptr<PangoAttrList, AttributesRelease>;

struct TextRelease {
    void operator()(gchar* text) const { g_free(text); }
};

bool IsLineEnd(gunichar character) {
    return character == '\n' || character == '\r' || character == 0x2028 || character == 0x2029;
}

// White space that a break leaves out: not the text's own line breaks.
bool IsWhiteAtABreak(gunichar character) {
    return g_unichar_isspace(character) && !IsLineEnd(character);
}

const char* AfterWhite(const char* start, const char* end) {
    while (start < end && IsWhiteAtABreak(g_utf8_get_char(start))) {
        start = g_utf8_next_char(start);
    }
    return start;
}

const char* BeforeWhite(const char* start, const char* end) {
    while (end > start) {
        const char* last = g_utf8_find_prev_char(start, end);
        if (last == nullptr || !IsWhiteAtABreak(g_utf8_get_char(last))) {
            break;
        }
        end = last;
    }
    return end;
}

// How a window of the text is laid out beyond its font: a word broken where it must shows no
// hyphen, which would read as a part of a name; and the white space that opens a line of the
// text (an indent) is no place to break, so that where the first word does not fit beside it,
// the word breaks rather than leaving the indent alone on a line (breaks are kept off from the
// line's start up to and with its first character). `atLineStart`: the window starts a line of
// the text, not a part of one.
Attributes LayoutAttributes(std::string_view window, bool atLineStart) {
    Attributes attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(), pango_attr_insert_hyphens_new(FALSE));
    const char* const begin = window.data();
    const char* const end = begin + window.size();
    const char* lineStart = begin;
    for (const char* at = begin; at < end; at = g_utf8_next_char(at)) {
        const gunichar character = g_utf8_get_char(at);
        if (IsLineEnd(character)) {
            atLineStart = true;
            lineStart = g_utf8_next_char(at);
            continue;
        }
        if (!atLineStart || g_unichar_isspace(character)) {
            continue;
        }
        atLineStart = false;
        if (at > lineStart) {
            PangoAttribute* kept = pango_attr_allow_breaks_new(FALSE);
            kept->start_index = static_cast<guint>(lineStart - begin);
            kept->end_index = static_cast<guint>(g_utf8_next_char(at) - begin);
            pango_attr_list_insert(attributes.get(), kept);
        }
    }
    return attributes;
}

// The end of the window of `text` that starts at `start` and takes about `bytes`: never inside
// a character's bytes, so that the layout is given UTF-8.
std::size_t WindowEnd(std::string_view text, std::size_t start, std::size_t bytes) {
    if (text.size() - start <= bytes) {
        return text.size();
    }
    std::size_t end = start + bytes;
    while (end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return end;
}

// Puts the lines that the layout made into the wrapped text, one after the other.
class WrappedText {
public:
    explicit WrappedText(std::size_t size) { text_.reserve(size + size / 32); }

    // The line [start, end) followed by what lies up to `nextStart` (the text's own line
    // break, or nothing); `brokenAfter`: the layout ended it there only because the line was
    // full.
    void Add(const char* start, const char* end, const char* nextStart, bool brokenAfter) {
        const char* const shownStart = brokenBefore_ ? AfterWhite(start, end) : start;
        if (brokenAfter) {
            const char* const shownEnd = BeforeWhite(shownStart, end);
            if (shownEnd > shownStart) {
                text_ += breakPending_ ? "\n" : "";
                text_.append(shownStart, shownEnd);
                breakPending_ = true;
            }
        } else {
            // The text's line ends here, with its own line break. A line that fits stays as
            // written; the last part of a broken one loses its white space at the end, which
            // the layout lets stand out past the width.
            const char* const shownEnd = brokenBefore_ ? BeforeWhite(shownStart, end) : end;
            text_ += breakPending_ && shownEnd > shownStart ? "\n" : "";
            text_.append(shownStart, shownEnd);
            text_.append(end, nextStart);
            breakPending_ = false;
        }
        brokenBefore_ = brokenAfter;
    }

    // Whether the next line starts a line of the text.
    bool AtLineStart() const { return !brokenBefore_; }

    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    bool brokenBefore_ = false;  // the layout began the next line because the last was full
    bool breakPending_ = false;  // and a part of that line is shown, to be followed by the next
};

// Lays out `window` and adds its lines to `wrapped`: all of them when it ends the text,
// otherwise all but the last. Answers the window's bytes that were added, or 0 when the window
// holds only one line and more of the text is needed to end it.
std::size_t WrapWindow(PangoLayout& layout, std::string_view window, bool endsText,
                       WrappedText& wrapped) {
    pango_layout_set_text(&layout, window.data(), static_cast<int>(window.size()));
    pango_layout_set_attributes(&layout, LayoutAttributes(window, wrapped.AtLineStart()).get());
    GSList* const lines = pango_layout_get_lines_readonly(&layout);
    if (!endsText && (lines == nullptr || lines->next == nullptr)) {
        return 0;
    }
    int attributeCount = 0;
    const PangoLogAttr* const characters =
        pango_layout_get_log_attrs_readonly(&layout, &attributeCount);
    const char* const begin = window.data();
    long lineIndex = 0;  // the line's first character, counted from the window's start
    for (GSList* item = lines; item != nullptr; item = item->next) {
        const auto* line = static_cast<const PangoLayoutLine*>(item->data);
        const auto* next =
            item->next != nullptr ? static_cast<const PangoLayoutLine*>(item->next->data) : nullptr;
        if (next == nullptr && !endsText) {
            return static_cast<std::size_t>(line->start_index);
        }
        const char* const start = begin + line->start_index;
        const char* const end = start + line->length;
        const char* const nextStart = next != nullptr ? begin + next->start_index : end;
        const long nextIndex = lineIndex + g_utf8_pointer_to_offset(start, nextStart);
        // Not at a line break of the text's own (a new paragraph or a line separator).
        const bool brokenAfter =
            next != nullptr && !next->is_paragraph_start &&
            !(nextIndex < attributeCount && characters[nextIndex].is_mandatory_break);
        wrapped.Add(start, end, nextStart, brokenAfter);
        lineIndex = nextIndex;
    }
    return window.size();
}

}  // namespace

std::string WrapText(PangoLayout& layout, std::string_view text, int maxWidth) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::string(text);  // nothing to break, or more than any box can show
    }
    // What the label shows: bytes that are no UTF-8 (and null characters) as U+FFFD.
    const std::unique_ptr<gchar, TextRelease> valid(
        g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    const std::string_view shown(valid.get());

    pango_layout_set_width(&layout, std::clamp(maxWidth, 0, INT_MAX / PANGO_SCALE) * PANGO_SCALE);
    pango_layout_set_wrap(&layout, PANGO_WRAP_WORD_CHAR);
    WrappedText wrapped(shown.size());
    std::size_t start = 0;
    std::size_t windowBytes = kWindowBytes;
    for (;;) {
        const std::size_t end = WindowEnd(shown, start, windowBytes);
        const bool endsText = end == shown.size();
        const std::size_t added =
            WrapWindow(layout, shown.substr(start, end - start), endsText, wrapped);
        if (endsText) {
            break;
        }
        if (added == 0) {
            windowBytes *= 2;  // a line longer than the window: looked at again, whole
            continue;
        }
        start += added;
        windowBytes = kWindowBytes;
    }
    return wrapped.Take();
}

}  // namespace ui
