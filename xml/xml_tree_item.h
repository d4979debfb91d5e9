// One element of the library's own XML tree and one of its attributes.
//
// Readers hand out detached items (std::unique_ptr); writers build a tree below one root item
// and hand it to the engine. An item owns its attributes and, through unique_ptr, its whole
// subtree, so dropping an item frees everything below it.
//
// Thread-safety: plain values; one thread at a time per item.
#pragma once

#include <memory>
#include <string>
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
