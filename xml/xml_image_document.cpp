/*
 * Adds and finds "data-array" image elements and the block elements below them in an engine
 * document, converting names and values between 8-bit and 16-bit text. The last image added or
 * found is kept in image_, so block operations act below it and answer the null-pointer code until
 * an image call has succeeded. Found items have their attributes copied out and are then attached
 * to a parent item.
 */
#include "xml/xml_image_document.h"

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"

namespace {

constexpr char kImageElement[] = "data-array";

}  // namespace

int XmlImageDocument::AddElement(XmlTreeItem* parent, const std::string& name,
                                 bool newLineAfterStartTag, bool emptyTag,
                                 const ElementAttributes& attributes, XmlTreeItem** added) {
    if (parent == nullptr) {
        return kQsdmErrNullPointer;
    }
    std::unique_ptr<XmlTreeItem> item =
        document_.BuildTag(WidenBytes(name), newLineAfterStartTag, emptyTag);
    // A failed build leaves its reason in the engine's last error.
    if (!item) {
        return document_.GetLastError();
    }
    // Attributes are added in order; on the first failure the item, not yet attached, is destroyed
    // when `item` leaves scope.
    for (const auto& [attributeName, value] : attributes) {
        if (const int code =
                document_.AddTagAttribute(item.get(), WidenBytes(attributeName), WidenBytes(value));
            code != kQsdmOk) {
            return code;
        }
    }
    // The raw pointer is taken before the move, which empties `item`.
    XmlTreeItem* built = item.get();
    if (const int code = document_.AddTagItem(parent, std::move(item)); code != kQsdmOk) {
        return code;
    }
    *added = built;
    return kQsdmOk;
}

int XmlImageDocument::AddImageElement(const ElementAttributes& attributes) {
    return AddElement(parent_, kImageElement, true, false, attributes, &image_);
}

int XmlImageDocument::AddBlockElement(const std::string& name,
                                      const ElementAttributes& attributes) {
    // Blocks are empty tags without a line break; the new block's pointer is not kept.
    XmlTreeItem* block = nullptr;
    return AddElement(image_, name, false, true, attributes, &block);
}

int XmlImageDocument::TakeFound(std::unique_ptr<XmlTreeItem> found, XmlTreeItem* parent,
                                ElementAttributes* attributes, XmlTreeItem** attached) {
    if (!found) {
        return document_.GetLastError();
    }
    attributes->clear();
    for (const XmlTreeAttribute& attribute : found->attributes) {
        attributes->emplace_back(NarrowLowBytes(attribute.name), NarrowLowBytes(attribute.value));
    }
    XmlTreeItem* item = found.get();
    if (const int code = document_.AddTagItem(parent, std::move(found)); code != kQsdmOk) {
        return code;
    }
    *attached = item;
    return kQsdmOk;
}

int XmlImageDocument::FindImageElement(const std::string& imageName,
                                       ElementAttributes* attributes) {
    if (parent_ == nullptr || attributes == nullptr) {
        return kQsdmErrNullPointer;
    }
    // Cleared first, so a failed search leaves no earlier image for later block calls.
    image_ = nullptr;
    return TakeFound(document_.FindTagByAttributeValue(WidenBytes(kImageElement), u"name",
                                                       WidenBytes(imageName), false, true),
                     parent_, attributes, &image_);
}

int XmlImageDocument::FindBlockElement(const std::string& name, ElementAttributes* attributes) {
    if (image_ == nullptr || attributes == nullptr) {
        return kQsdmErrNullPointer;
    }
    XmlTreeItem* block = nullptr;
    return TakeFound(document_.ReadTag(WidenBytes(name), true, false, false), image_, attributes,
                     &block);
}
