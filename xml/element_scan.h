// The steps that both tag readers of the engine share: the search patterns of an element
// name, and reading an element's attributes and value once its start and end are known.
//
// Thread-safety: pure functions; RunTagRead uses the document of the calling engine.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "datamodel/error_codes.h"
#include "xml/tag_index.h"
#include "xml/xml_tree_item.h"

inline constexpr std::size_t kNoPosition = TagIndex::kNone;

// The three spellings of element N that the readers search for.
struct ElementPatterns {
    explicit ElementPatterns(std::u16string_view name);

    std::u16string start;  // "<N"
    std::u16string end;    // "</N>"
    std::u16string empty;  // "<N/>"
};

// What one tag read works on.
struct ElementSearch {
    std::u16string_view text;
    const TagIndex& index;
    std::int64_t textSize;
    ElementPatterns patterns;
    // Set when the value is lent in place: ReadElementBody then locates it here, as it stands
    // in the text, and leaves XmlTreeItem::value empty.
    std::u16string_view* valueInPlace = nullptr;
};

// The value located in the searched text, entity-decoded, handed to `use`: in place unless it
// holds an entity.
void LendValue(const ElementSearch& search, std::u16string_view located, const XmlValueUse& use);

// The frame of every tag read: an empty text is -109; otherwise `read(search, item)` fills a
// new item named `name` and answers 0 or an error. The answer becomes `lastError`; the item
// is handed out only on success. With `use`, the value is lent to it on success instead of
// being copied into the item. Running out of memory is -119.
template <typename Read>
std::unique_ptr<XmlTreeItem> RunTagRead(IndexedText& document, std::u16string_view name,
                                        int& lastError, Read read,
                                        const XmlValueUse* use = nullptr) {
    try {
        if (document.Text().empty()) {
            lastError = kQsdmErrNoProtocolData;
            return nullptr;
        }
        auto item = std::make_unique<XmlTreeItem>();
        item->tagName = name;
        std::u16string_view located;
        const ElementSearch search{document.Text(), document.Index(),
                                   static_cast<std::int64_t>(document.Text().size()),
                                   ElementPatterns(name), use != nullptr ? &located : nullptr};
        lastError = read(search, *item);
        if (lastError != kQsdmOk) {
            return nullptr;
        }
        if (use != nullptr) {
            LendValue(search, located, *use);
        }
        return item;
    } catch (const std::bad_alloc&) {
        lastError = kQsdmErrOutOfMemory;
        return nullptr;
    }
}

// Reads the element whose "<N" starts at `start` (`nameEnd` = start + length of "<N") and whose
// end tag or "/>" is at `end`: the character after "<N" decides. A blank: attributes up to the
// first ">", then a value; ">": a value; "/": an empty element. Returns 0, or -204 when the
// name continues (the element is another one, such as "<reader-type" for "reader"). With
// `valueInPlace` the value is only located there, as it stands in the text.
int ReadElementBody(std::u16string_view text, const TagIndex& index, std::size_t start,
                    std::size_t nameEnd, std::size_t end, XmlTreeItem& item,
                    std::u16string_view* valueInPlace = nullptr);

// Attributes of the text between the blank after "<N" and the first ">": name="value" pairs.
// Reading stops quietly at anything else (blanks around "=", the "/" of "/>"), keeping the
// attributes read so far. Values are taken as they stand.
void ReadAttributes(std::u16string_view text, const TagIndex& index, std::size_t start,
                    std::size_t nameEnd, XmlTreeItem& item);

// True when the character after "<N" shows that the name goes on ("<reader-type").
bool NameContinues(std::u16string_view text, std::size_t nameEnd);
