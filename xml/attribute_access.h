// Reading the index-th attribute of an item, shared by the engine and the document
// framework's readers.
//
// Thread-safety: pure functions.
#pragma once

#include <string>

#include "xml/xml_tree_item.h"

// The index-th attribute, or null with `code` set: -121 null item, -206 index out of range.
const XmlTreeAttribute* AttributeAt(const XmlTreeItem* item, int index, int& code);

// Name and value of the index-th attribute as 8-bit text (the low byte of each character).
// -121, -206 as above, -107 when the name or the value is longer than 255 characters; the
// outputs change only on success.
int CopyAttributeNarrow(const XmlTreeItem* item, int index, std::string& name, std::string& value);
