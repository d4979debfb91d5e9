#include "platform/ui/message_text_wrap.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

namespace {

// The layout looks along the rest of a word for a place to break each time it ends a line, so
// a word with none (a path of letters, a row of flags) would cost it time in proportion to the
// word's length for every line. It is given a paragraph in windows of about this many bytes.
constexpr std::size_t kWindowBytes = 2048;
// What the layout makes of a window's last characters depends on what follows them: the
// dictionary that finds Thai words reads about a dozen characters on, and a line's end is
// looked for a little past the width. So a window's lines are taken only up to this many
// characters before its cut, the rest are laid out again with the next window; and the next
// window is given at least as many characters before its start, so that the words, scripts
// and directions there are those of the whole paragraph. (What lies farther off still counts,
// in the rules of bidirectional text, for the direction of a bracket whose partner it is, and
// of a run of digits and signs longer than the margin: a window can lay these out in another
// direction than the whole paragraph does, which can move the end of a line where Thai stands
// beside them, as its words are looked for in each run of one direction apart.)
constexpr long kMarginChars = 64;
// The white space at a line's end is measured this many characters at first, then twice as
// many as before each time: a line seldom ends in more.
constexpr std::size_t kFirstWhiteMeasured = 16;

constexpr gunichar kLineSeparator = 0x2028;
// Invisible, strong in their direction: a line led by one takes that direction.
constexpr char kLeftToRightMark[] = "\u200E";
constexpr char kRightToLeftMark[] = "\u200F";
constexpr std::size_t kMarkBytes = sizeof kLeftToRightMark - 1;

struct AttributesRelease {
    void operator()(PangoAttrList* attributes) const { pango_attr_list_unref(attributes); }
};
using Attributes = std::unique_ptr<PangoAttrList, AttributesRelease>;

struct TextRelease {
    void operator()(gchar* text) const { g_free(text); }
};

bool IsLineEnd(gunichar character) {
    return character == '\n' || character == '\r' || character == kLineSeparator ||
           character == 0x2029;
}

// White space that a break leaves out: not the text's own line breaks.
bool IsWhiteAtABreak(gunichar character) {
    return g_unichar_isspace(character) && !IsLineEnd(character);
}

// Whether the character at `at` is one as the user sees it on its own: what follows it before
// `end` (a combining mark, a joiner) does not belong to it. A space that carries an accent
// shows the accent, and is no white space.
bool StandsAlone(const char* at, const char* end) {
    const char* const next = g_utf8_next_char(at);
    if (next >= end || static_cast<unsigned char>(*next) < 0x80) {
        return true;
    }
    PangoLogAttr places[3];
    pango_default_break(at, static_cast<int>(g_utf8_next_char(next) - at), nullptr, places, 3);
    return places[1].is_char_break;
}

bool IsWhiteAt(const char* at, const char* end) {
    return IsWhiteAtABreak(g_utf8_get_char(at)) && StandsAlone(at, end);
}

const char* AfterWhite(const char* start, const char* end) {
    while (start < end && IsWhiteAt(start, end)) {
        start = g_utf8_next_char(start);
    }
    return start;
}

const char* BeforeWhite(const char* start, const char* end) {
    while (end > start) {
        const char* last = g_utf8_find_prev_char(start, end);
        if (last == nullptr || !IsWhiteAt(last, end)) {
            break;
        }
        end = last;
    }
    return end;
}

// A direction as a line is laid out in it: left to right or right to left.
PangoDirection Resolved(PangoDirection direction) {
    return direction == PANGO_DIRECTION_RTL || direction == PANGO_DIRECTION_WEAK_RTL ||
                   direction == PANGO_DIRECTION_TTB_LTR
               ? PANGO_DIRECTION_RTL
               : PANGO_DIRECTION_LTR;
}

// The direction of the text's first letter that has one (neutral when none has): the layout
// gives a paragraph that direction. Its own rule, asked of it as it asks itself.
PangoDirection FirstStrongDirection(std::string_view text) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    return pango_find_base_dir(text.data(), static_cast<gint>(text.size()));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

const char* MarkOf(PangoDirection direction) {
    return direction == PANGO_DIRECTION_RTL ? kRightToLeftMark : kLeftToRightMark;
}

void KeepBreaksOff(PangoAttrList& attributes, std::size_t start, std::size_t end) {
    PangoAttribute* kept = pango_attr_allow_breaks_new(FALSE);
    kept->start_index = static_cast<guint>(start);
    kept->end_index = static_cast<guint>(end);
    pango_attr_list_insert(&attributes, kept);
}

// Where the layout's own rules, without attributes, allow a line or a character to end, by
// character of `text` (and one more for its end).
std::vector<PangoLogAttr> DefaultBreaks(std::string_view text) {
    const auto length = static_cast<int>(text.size());
    const auto count = static_cast<std::size_t>(g_utf8_strlen(text.data(), length)) + 1;
    std::vector<PangoLogAttr> breaks(count);
    pango_default_break(text.data(), length, nullptr, breaks.data(), static_cast<int>(count));
    return breaks;
}

// A part of a text, in bytes: [start, end).
struct Span {
    std::size_t start;
    std::size_t end;
};

// The layout's rules for lines allow a break inside some characters as the user sees them,
// where its rules for characters allow none: after a space before a combining mark or a
// joiner, before an emoji modifier that no emoji base precedes. A line ended there tears the
// character apart; and where such a place is the only one to break in the first run of a full
// line, the layout looks for a place between characters instead, finds none and fails an
// assertion, which ends the program. These are the characters of `text` with such a place.
std::vector<Span> BreakableCharacters(std::string_view text) {
    const std::vector<PangoLogAttr> breaks = DefaultBreaks(text);
    std::vector<Span> characters;
    const char* at = text.data();
    std::size_t characterStart = 0;
    bool breakable = false;
    for (std::size_t index = 0; index + 1 < breaks.size(); ++index) {
        const auto offset = static_cast<std::size_t>(at - text.data());
        const PangoLogAttr& place = breaks[index];
        if (index == 0 || place.is_char_break) {
            if (breakable) {
                characters.push_back({characterStart, offset});
            }
            characterStart = offset;
            breakable = false;
        } else if (place.is_line_break && !place.is_mandatory_break) {
            breakable = true;
        }
        at = g_utf8_next_char(at);
    }
    if (breakable) {
        characters.push_back({characterStart, text.size()});
    }
    return characters;
}

// Where the lines of one paragraph of the text break, as one layout of the whole paragraph has
// them, found a window at a time. The layout is given a window led by a mark of the paragraph's
// direction (which a window that starts inside the paragraph could not find in its own
// letters) and, unless the window starts the paragraph, by the text before it, from the start
// of an earlier line: its first line is kept to that text (no break inside it, no width for
// it) and ends where the window starts, so that the lines after it are laid out as in the
// whole paragraph.
class ParagraphLines {
public:
    ParagraphLines(PangoLayout& layout, std::string_view paragraph, PangoDirection direction,
                   int maxWidth)
        : layout_(layout),
          paragraph_(paragraph),
          mark_(MarkOf(direction)),
          width_(std::clamp(maxWidth, 0, INT_MAX / PANGO_SCALE) * PANGO_SCALE),
          keptWhole_(BreakableCharacters(paragraph)) {}

    // The offsets at which the line of the text [start, end) breaks because it is full: it
    // begins at the paragraph's start or after a line separator and ends before its white
    // space at the end (which would count as width in the layout, and not only at a break).
    std::vector<std::size_t> Break(std::size_t start, std::size_t end) {
        lineStarts_.push_back(start);
        std::vector<std::size_t> breaks;
        const std::size_t lineStart = start;
        std::size_t windowBytes = kWindowBytes;
        while (start < end) {
            const std::size_t windowEnd = WindowEnd(start, end, windowBytes);
            const std::size_t before = breaks.size();
            const std::size_t next =
                LayOutWindow(start, windowEnd, start == lineStart, windowEnd == end, breaks);
            if (next == end) {
                break;
            }
            if (breaks.size() == before) {
                windowBytes *= 2;  // a line longer than the window: looked at again, whole
                continue;
            }
            start = next;
            windowBytes = kWindowBytes;
        }
        return breaks;
    }

    // Whether [start, bodyEnd) on one line, followed by its white space up to `end`, is no
    // wider than the width. White space only widens a line, so it is measured a growing part at
    // a time, and a long run of it is no longer laid out than the part that shows it too wide:
    // on a line of unbounded width the layout measures the whole line again for every tab, and
    // past some tens of thousands of tabs their places overflow its numbers, which keeps it
    // looking for the next tab's place for minutes, warning all the while.
    bool FitsUnbroken(std::size_t start, std::size_t bodyEnd, std::size_t end) {
        pango_layout_set_attributes(&layout_, nullptr);
        pango_layout_set_indent(&layout_, 0);
        pango_layout_set_width(&layout_, -1);
        const char* const whiteEnd = paragraph_.data() + end;
        const char* measuredEnd = paragraph_.data() + bodyEnd;
        for (std::size_t whiteCount = kFirstWhiteMeasured; measuredEnd < whiteEnd;
             whiteCount *= 2) {
            for (std::size_t count = 0; count < whiteCount && measuredEnd < whiteEnd; ++count) {
                measuredEnd = g_utf8_next_char(measuredEnd);
            }
            const std::string text = mark_ + std::string(paragraph_.data() + start, measuredEnd);
            pango_layout_set_text(&layout_, text.data(), static_cast<int>(text.size()));
            int width = 0;
            pango_layout_get_size(&layout_, &width, nullptr);
            if (width > width_) {
                return false;
            }
        }
        return true;
    }

private:
    // The end of the window that starts at `start` and takes about `bytes` of [start, end):
    // never inside a character's bytes, so that the layout is given UTF-8.
    std::size_t WindowEnd(std::size_t start, std::size_t end, std::size_t bytes) const {
        if (end - start <= bytes) {
            return end;
        }
        std::size_t cut = start + bytes;
        while (cut > start + 1 && (static_cast<unsigned char>(paragraph_[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        return cut;
    }

    // The latest known start of a line at least the margin before `start`, else the earliest.
    std::size_t ContextStart(std::size_t start) const {
        for (auto known = lineStarts_.rbegin(); known != lineStarts_.rend(); ++known) {
            if (*known < start &&
                g_utf8_pointer_to_offset(paragraph_.data() + *known, paragraph_.data() + start) >=
                    kMarginChars) {
                return *known;
            }
        }
        return lineStarts_.front();
    }

    // Gives the layout the mark, the text before the window from `context` on and the window
    // [start, end). `atLineStart`: the window starts a line of the text.
    void SetWindow(std::size_t context, std::size_t start, std::size_t end, bool atLineStart) {
        text_ = mark_;
        text_.append(paragraph_.data() + context, end - context);
        Attributes attributes(pango_attr_list_new());
        // A word broken where it must shows no hyphen, which would read as a part of a name.
        pango_attr_list_insert(attributes.get(), pango_attr_insert_hyphens_new(FALSE));
        const std::size_t windowStart = kMarkBytes + (start - context);
        if (context < start) {
            KeepBreaksOff(*attributes, 0, windowStart);
        }
        // The mark stays with the window's first character; and the white space that opens a
        // line of the text (an indent) is no place to break, so that where the first word does
        // not fit beside it, the word breaks rather than leaving the indent alone on a line. An
        // indent wider than a line is white space at a break like any other, left out.
        if (context == start || atLineStart) {
            const char* const textEnd = text_.data() + text_.size();
            const char* const first = text_.data() + windowStart;
            const char* word = first;
            if (atLineStart) {
                const char* const indentEnd = AfterWhite(first, textEnd);
                if (FitsUnbroken(start, start,
                                 start + static_cast<std::size_t>(indentEnd - first))) {
                    word = indentEnd;
                }
            }
            if (word < textEnd) {
                KeepBreaksOff(*attributes, context < start ? windowStart : 0,
                              static_cast<std::size_t>(g_utf8_next_char(word) - text_.data()));
            }
        }
        // No line ends inside a character of the window that is to be kept whole.
        auto character = std::lower_bound(
            keptWhole_.begin(), keptWhole_.end(), start,
            [](const Span& span, std::size_t offset) { return span.start < offset; });
        for (; character != keptWhole_.end() && character->start < end; ++character) {
            KeepBreaksOff(*attributes, kMarkBytes + (character->start - context),
                          kMarkBytes + (std::min(character->end, end) - context));
        }
        pango_layout_set_text(&layout_, text_.data(), static_cast<int>(text_.size()));
        pango_layout_set_attributes(&layout_, attributes.get());
        pango_layout_set_auto_dir(&layout_, TRUE);
        pango_layout_set_alignment(&layout_, PANGO_ALIGN_LEFT);
        pango_layout_set_width(&layout_, width_);
        pango_layout_set_wrap(&layout_, PANGO_WRAP_WORD_CHAR);
        // The text before the window gets a first line of no width: it breaks at the first
        // place it may, the window's start.
        pango_layout_set_indent(&layout_, context < start ? width_ : 0);
    }

    // The layout's line that starts at the window's start, when there is one.
    GSList* WindowFirstLine(std::size_t context, std::size_t start) const {
        GSList* const lines = pango_layout_get_lines_readonly(&layout_);
        if (context == start) {
            return lines;
        }
        const auto windowStart = static_cast<int>(kMarkBytes + (start - context));
        for (GSList* item = lines; item != nullptr; item = item->next) {
            const int lineStart = static_cast<const PangoLayoutLine*>(item->data)->start_index;
            if (lineStart >= windowStart) {
                return lineStart == windowStart ? item : nullptr;
            }
        }
        return nullptr;
    }

    // `context`, or a later place if the text from there to `start` holds a place where the
    // layout breaks a line whatever it is told (a line separator, or after a hyphen or a
    // zero-width space): past the last such place. The text before the window must hold none,
    // else its first line could not end at the window's start (and the layout, told to break
    // nowhere but finding it may, fails an assertion and ends the program).
    std::size_t ContextWithoutForcedBreaks(std::size_t context, std::size_t start) const {
        const std::string before = mark_ + std::string(paragraph_.substr(context, start - context));
        const int length = static_cast<int>(before.size());
        std::vector<PangoLogAttr> attributes = DefaultBreaks(before);
        const auto count = static_cast<int>(attributes.size());
        Attributes keptOff(pango_attr_list_new());
        KeepBreaksOff(*keptOff, 0, before.size());
        pango_attr_break(before.data(), length, keptOff.get(), 0, attributes.data(), count);
        for (int at = count - 2; at > 0; --at) {
            if (attributes[static_cast<std::size_t>(at)].is_line_break) {
                const char* const place = g_utf8_offset_to_pointer(before.data(), at);
                return context + static_cast<std::size_t>(place - before.data()) - kMarkBytes;
            }
        }
        return context;
    }

    // The character as the user sees it, in the paragraph, that a line after `first` starts
    // inside, as the layout laid the text out from `context` on; none when every line starts
    // between two characters.
    std::optional<Span> TornCharacter(GSList* first, std::size_t context) const {
        int count = 0;
        const PangoLogAttr* const places = pango_layout_get_log_attrs_readonly(&layout_, &count);
        const char* const text = text_.data();
        const char* at = text;
        int index = 0;  // of the character at `at`
        for (GSList* item = first->next; item != nullptr; item = item->next) {
            const char* const lineStart =
                text + static_cast<const PangoLayoutLine*>(item->data)->start_index;
            for (; at < lineStart; at = g_utf8_next_char(at)) {
                ++index;
            }
            if (index >= count || places[index].is_cursor_position) {
                continue;
            }
            int from = index;
            while (from > 0 && !places[from].is_cursor_position) {
                --from;
            }
            int to = index;
            while (to + 1 < count && !places[to].is_cursor_position) {
                ++to;
            }
            const auto offset = [&](int character) {
                const auto byte =
                    static_cast<std::size_t>(g_utf8_offset_to_pointer(text, character) - text);
                return context + std::max(byte, kMarkBytes) - kMarkBytes;
            };
            return Span{offset(from), offset(to)};
        }
        return std::nullopt;
    }

    // Keeps `character` whole from now on; false when it already was.
    bool KeepWhole(Span character) {
        const auto place = std::lower_bound(
            keptWhole_.begin(), keptWhole_.end(), character.start,
            [](const Span& span, std::size_t offset) { return span.start < offset; });
        if (place != keptWhole_.end() && place->start == character.start) {
            return false;
        }
        keptWhole_.insert(place, character);
        return true;
    }

    // Lays out the window [start, end) and adds to `breaks` where its lines break: all of them
    // when it ends the line of the text, otherwise those that the margin before its cut leaves
    // sure. Answers where the window's last such line ends. `atLineStart`: the window starts a
    // line of the text.
    std::size_t LayOutWindow(std::size_t start, std::size_t end, bool atLineStart, bool endsLine,
                             std::vector<std::size_t>& breaks) {
        std::size_t context =
            start == 0 ? 0 : ContextWithoutForcedBreaks(ContextStart(start), start);
        GSList* first = nullptr;
        for (;;) {
            SetWindow(context, start, end, atLineStart);
            first = WindowFirstLine(context, start);
            if (first == nullptr) {
                // Should the layout not end the first line at the window's start after all, the
                // window is laid out on its own.
                context = start;
                continue;
            }
            // Its dictionary of Thai words can end a line before a Thai mark that the rules for
            // characters keep with the character before it: the window is laid out again with
            // that character kept whole.
            const std::optional<Span> torn = TornCharacter(first, context);
            if (!torn || !KeepWhole(*torn)) {
                break;
            }
        }
        int sure = static_cast<int>(text_.size());
        if (!endsLine) {
            const char* at = text_.data() + text_.size();
            for (long count = 0; count < kMarginChars && at > text_.data(); ++count) {
                at = g_utf8_prev_char(at);
            }
            sure = static_cast<int>(at - text_.data());
        }
        std::size_t lineStart = start;
        for (GSList* item = first->next; item != nullptr; item = item->next) {
            const int index = static_cast<const PangoLayoutLine*>(item->data)->start_index;
            if (index > sure) {
                break;
            }
            lineStart = context + static_cast<std::size_t>(index) - kMarkBytes;
            breaks.push_back(lineStart);
            lineStarts_.push_back(lineStart);
        }
        return endsLine ? end : lineStart;
    }

    PangoLayout& layout_;
    const std::string_view paragraph_;
    const std::string mark_;
    const int width_;
    std::vector<Span> keptWhole_;          // characters no line ends inside, in the text's order
    std::string text_;                     // what the layout was given last
    std::vector<std::size_t> lineStarts_;  // of the whole paragraph's lines, known so far
};

// Puts the lines together as the message box's label gets them. The label lays out each line
// of them as a paragraph of its own, which takes its direction from its first letter that has
// one (or, having none, from the line before it): a line that would so read the other way than
// its paragraph of the text does unbroken is led by a mark of the paragraph's direction.
class WrappedText {
public:
    WrappedText(std::size_t size, PangoDirection firstDirection) : shownBefore_(firstDirection) {
        text_.reserve(size + size / 32);
    }

    // A paragraph of the text begins, which reads in `direction` unbroken.
    void StartParagraph(PangoDirection direction) {
        direction_ = direction;
        shownInLine_ = false;
    }

    // A part of the current line of the text, shown as it stands.
    void Add(std::string_view part) { pending_ += part; }

    // Nothing is shown since the last line break, and that is a CR: an LF now would make one
    // line break of the two.
    bool AfterCarriageReturn() const {
        return pending_.empty() && !text_.empty() && text_.back() == '\r';
    }

    // A part of the current line of the text that a break begins or ends, without its white
    // space there; nothing when only white space is left.
    void AddBroken(const char* start, const char* end, bool brokenBefore, bool brokenAfter) {
        const char* const shownStart = brokenBefore ? AfterWhite(start, end) : start;
        const char* const shownEnd = brokenAfter ? BeforeWhite(shownStart, end) : end;
        if (shownEnd <= shownStart) {
            return;
        }
        if (brokenBefore && shownInLine_) {
            EndLine("\n");
        }
        pending_.append(shownStart, shownEnd);
        shownInLine_ = true;
    }

    // A line of the text ends with its own separator (or the text's end).
    void EndTextLine(std::string_view separator) {
        if (separator.empty() || g_utf8_get_char(separator.data()) == kLineSeparator) {
            pending_ += separator;  // the same paragraph goes on
        } else {
            EndLine(separator);
        }
        shownInLine_ = false;
    }

    std::string Take() {
        EndLine("");
        return std::move(text_);
    }

private:
    void EndLine(std::string_view separator) {
        const PangoDirection own = FirstStrongDirection(pending_);
        const PangoDirection shown = own == PANGO_DIRECTION_NEUTRAL ? shownBefore_ : Resolved(own);
        if (shown != direction_) {
            text_ += MarkOf(direction_);
        }
        text_ += pending_;
        text_ += separator;
        pending_.clear();
        shownBefore_ = direction_;
    }

    std::string text_;
    std::string pending_;  // the line the label will lay out as a paragraph, so far
    PangoDirection direction_ = PANGO_DIRECTION_LTR;
    PangoDirection shownBefore_;  // the direction the label gives the line before
    bool shownInLine_ = false;    // something of the current line of the text is shown
};

// Breaks one paragraph of the text (up to its separator) into `wrapped`.
void WrapParagraph(PangoLayout& layout, std::string_view paragraph, PangoDirection direction,
                   int maxWidth, WrappedText& wrapped) {
    ParagraphLines lines(layout, paragraph, direction, maxWidth);
    const char* const begin = paragraph.data();
    std::size_t lineStart = 0;
    for (;;) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < paragraph.size() && g_utf8_get_char(begin + lineEnd) != kLineSeparator) {
            lineEnd = static_cast<std::size_t>(g_utf8_next_char(begin + lineEnd) - begin);
        }
        const auto bodyEnd =
            static_cast<std::size_t>(BeforeWhite(begin + lineStart, begin + lineEnd) - begin);
        const std::vector<std::size_t> breaks = lines.Break(lineStart, bodyEnd);
        if (breaks.empty()) {
            // A line that fits stays as written, unless its white space at the end would take
            // it past the width.
            const bool whiteFits =
                bodyEnd < lineEnd && lines.FitsUnbroken(lineStart, bodyEnd, lineEnd);
            wrapped.Add(paragraph.substr(lineStart, (whiteFits ? lineEnd : bodyEnd) - lineStart));
        } else {
            std::size_t partStart = lineStart;
            for (std::size_t index = 0; index <= breaks.size(); ++index) {
                const std::size_t partEnd = index < breaks.size() ? breaks[index] : bodyEnd;
                wrapped.AddBroken(begin + partStart, begin + partEnd, index > 0,
                                  index < breaks.size());
                partStart = partEnd;
            }
        }
        if (lineEnd == paragraph.size()) {
            return;
        }
        const std::size_t next =
            static_cast<std::size_t>(g_utf8_next_char(begin + lineEnd) - begin);
        wrapped.EndTextLine(paragraph.substr(lineEnd, next - lineEnd));
        lineStart = next;
    }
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

    // A paragraph without a letter that has a direction takes the one before it; the first
    // such takes the text's first, else the context's.
    PangoDirection previous = FirstStrongDirection(shown);
    if (previous == PANGO_DIRECTION_NEUTRAL) {
        previous = pango_context_get_base_dir(pango_layout_get_context(&layout));
    }
    previous = Resolved(previous);
    WrappedText wrapped(shown.size(), previous);
    std::size_t start = 0;
    while (start < shown.size()) {
        int separatorIndex = 0;
        int nextIndex = 0;
        pango_find_paragraph_boundary(shown.data() + start, static_cast<int>(shown.size() - start),
                                      &separatorIndex, &nextIndex);
        const std::string_view paragraph =
            shown.substr(start, static_cast<std::size_t>(separatorIndex));
        const PangoDirection own = FirstStrongDirection(paragraph);
        if (own != PANGO_DIRECTION_NEUTRAL) {
            previous = Resolved(own);
        }
        wrapped.StartParagraph(previous);
        WrapParagraph(layout, paragraph, previous, maxWidth, wrapped);
        const std::string_view separator =
            shown.substr(start + static_cast<std::size_t>(separatorIndex),
                         static_cast<std::size_t>(nextIndex - separatorIndex));
        // A paragraph of white space too wide to show, between a CR and an LF, keeps its first
        // character, so that the two stay two line breaks.
        if (!paragraph.empty() && !separator.empty() && separator.front() == '\n' &&
            wrapped.AfterCarriageReturn()) {
            wrapped.Add(paragraph.substr(
                0,
                static_cast<std::size_t>(g_utf8_next_char(paragraph.data()) - paragraph.data())));
        }
        wrapped.EndTextLine(separator);
        start += static_cast<std::size_t>(nextIndex);
    }
    return wrapped.Take();
}

}  // namespace ui
