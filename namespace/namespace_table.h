// The namespace builders' mechanism: a parameter table is a constant array of rows (dotted
// parameter name, AccessConstant text) in ascending byte-wise order of the names, and one
// routine turns it into the content of a ParameterNamespace.
//
// A table of more than kNamespaceChunkRows rows is built as a wrapper plus chunks of that many
// rows (the last chunk holds the rest), named after the builder with the suffix Part1, Part2
// or Part3; the chunk functions below let a reader's BuildNamespace...PartN member insert
// exactly its share. Only the wrapper (FillNamespace) empties the map.
//
// The tables are immutable and may be read from any thread; the functions that write a
// ParameterNamespace are as thread-safe as the map they are given (one thread at a time).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "datamodel/parameter_namespace.h"

struct NamespaceRow {
    std::string_view name;
    std::string_view accessConstant;
};

struct NamespaceTable {
    // The name of the reader object's builder routine that loads this table, e.g.
    // "BuildNamespaceGh420"; the chunks carry this name with the suffix PartN.
    std::string_view builder;
    std::span<const NamespaceRow> rows;
};

inline constexpr std::size_t kNamespaceChunkRows = 150;

// Number of routines that insert the table's rows: 1 for a table of up to kNamespaceChunkRows
// rows (an empty table included), else one per started chunk of kNamespaceChunkRows rows.
std::size_t NamespaceChunkCount(const NamespaceTable& table);

// Rows of chunk `part` (1-based, as in the routine names). A part beyond the table's chunk
// count, or 0, yields no rows, so a chunk routine of a table that is not yet filled is a no-op.
std::span<const NamespaceRow> NamespaceChunk(const NamespaceTable& table, std::size_t part);

// Inserts the rows in order without emptying the map; a name already present keeps its value.
void InsertNamespaceRows(ParameterNamespace& parameterNamespace,
                         std::span<const NamespaceRow> rows);

// What the chunk routine BuildNamespace<X>Part<part> does: inserts that chunk's rows.
void InsertNamespaceChunk(ParameterNamespace& parameterNamespace, const NamespaceTable& table,
                          std::size_t part);

// What a builder routine does: empties the map, then inserts the chunks in order. Afterwards
// the map holds exactly the table's rows.
void FillNamespace(ParameterNamespace& parameterNamespace, const NamespaceTable& table);
