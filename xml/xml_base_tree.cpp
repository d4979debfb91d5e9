// Building the tree that the engine writes, and reading attributes of items.
#include <new>

#include "datamodel/error_codes.h"
#include "xml/attribute_access.h"
#include "xml/xml_base.h"

// Makes a detached item that the caller owns until AddTagItem attaches it; an empty name is
// refused before anything is allocated.
std::unique_ptr<XmlTreeItem> QSDM_XMLBase::BuildTag(std::u16string_view name,
                                                    bool newLineAfterStartTag, bool emptyTag) {
    if (name.empty()) {
        return Failure(kQsdmErrParameterOutOfRange);
    }
    try {
        auto item = std::make_unique<XmlTreeItem>();
        item->tagName = name;
        item->newLineAfterStartTag = newLineAfterStartTag;
        item->emptyTag = emptyTag;
        // Set here directly because the success path returns the item rather than a code.
        lastError_ = kQsdmOk;
        return item;
    } catch (const std::bad_alloc&) {
        return Failure(kQsdmErrOutOfMemory);
    }
}

int QSDM_XMLBase::AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) {
    if (!item) {
        return Result(kQsdmErrNullPointer);
    }
    // A null parent makes the item the root; a second root is refused, and since the item was
    // never moved from, the caller's pointer still owns it.
    if (parent == nullptr) {
        if (rootItem_) {
            return Result(kQsdmErrParameterOutOfRange);
        }
        rootItem_ = std::move(item);
        return Result(kQsdmOk);
    }
    try {
        // The parent takes ownership; children stay in the order added, which is the order
        // AppendItem writes them in.
        parent->children.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return Result(kQsdmErrOutOfMemory);
    }
    return Result(kQsdmOk);
}

int QSDM_XMLBase::AddTagAttribute(XmlTreeItem* item, std::u16string_view name,
                                  std::u16string_view value) {
    if (item == nullptr) {
        return Result(kQsdmErrNullPointer);
    }
    if (name.empty()) {
        return Result(kQsdmErrParameterOutOfRange);
    }
    try {
        // Names are not checked for duplicates; attributes keep the order in which they were
        // added.
        item->attributes.push_back({std::u16string(name), std::u16string(value)});
    } catch (const std::bad_alloc&) {
        return Result(kQsdmErrOutOfMemory);
    }
    return Result(kQsdmOk);
}

int QSDM_XMLBase::SetTagValue(XmlTreeItem* item, std::u16string_view value) {
    if (item == nullptr) {
        return Result(kQsdmErrNullPointer);
    }
    // An empty value only marks the item empty and leaves any earlier value in place; a later
    // non-empty value clears the mark again.
    if (value.empty()) {
        item->emptyTag = true;
        return Result(kQsdmOk);
    }
    try {
        item->value = value;
    } catch (const std::bad_alloc&) {
        return Result(kQsdmErrOutOfMemory);
    }
    item->emptyTag = false;
    return Result(kQsdmOk);
}

// The item and all its children are destroyed when the parameter goes out of scope on return.
int QSDM_XMLBase::DeleteTagItem(std::unique_ptr<XmlTreeItem> item) {
    if (!item) {
        return Result(kQsdmErrNullPointer);
    }
    return kQsdmOk;
}

void QSDM_XMLBase::DeleteAllTagItems() {
    // The root owns the whole tree, so resetting it frees every item built or read.
    rootItem_.reset();
}

int QSDM_XMLBase::GetTagAttribute(const XmlTreeItem* item, int index, std::u16string& name,
                                  std::u16string& value) {
    int code = kQsdmOk;
    // AttributeAt puts any error in code; name and value are left untouched when no attribute
    // comes back.
    const XmlTreeAttribute* attribute = AttributeAt(item, index, code);
    if (attribute != nullptr) {
        name = attribute->name;
        value = attribute->value;
    }
    return Result(code);
}

int QSDM_XMLBase::GetTagAttribute(const XmlTreeItem* item, int index, std::string& name,
                                  std::string& value) {
    return Result(CopyAttributeNarrow(item, index, name, value));
}
