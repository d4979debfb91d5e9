// ReadTag, the reader that works with the single search window, and the two attribute
// searches built on the tag readers.
#include "datamodel/error_codes.h"
#include "xml/element_scan.h"
#include "xml/xml_base.h"
#include "xml/xml_cursor_window.h"

namespace {

template <typename Char>
int ReadInWindow(const ElementSearch<Char>& search, XmlTreeItem& item, bool inWindow,
                 bool setWindow, bool next) {
    const TagIndex& index = search.index;
    const std::basic_string_view<Char> text = search.text;
    const std::int64_t textSize = search.textSize;
    const ElementPatterns<Char>& patterns = search.patterns;
    XmlCursorWindow& cursor = ThreadCursorWindow();
    if (next) {
        cursor.windowStart += cursor.windowLength;
    }

    // The range for the start and the end, and the stricter one of the empty-element shortcut.
    std::int64_t from = 0;
    std::int64_t last = textSize;
    std::int64_t shortcutAbove = 0;
    std::int64_t shortcutBelow = textSize;
    if (inWindow || next) {
        from = cursor.windowStart;
        shortcutAbove = cursor.windowStart;
        shortcutBelow = cursor.windowEnd;
        if (inWindow) {
            last = cursor.windowEnd;
        }
    }

    // An empty element anywhere in the range wins over an earlier full one.
    const std::size_t empty = index.FindTag(text, patterns.empty, shortcutAbove, shortcutBelow);
    if (empty != kNoPosition && static_cast<std::int64_t>(empty) > shortcutAbove) {
        item.emptyTag = true;
        return kQsdmOk;
    }

    const std::size_t start = index.FindTag(text, patterns.start, from, last + 1);
    if (start == kNoPosition) {
        return kXmlErrElementMissing;
    }
    const std::size_t nameEnd = start + patterns.start.size();
    std::size_t end = index.FindTag(text, patterns.end, static_cast<std::int64_t>(start), last + 1);
    if (end == kNoPosition) {
        end = index.FindSlashClose(text, static_cast<std::int64_t>(start), last + 1);
        if (end == kNoPosition) {
            return kXmlErrElementMissing;
        }
        item.emptyTag = true;
    }
    // "<N/>" needs no further reading.
    if (!(item.emptyTag && end == nameEnd)) {
        const int code = ReadElementBody(text, index, start, nameEnd, end, item);
        if (code != kQsdmOk) {
            return code;
        }
    }
    if (setWindow && start > 0 && end > start) {
        cursor.windowStart = static_cast<std::int64_t>(start);
        cursor.windowEnd = static_cast<std::int64_t>(end);
        cursor.windowLength = static_cast<std::int64_t>(patterns.start.size());
    }
    return kQsdmOk;
}

}  // namespace

std::unique_ptr<XmlTreeItem> QSDM_XMLBase::ReadTag(std::u16string_view name, bool inWindow,
                                                   bool setWindow, bool next) {
    return RunTagRead(document_, name, lastError_, [&](const auto& search, XmlTreeItem& item) {
        return ReadInWindow(search, item, inWindow, setWindow, next);
    });
}

namespace {

// Runs `read` (first without, then with the next flag) until `matches` accepts an item. A
// read that starts from exactly the search state of the read before it would find the same
// element again and again, so the search ends there as "not found".
template <typename Read, typename Matches>
std::unique_ptr<XmlTreeItem> FirstMatching(bool firstNext, Read read, Matches matches) {
    bool next = firstNext;
    bool havePrevious = false;
    XmlCursorWindow previous;
    for (;;) {
        if (next) {
            const XmlCursorWindow& current = ThreadCursorWindow();
            if (havePrevious && current == previous) {
                return nullptr;
            }
            previous = current;
            havePrevious = true;
        }
        std::unique_ptr<XmlTreeItem> item = read(next);
        if (!item) {
            return nullptr;
        }
        if (matches(*item)) {
            return item;
        }
        next = true;
    }
}

}  // namespace

std::unique_ptr<XmlTreeItem> QSDM_XMLBase::FindTagByAttributeName(std::u16string_view name,
                                                                  std::u16string_view attributeName,
                                                                  int level, bool next) {
    auto found = FirstMatching(
        next, [&](bool nextFlag) { return ReadTagAtLevel(name, level, nextFlag); },
        [&](const XmlTreeItem& item) {
            for (const XmlTreeAttribute& attribute : item.attributes) {
                if (attribute.name == attributeName) {
                    return true;
                }
            }
            return false;
        });
    lastError_ = found ? int{kQsdmOk} : int{kXmlErrNoAttribute};
    return found;
}

std::unique_ptr<XmlTreeItem> QSDM_XMLBase::FindTagByAttributeValue(
    std::u16string_view name, std::u16string_view attributeName, std::u16string_view attributeValue,
    bool inWindow, bool setWindow) {
    auto found = FirstMatching(
        false, [&](bool nextFlag) { return ReadTag(name, inWindow, setWindow, nextFlag); },
        [&](const XmlTreeItem& item) {
            for (const XmlTreeAttribute& attribute : item.attributes) {
                if (attribute.name == attributeName && attribute.value == attributeValue) {
                    return true;
                }
            }
            return false;
        });
    lastError_ = found ? int{kQsdmOk} : int{kXmlErrNoAttribute};
    return found;
}
