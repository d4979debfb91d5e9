// The steps that both tag readers of the engine share: the search patterns of an element
// name, and reading an element's attributes and value once its start and end are known. Each
// works on the document text in the form it is held (`Char` is char16_t or, for a text of one
// byte per character, char) and hands out UTF-16 items alike.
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

// The three spellings of element N that the readers search for. A text of bytes needs a name
// whose characters all fit a byte (FitsBytes).
template <typename Char>
struct ElementPatterns {
    explicit ElementPatterns(std::u16string_view name);

    std::basic_string<Char> start;  // "<N"
    std::basic_string<Char> end;    // "</N>"
    std::basic_string<Char> empty;  // "<N/>"
};

bool FitsBytes(std::u16string_view name);

// What one tag read works on.
template <typename Char>
struct ElementSearch {
    std::basic_string_view<Char> text;
    const TagIndex& index;
    std::int64_t textSize;
    ElementPatterns<Char> patterns;
    // Set when the value is lent in place: ReadElementBody then locates it here, as it stands
    // in the text, and leaves XmlTreeItem::value empty.
    std::basic_string_view<Char>* valueInPlace = nullptr;
};

// The value located in the searched text, entity-decoded, handed to `use`: in place unless it
// holds an entity.
template <typename Char>
void LendValue(const ElementSearch<Char>& search, std::basic_string_view<Char> located,
               const XmlValueUse& use);

// One tag read on the text in its form `Char`; see RunTagRead.
template <typename Char, typename Read>
int RunTagReadOn(std::basic_string_view<Char> text, const TagIndex& index, std::u16string_view name,
                 Read& read, XmlTreeItem& item, const XmlValueUse* use) {
    std::basic_string_view<Char> located;
    const ElementSearch<Char> search{text, index, static_cast<std::int64_t>(text.size()),
                                     ElementPatterns<Char>(name),
                                     use != nullptr ? &located : nullptr};
    const int code = read(search, item);
    if (code == kQsdmOk && use != nullptr) {
        LendValue(search, located, *use);
    }
    return code;
}

// The frame of every tag read: an empty text is -109; otherwise `read(search, item)` fills a
// new item named `name` and answers 0 or an error; `read` takes an ElementSearch of either
// form. The answer becomes `lastError`; the item is handed out only on success. With `use`,
// the value is lent to it on success instead of being copied into the item. Running out of
// memory is -119.
template <typename Read>
std::unique_ptr<XmlTreeItem> RunTagRead(IndexedText& document, std::u16string_view name,
                                        int& lastError, Read read,
                                        const XmlValueUse* use = nullptr) {
    try {
        if (document.Size() == 0) {
            lastError = kQsdmErrNoProtocolData;
            return nullptr;
        }
        auto item = std::make_unique<XmlTreeItem>();
        item->tagName = name;
        if (document.IsBytes() && FitsBytes(name)) {
            lastError = RunTagReadOn(std::string_view(document.Bytes()), document.Index(), name,
                                     read, *item, use);
        } else {
            // A name beyond the bytes is looked for in the UTF-16 form, as in any other text.
            const std::u16string_view text = document.Text();
            lastError = RunTagReadOn(text, document.Index(), name, read, *item, use);
        }
        if (lastError != kQsdmOk) {
            return nullptr;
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
template <typename Char>
int ReadElementBody(std::basic_string_view<Char> text, const TagIndex& index, std::size_t start,
                    std::size_t nameEnd, std::size_t end, XmlTreeItem& item,
                    std::basic_string_view<Char>* valueInPlace = nullptr);

// Attributes of the text between the blank after "<N" and the first ">": name="value" pairs.
// Reading stops quietly at anything else (blanks around "=", the "/" of "/>"), keeping the
// attributes read so far. Values are taken as they stand.
template <typename Char>
void ReadAttributes(std::basic_string_view<Char> text, const TagIndex& index, std::size_t start,
                    std::size_t nameEnd, XmlTreeItem& item);

// True when the character after "<N" shows that the name goes on ("<reader-type").
template <typename Char>
bool NameContinues(std::basic_string_view<Char> text, std::size_t nameEnd) {
    if (nameEnd >= text.size()) {
        return true;
    }
    const Char c = text[nameEnd];
    return c != Char{' '} && c != Char{'>'} && c != Char{'/'};
}
