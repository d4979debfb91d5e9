// Which parameter table a reader type loads when the reader object's SetReaderType applies
// it: one entry per reader type that has a builder, several types sharing one table.
//
// Types 11 to 15, 20 and 32 have no builder and leave the namespace as it was; type 121 has
// none either but empties the namespace; refused and unknown types have no entry.
//
// The dispatch is immutable data, safe to read from any thread. BuildNamespaceForReaderType
// writes the given map and is as thread-safe as that map (one thread at a time).
#pragma once

#include <cstdint>
#include <span>

#include "datamodel/parameter_namespace.h"
#include "namespace/namespace_table.h"

struct NamespaceDispatchEntry {
    std::uint32_t readerType;
    const NamespaceTable* table;
};

// The reader type whose setting empties the namespace without loading a table.
inline constexpr std::uint32_t kReaderTypeWithEmptyNamespace = 121;

// Every entry, in ascending order of reader types.
std::span<const NamespaceDispatchEntry> NamespaceDispatch();

// The table of the reader type's builder, or nullptr when the type has none.
const NamespaceTable* FindNamespaceTable(std::uint32_t readerType);

// The namespace step of setting a reader type: a type with a builder replaces the map's content
// by its table (FillNamespace), kReaderTypeWithEmptyNamespace empties it, any other type leaves
// it as it was. Call it only for a type that has been accepted.
void BuildNamespaceForReaderType(ParameterNamespace& parameterNamespace, std::uint32_t readerType);
