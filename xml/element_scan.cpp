/*
 * Implements the steps both tag readers share, for either text form. ElementPatterns builds the
 * "<N", "</N>" and "<N/>" search strings. ReadElementBody decides from the character after the
 * name whether attributes, a value or nothing follow, and ReadAttributes and ReadValue fill the
 * XmlTreeItem. The TagIndex supplies the next ">" and "&" positions, so neither reader rescans the
 * text. LendValue hands a located value over without copying when no "&" lies inside it. The
 * explicit instantiations at the end provide the char and char16_t forms that the header declares.
 */
#include "xml/element_scan.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/text_search.h"
#include "xml/xml_entities.h"

namespace {

template <typename Char>
std::basic_string<Char> InForm(std::u16string_view text) {
    if constexpr (std::is_same_v<Char, char>) {
        // RunTagRead uses the byte form only when FitsBytes holds, so keeping the low 8 bits cuts
        // no character.
        return NarrowLowBytes(text);
    } else {
        return std::u16string(text);
    }
}

std::u16string Wide(std::u16string_view text) {
    return std::u16string(text);
}

std::u16string Wide(std::string_view text) {
    return WidenBytes(text);
}

}  // namespace

template <typename Char>
ElementPatterns<Char>::ElementPatterns(std::u16string_view name) {
    const std::basic_string<Char> inForm = InForm<Char>(name);
    start.reserve(name.size() + 1);
    start.append(1, Char{'<'}).append(inForm);
    end.reserve(name.size() + 3);
    end.append(1, Char{'<'}).append(1, Char{'/'}).append(inForm).append(1, Char{'>'});
    empty.reserve(name.size() + 3);
    empty.append(1, Char{'<'}).append(inForm).append(1, Char{'/'}).append(1, Char{'>'});
}

bool FitsBytes(std::u16string_view name) {
    return std::all_of(name.begin(), name.end(), [](char16_t c) { return c <= 0xFF; });
}

template <typename Char>
void ReadAttributes(std::basic_string_view<Char> text, const TagIndex& index, std::size_t start,
                    std::size_t nameEnd, XmlTreeItem& item) {
    // NextClose can return the no-position value when no ">" follows, so the end is capped at the
    // text size.
    const std::size_t close = std::min(text.size(), index.NextClose(start));
    // Taking the minimum keeps `first` at or before `close`, so the list is empty rather than of
    // negative length.
    const std::size_t first = std::min(nameEnd + 1, close);
    const std::basic_string_view<Char> list = text.substr(first, close - first);
    std::size_t pos = 0;
    for (;;) {
        // Exactly one blank is skipped before each name; any further blank becomes part of the
        // next name.
        if (pos < list.size() && list[pos] == Char{' '}) {
            ++pos;
        }
        const std::size_t equals = FindChar(list, u'=', pos);
        if (equals == kNoPosition) {
            return;
        }
        const std::size_t quote = equals + 1;
        // Only a quote directly after "=" is accepted: `a= "x"` ends reading with the pairs found
        // so far.
        if (quote >= list.size() || list[quote] != Char{'"'}) {
            return;
        }
        const std::size_t closingQuote = FindChar(list, u'"', quote + 1);
        if (closingQuote == kNoPosition) {
            return;
        }
        // For the list `id="7" v="x"`, the pairs are ("id", "7"), then ("v", "x") after the blank
        // is skipped.
        item.attributes.push_back({Wide(list.substr(pos, equals - pos)),
                                   Wide(list.substr(quote + 1, closingQuote - quote - 1))});
        // The next pair starts just after the closing quote.
        pos = closingQuote + 1;
    }
}

namespace {

// The value runs from `from` to the element's end, unless a line feed (a container) or "<"
// (no text before the first child) stands there.
template <typename Char>
void ReadValue(std::basic_string_view<Char> text, std::size_t from, std::size_t end,
               XmlTreeItem& item, std::basic_string_view<Char>* valueInPlace) {
    // An element whose start tag ends the text has no value to read.
    if (from >= text.size()) {
        return;
    }
    // A line feed right after the start tag marks a container, and no value is taken.
    if (text[from] == Char{'\n'}) {
        item.newLineAfterStartTag = true;
    } else if (text[from] != Char{'<'} && end > from) {
        const std::basic_string_view<Char> value = text.substr(from, end - from);
        if (valueInPlace != nullptr) {
            *valueInPlace = value;
        } else {
            item.value = DecodeEntities(value);
        }
    }
}

}  // namespace

template <typename Char>
void LendValue(const ElementSearch<Char>& search, std::basic_string_view<Char> located,
               const XmlValueUse& use) {
    // The offset comes from pointer difference because `located` is a view into search.text; an
    // empty view need not point there, so it uses 0.
    const std::size_t offset =
        located.empty() ? 0 : static_cast<std::size_t>(located.data() - search.text.data());
    // When the next "&" lies at or beyond the value's end, there is no entity inside. For a value
    // at 10 of length 5 with the next "&" at 20, the view is lent in place.
    if (located.empty() || search.index.NextAmpersand(offset) >= offset + located.size()) {
        use(located);
        return;
    }
    // The decoded copy lives only until `use` returns, so `use` must not keep the view.
    const std::u16string decoded = DecodeEntities(located);
    use(std::u16string_view(decoded));
}

template <typename Char>
int ReadElementBody(std::basic_string_view<Char> text, const TagIndex& index, std::size_t start,
                    std::size_t nameEnd, std::size_t end, XmlTreeItem& item,
                    std::basic_string_view<Char>* valueInPlace) {
    // NameContinues is also true when nameEnd is at the text's end, so text[nameEnd] below is in
    // range.
    if (NameContinues(text, nameEnd)) {
        return kXmlErrNotWellFormed;
    }
    switch (text[nameEnd]) {
        case Char{' '}: {
            ReadAttributes(text, index, start, nameEnd, item);
            if (!item.emptyTag) {
                // The value starts after the first ">" following the start; an item already marked
                // as an empty tag has none.
                const std::size_t close = index.NextClose(start);
                if (close != kNoPosition) {
                    ReadValue(text, close + 1, end, item, valueInPlace);
                }
            }
            break;
        }
        case Char{'>'}:
            ReadValue(text, nameEnd + 1, end, item, valueInPlace);
            break;
        // Only "/" reaches this case, since NameContinues rejected every character other than
        // blank, ">" and "/".
        default:  // '/'
            item.emptyTag = true;
            break;
    }
    return kQsdmOk;
}

template struct ElementPatterns<char>;
template struct ElementPatterns<char16_t>;
template void ReadAttributes(std::string_view, const TagIndex&, std::size_t, std::size_t,
                             XmlTreeItem&);
template void ReadAttributes(std::u16string_view, const TagIndex&, std::size_t, std::size_t,
                             XmlTreeItem&);
template void LendValue(const ElementSearch<char>&, std::string_view, const XmlValueUse&);
template void LendValue(const ElementSearch<char16_t>&, std::u16string_view, const XmlValueUse&);
template int ReadElementBody(std::string_view, const TagIndex&, std::size_t, std::size_t,
                             std::size_t, XmlTreeItem&, std::string_view*);
template int ReadElementBody(std::u16string_view, const TagIndex&, std::size_t, std::size_t,
                             std::size_t, XmlTreeItem&, std::u16string_view*);
