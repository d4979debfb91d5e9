// The names under which a parameter definition stores its codes: data types, value formats
// and editor kinds.
//
// Thread-safety: pure functions over constant tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "xml/qsrd_parameter_definition.h"

// The name of a data type, or an empty text for a code outside 1 to 7.
std::string_view QsrdDataTypeName(std::uint32_t dataType);
// The code of a data type name, or 0 (kQsrdDataTypeUnknown).
std::uint32_t QsrdDataTypeCode(std::string_view name);

// The name of a value format ("bin", "hex", "dez", "string"), or an empty text for another code.
std::string_view QsrdValueFormatName(std::uint32_t format);
// The code of a format name; "string" only where `withString` (parameter values, not items).
std::uint32_t QsrdValueFormatCode(std::string_view name, bool withString);

// The element name of an editor kind, or an empty text for a code outside 1 to 11.
std::u16string_view QsrdEditorKindName(std::uint32_t kind);

struct QsrdEditorKindEntry {
    std::uint32_t kind;
    std::u16string_view name;
};
// The editor kinds in the order in which a reader looks for them: the first one present wins.
std::span<const QsrdEditorKindEntry> QsrdEditorKindSearchOrder();
