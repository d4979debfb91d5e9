// ReadTagAtLevel, the reader that walks a document by nesting level.
//
// The level windows remember, for each level, where the element found last at that level
// starts and ends; a read at level L searches inside the element found last at level L-1, and
// the next flag moves on to the following sibling.
#include <algorithm>
#include <new>

#include "datamodel/error_codes.h"
#include "xml/element_scan.h"
#include "xml/xml_base.h"
#include "xml/xml_cursor_window.h"

namespace {

// Finds the first occurrence at or after a position that only ever moves forward; an earlier
// answer is reused while it still lies ahead, so a whole count visits each tag once.
template <typename Char>
class ForwardFinder {
public:
    ForwardFinder(std::basic_string_view<Char> text, const TagIndex& index,
                  std::basic_string_view<Char> pattern)
        : text_(text), index_(index), pattern_(pattern) {}

    std::size_t AtOrAfter(std::size_t position) {
        if (!searched_ || (found_ != kNoPosition && found_ < position)) {
            found_ = index_.FindTag(text_, pattern_, static_cast<std::int64_t>(position),
                                    static_cast<std::int64_t>(text_.size()));
            searched_ = true;
        }
        return found_;
    }

private:
    std::basic_string_view<Char> text_;
    const TagIndex& index_;
    std::basic_string_view<Char> pattern_;
    std::size_t found_ = kNoPosition;
    bool searched_ = false;
};

template <typename Char>
bool EndsName(Char c) {
    return c == Char{' '} || c == Char{'/'} || c == Char{'>'};
}

// Moves `end` from the first end tag after the start to the one that closes this element,
// counting nested elements of the same name. `parentEnd` bounds the element, `outerEnd` is
// the end of the element found at level 0. Returns the end, or -1 when the text ends first.
template <typename Char>
std::int64_t MatchNestedEnd(std::basic_string_view<Char> text, const TagIndex& index,
                            const ElementPatterns<Char>& patterns, std::size_t nameEnd,
                            std::int64_t end, std::int64_t parentEnd, std::int64_t outerEnd) {
    ForwardFinder<Char> emptyElements(text, index, patterns.empty);
    ForwardFinder<Char> nestedStarts(text, index, patterns.start);
    ForwardFinder<Char> endTags(text, index, patterns.end);
    std::size_t position = nameEnd;
    int depth = 0;
    while (end < outerEnd) {
        const std::size_t empty = emptyElements.AtOrAfter(position);
        if (empty != kNoPosition && static_cast<std::int64_t>(empty) < end) {
            position = empty + patterns.empty.size();
        }
        const std::size_t nested = nestedStarts.AtOrAfter(position);
        if (nested == kNoPosition || static_cast<std::int64_t>(nested) >= end) {
            if (depth == 0) {
                break;
            }
        } else {
            const std::size_t afterName = nested + patterns.start.size();
            if (depth == 0 && (afterName >= text.size() || !EndsName(text[afterName]))) {
                break;
            }
            ++depth;
            position = afterName;
        }
        const std::size_t following = endTags.AtOrAfter(static_cast<std::size_t>(end) + 1);
        if (following == kNoPosition) {
            return -1;
        }
        end = static_cast<std::int64_t>(following);
        if (end > 0 && end < parentEnd) {
            --depth;
        }
    }
    return end;
}

}  // namespace

namespace {

template <typename Char>
int ReadInLevels(const ElementSearch<Char>& search, XmlTreeItem& item, int level, bool next) {
    if (level < 0 || level >= XmlCursorWindow::kLevelCount) {
        return kQsdmErrArrayBoundary;
    }
    const TagIndex& index = search.index;
    const std::basic_string_view<Char> text = search.text;
    const std::int64_t textSize = search.textSize;
    const ElementPatterns<Char>& patterns = search.patterns;
    XmlCursorWindow& cursor = ThreadCursorWindow();
    auto& starts = cursor.levelStart;
    auto& ends = cursor.levelEnd;

    std::int64_t from = 0;
    std::int64_t parentEnd = textSize;
    if (level == 0) {
        starts.fill(0);
        ends.fill(0);
        ends[0] = textSize;
    } else if (!next) {
        from = starts[level - 1];
        parentEnd = ends[level - 1];
    } else {
        for (int k = level; k < XmlCursorWindow::kLevelCount; ++k) {
            if (starts[k] > 0) {
                starts[k] = ends[level] + 1;
            }
        }
        if (starts[level] > ends[level]) {
            ends[level] = ends[level - 1];
        }
        from = starts[level] > starts[level - 1] ? starts[level] : starts[level - 1] + 1;
        parentEnd = ends[level - 1];
    }
    // A failure or an empty element updates the entries of level 1 when reading level 0.
    const int partial = level == 0 ? 1 : level;

    // An empty element anywhere in the range wins over an earlier full one. Its start is
    // recorded as well, so that the next flag moves past it.
    const std::size_t empty = index.FindTag(text, patterns.empty, from, parentEnd);
    if (empty != kNoPosition && static_cast<std::int64_t>(empty) > from && empty > 0) {
        ends[partial] = static_cast<std::int64_t>(empty);
        if (level > 0) {
            starts[level] = static_cast<std::int64_t>(empty);
        }
        item.emptyTag = true;
        return kQsdmOk;
    }

    const std::size_t start = index.FindTag(text, patterns.start, from, parentEnd + 1);
    if (start == kNoPosition) {
        ends[partial] = starts[partial];
        starts[partial] += 1;
        return kXmlErrElementMissing;
    }
    const std::size_t nameEnd = start + patterns.start.size();
    // "<reader-type" found when looking for "reader" is another element; it is reported as
    // such, whatever follows it.
    if (NameContinues(text, nameEnd)) {
        return kXmlErrNotWellFormed;
    }

    // "<N .../>" with no other tag before its "/>" is an empty element.
    const std::size_t nextTag = index.NextOpen(start + 1);
    const std::int64_t slashLimit =
        nextTag == kNoPosition ? parentEnd + 1
                               : std::min(parentEnd + 1, static_cast<std::int64_t>(nextTag));
    const std::size_t slashClose =
        index.FindSlashClose(text, static_cast<std::int64_t>(start), slashLimit);
    if (slashClose != kNoPosition) {
        if (text[nameEnd] == u' ') {
            ReadAttributes(text, index, start, nameEnd, item);
        }
        item.emptyTag = true;
        ends[partial] = static_cast<std::int64_t>(slashClose);
        if (level > 0) {
            starts[level] = static_cast<std::int64_t>(start);
        }
        return kQsdmOk;
    }

    const std::size_t firstEnd =
        index.FindTag(text, patterns.end, static_cast<std::int64_t>(start), parentEnd + 1);
    std::int64_t end = -1;
    if (firstEnd != kNoPosition) {
        end = static_cast<std::int64_t>(firstEnd);
        if (nextTag < firstEnd) {
            end = MatchNestedEnd(text, index, patterns, nameEnd, end, parentEnd, ends[0]);
        }
    }
    if (end < 0 || end > parentEnd) {
        ends[partial] = starts[partial] + 1;
        return kXmlErrElementMissing;
    }
    const int code = ReadElementBody(text, index, start, nameEnd, static_cast<std::size_t>(end),
                                     item, search.valueInPlace);
    if (code != kQsdmOk) {
        return code;
    }
    if (start > 0 && end > static_cast<std::int64_t>(start)) {
        starts[level] = static_cast<std::int64_t>(start);
        ends[level] = end;
    }
    return kQsdmOk;
}

}  // namespace

std::unique_ptr<XmlTreeItem> QSDM_XMLBase::ReadTagAtLevel(std::u16string_view name, int level,
                                                          bool next) {
    return RunTagRead(document_, name, lastError_, [&](const auto& search, XmlTreeItem& item) {
        return ReadInLevels(search, item, level, next);
    });
}

std::unique_ptr<XmlTreeItem> QSDM_XMLBase::ReadTagAtLevel(std::u16string_view name, int level,
                                                          bool next, const XmlValueUse& use) {
    return RunTagRead(
        document_, name, lastError_,
        [&](const auto& search, XmlTreeItem& item) {
            return ReadInLevels(search, item, level, next);
        },
        &use);
}
