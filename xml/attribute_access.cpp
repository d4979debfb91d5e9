/*
 * Looks up an item's attribute by index, reporting errors through codes rather than exceptions. It
 * also copies one attribute's name and value out as 8-bit text within the narrow form's length
 * limit.
 */
#include "xml/attribute_access.h"

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"

namespace {

// Longest attribute name or value that the 8-bit form hands out.
constexpr std::size_t kNarrowAttributeLimit = 255;

}  // namespace

const XmlTreeAttribute* AttributeAt(const XmlTreeItem* item, int index, int& code) {
    if (item == nullptr) {
        code = kQsdmErrNullPointer;
        return nullptr;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= item->attributes.size()) {
        code = kXmlErrNoAttribute;
        return nullptr;
    }
    code = kQsdmOk;
    return &item->attributes[static_cast<std::size_t>(index)];
}

int CopyAttributeNarrow(const XmlTreeItem* item, int index, std::string& name, std::string& value) {
    int code = kQsdmOk;
    const XmlTreeAttribute* attribute = AttributeAt(item, index, code);
    if (attribute == nullptr) {
        return code;
    }
    // Both lengths are checked before either output is assigned, so a value that is too long
    // leaves `name` unchanged as well.
    if (attribute->name.size() > kNarrowAttributeLimit ||
        attribute->value.size() > kNarrowAttributeLimit) {
        return kQsdmErrStringLength;
    }
    // A name or value of exactly 255 characters is still copied; only 256 or more is refused.
    name = NarrowLowBytes(attribute->name);
    value = NarrowLowBytes(attribute->value);
    return kQsdmOk;
}
