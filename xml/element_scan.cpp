#include "xml/element_scan.h"

#include <algorithm>
#include <cstdint>

#include "datamodel/error_codes.h"
#include "xml/text_search.h"
#include "xml/xml_entities.h"

ElementPatterns::ElementPatterns(std::u16string_view name) {
    start.reserve(name.size() + 1);
    start.append(u"<").append(name);
    end.reserve(name.size() + 3);
    end.append(u"</").append(name).append(u">");
    empty.reserve(name.size() + 3);
    empty.append(u"<").append(name).append(u"/>");
}

bool NameContinues(std::u16string_view text, std::size_t nameEnd) {
    if (nameEnd >= text.size()) {
        return true;
    }
    const char16_t c = text[nameEnd];
    return c != u' ' && c != u'>' && c != u'/';
}

void ReadAttributes(std::u16string_view text, const TagIndex& index, std::size_t start,
                    std::size_t nameEnd, XmlTreeItem& item) {
    const std::size_t close = std::min(text.size(), index.NextClose(start));
    const std::size_t first = std::min(nameEnd + 1, close);
    const std::u16string_view list = text.substr(first, close - first);
    std::size_t pos = 0;
    for (;;) {
        if (pos < list.size() && list[pos] == u' ') {
            ++pos;
        }
        const std::size_t equals = FindChar(list, u'=', pos);
        if (equals == kNoPosition) {
            return;
        }
        const std::size_t quote = equals + 1;
        if (quote >= list.size() || list[quote] != u'"') {
            return;
        }
        const std::size_t closingQuote = FindChar(list, u'"', quote + 1);
        if (closingQuote == kNoPosition) {
            return;
        }
        item.attributes.push_back(
            {std::u16string(list.substr(pos, equals - pos)),
             std::u16string(list.substr(quote + 1, closingQuote - quote - 1))});
        pos = closingQuote + 1;
    }
}

namespace {

// The value runs from `from` to the element's end, unless a line feed (a container) or "<"
// (no text before the first child) stands there.
void ReadValue(std::u16string_view text, std::size_t from, std::size_t end, XmlTreeItem& item,
               std::u16string_view* valueInPlace) {
    if (from >= text.size()) {
        return;
    }
    if (text[from] == u'\n') {
        item.newLineAfterStartTag = true;
    } else if (text[from] != u'<' && end > from) {
        const std::u16string_view value = text.substr(from, end - from);
        if (valueInPlace != nullptr) {
            *valueInPlace = value;
        } else {
            item.value = DecodeEntities(value);
        }
    }
}

}  // namespace

void LendValue(const ElementSearch& search, std::u16string_view located, const XmlValueUse& use) {
    const std::size_t offset =
        located.empty() ? 0 : static_cast<std::size_t>(located.data() - search.text.data());
    if (located.empty() || search.index.NextAmpersand(offset) >= offset + located.size()) {
        use(located);
        return;
    }
    const std::u16string decoded = DecodeEntities(located);
    use(decoded);
}

int ReadElementBody(std::u16string_view text, const TagIndex& index, std::size_t start,
                    std::size_t nameEnd, std::size_t end, XmlTreeItem& item,
                    std::u16string_view* valueInPlace) {
    if (NameContinues(text, nameEnd)) {
        return kXmlErrNotWellFormed;
    }
    switch (text[nameEnd]) {
        case u' ': {
            ReadAttributes(text, index, start, nameEnd, item);
            if (!item.emptyTag) {
                const std::size_t close = index.NextClose(start);
                if (close != kNoPosition) {
                    ReadValue(text, close + 1, end, item, valueInPlace);
                }
            }
            break;
        }
        case u'>':
            ReadValue(text, nameEnd + 1, end, item, valueInPlace);
            break;
        default:  // '/'
            item.emptyTag = true;
            break;
    }
    return kQsdmOk;
}
