// Building the tree of a document whose elements are containers (a line break after the
// start tag) and leaves (start tag, value and end tag on one line), as the reader
// configuration and reader profile files are written.
//
// The first failure is kept and every later step does nothing, so that a writer builds its
// whole tree and tests once; the tree belongs to the document's engine, which frees it.
//
// Thread-safety: as the document; one thread at a time.
#pragma once

#include <string>
#include <string_view>

#include "xml/xml_base.h"

class ElementBuilder {
public:
    explicit ElementBuilder(QSDM_XMLBase& document) : document_(document) {}

    // The root element of the document's tree.
    XmlTreeItem* Root(std::u16string_view name);
    // A container below `parent`; `newLineAfterStartTag` can be set on a leaf as well, as
    // some elements of the formats carry it around a value.
    XmlTreeItem* Container(XmlTreeItem* parent, std::u16string_view name);
    // A leaf with `value` (8-bit text, one character per byte); an empty value gives an
    // empty-element tag.
    XmlTreeItem* Leaf(XmlTreeItem* parent, std::u16string_view name, std::string_view value,
                      bool newLineAfterStartTag = false);
    void Attribute(XmlTreeItem* item, std::u16string_view name, std::string_view value);

    // 0, or the error of the first step that failed.
    int Result() const { return result_; }

private:
    XmlTreeItem* Add(XmlTreeItem* parent, std::u16string_view name, bool newLineAfterStartTag);

    QSDM_XMLBase& document_;
    int result_ = 0;
};
