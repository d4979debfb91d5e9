// XmlImageDocument: the memory model's view (ImageDocument, datamodel/image_document.h) of a
// document of the library's own XML engine: image elements are added below, or found
// elements attached to, one parent item of the caller's tree.
//
// Finding an image element sets the engine's search window to it, and its blocks are then
// searched inside that window; the window belongs to the calling thread (xml_base.h).
//
// Thread-safety: one thread at a time, with the document it works on.
#pragma once

#include <string>

#include "datamodel/image_document.h"
#include "xml/xml_base.h"

class XmlImageDocument final : public ImageDocument {
public:
    // `parent` must outlive this object; every operation answers -121 when it is null.
    XmlImageDocument(QSDM_XMLBase& document, XmlTreeItem* parent)
        : document_(document), parent_(parent) {}

    int AddImageElement(const ElementAttributes& attributes) override;
    int AddBlockElement(const std::string& name, const ElementAttributes& attributes) override;
    int FindImageElement(const std::string& imageName, ElementAttributes* attributes) override;
    int FindBlockElement(const std::string& name, ElementAttributes* attributes) override;

private:
    // Builds an element with `attributes` and appends it to `parent`.
    int AddElement(XmlTreeItem* parent, const std::string& name, bool newLineAfterStartTag,
                   bool emptyTag, const ElementAttributes& attributes, XmlTreeItem** added);
    // Hands out the attributes of a found item and attaches it to `parent`.
    int TakeFound(std::unique_ptr<XmlTreeItem> found, XmlTreeItem* parent,
                  ElementAttributes* attributes, XmlTreeItem** attached);

    QSDM_XMLBase& document_;
    XmlTreeItem* parent_;
    // The image element added or found last, inside the parent's tree.
    XmlTreeItem* image_ = nullptr;
};
