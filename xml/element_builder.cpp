/*
 * Builds a document tree through the document engine and keeps the first error. Every step returns
 * at once when result_ is already set, so callers chain steps and test Result once. Each tag is
 * made by BuildTag, then attached by AddTagItem, and byte values are widened before they are set.
 */
#include "xml/element_builder.h"

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"

XmlTreeItem* ElementBuilder::Add(XmlTreeItem* parent, std::u16string_view name,
                                 bool newLineAfterStartTag) {
    // An earlier failure turns every later step into a no-op returning null.
    if (result_ != kQsdmOk) {
        return nullptr;
    }
    std::unique_ptr<XmlTreeItem> item = document_.BuildTag(name, newLineAfterStartTag, false);
    if (!item) {
        // BuildTag returns no code itself, so the engine's last error is recorded.
        result_ = document_.GetLastError();
        return nullptr;
    }
    // The raw pointer is taken before the move, because `item` is empty afterwards.
    XmlTreeItem* added = item.get();
    if (const int code = document_.AddTagItem(parent, std::move(item)); code != kQsdmOk) {
        result_ = code;
        return nullptr;
    }
    return added;
}

XmlTreeItem* ElementBuilder::Root(std::u16string_view name) {
    return Add(nullptr, name, true);
}

XmlTreeItem* ElementBuilder::Container(XmlTreeItem* parent, std::u16string_view name) {
    // A null parent is recorded as the error here; Add then returns null at once because result_
    // is set.
    if (parent == nullptr && result_ == kQsdmOk) {
        result_ = kQsdmErrNullPointer;
    }
    return Add(parent, name, true);
}

XmlTreeItem* ElementBuilder::Leaf(XmlTreeItem* parent, std::u16string_view name,
                                  std::string_view value, bool newLineAfterStartTag) {
    if (parent == nullptr && result_ == kQsdmOk) {
        result_ = kQsdmErrNullPointer;
    }
    XmlTreeItem* leaf = Add(parent, name, newLineAfterStartTag);
    if (leaf != nullptr) {
        // The value is set only once the leaf is attached to the tree.
        document_.SetTagValue(leaf, WidenBytes(value));
    }
    return leaf;
}

void ElementBuilder::Attribute(XmlTreeItem* item, std::u16string_view name,
                               std::string_view value) {
    if (result_ != kQsdmOk) {
        return;
    }
    // The attribute's status becomes the builder's result, so it is kept until a later failure.
    result_ = document_.AddTagAttribute(item, name, WidenBytes(value));
}
