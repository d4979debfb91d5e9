// ImageDocument: a place in an XML document of the class library where the memory model
// keeps images of its memories - the reader configuration file and the reader profile file.
//
// The memory model decides what an image element and its block elements hold and how they
// are read back (QSDM_DataBase::StoreMemoryImage and the operations beside it); the document
// only builds and finds the elements. The XML side implements it (xml/xml_image_document.h),
// so that the memory model needs nothing of the XML engine.
//
// An element is given by its attributes in document order, names and values as 8-bit text.
//
// Thread-safety: as the document that implements it; one thread at a time.
#pragma once

#include <string>
#include <utility>
#include <vector>

using ElementAttributes = std::vector<std::pair<std::string, std::string>>;

class ImageDocument {
public:
    virtual ~ImageDocument() = default;

    // Appends an image element ("data-array") with these attributes below the document's
    // place; the blocks added next go into it. 0 or the engine's error.
    virtual int AddImageElement(const ElementAttributes& attributes) = 0;
    // Appends an empty block element `name` to the image element added last. 0 or the
    // engine's error (-121 when no image element was added).
    virtual int AddBlockElement(const std::string& name, const ElementAttributes& attributes) = 0;

    // Finds the first image element whose attribute "name" is `imageName` and hands out its
    // attributes; the blocks asked for next are searched inside it. 0, or the engine's error
    // when there is none.
    virtual int FindImageElement(const std::string& imageName, ElementAttributes* attributes) = 0;
    // The attributes of block element `name` inside the image element found last. 0, or the
    // engine's error when the element is absent.
    virtual int FindBlockElement(const std::string& name, ElementAttributes* attributes) = 0;
};
