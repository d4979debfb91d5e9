// One element of the library's own XML tree and one of its attributes.
//
// Readers hand out detached items (std::unique_ptr); writers build a tree below one root item
// and hand it to the engine. An item owns its attributes and, through unique_ptr, its whole
// subtree, so dropping an item frees everything below it.
//
// Thread-safety: plain values; one thread at a time per item.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct XmlTreeAttribute {
    std::u16string name;
    std::u16string value;
};

struct XmlTreeItem {
    std::u16string tagName;
    // Entity-decoded after reading; escaped only while being written.
    std::u16string value;
    std::vector<XmlTreeAttribute> attributes;            // document order
    std::vector<std::unique_ptr<XmlTreeItem>> children;  // document order
    // A line feed follows the start tag; set on items that hold children.
    bool newLineAfterStartTag = false;
    // Written as "<name/>"; after reading: the element had no end tag.
    bool emptyTag = false;
};

// An element's entity-decoded value where the document holds it: one byte per character (the
// character of the byte's value) or UTF-16.
using XmlValueView = std::variant<std::string_view, std::u16string_view>;

// Sees an element's value where the document holds it, for a caller that reads a large value
// (megabytes of base64) once instead of keeping a copy in XmlTreeItem::value. The view is
// valid only during the call.
using XmlValueUse = std::function<void(XmlValueView value)>;
