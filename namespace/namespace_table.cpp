/*
 * Splits a table's rows into parts of kNamespaceChunkRows, numbered from 1, and copies them into a
 * ParameterNamespace. FillNamespace clears the map, then inserts every part in order.
 */
#include "namespace/namespace_table.h"

#include <algorithm>
#include <string>

std::size_t NamespaceChunkCount(const NamespaceTable& table) {
    const std::size_t rows = table.rows.size();
    // An empty table still counts as one part. For example, 2k+1 rows with k = kNamespaceChunkRows
    // give 3 parts, the last holding one row.
    return rows <= kNamespaceChunkRows ? 1 : (rows + kNamespaceChunkRows - 1) / kNamespaceChunkRows;
}

std::span<const NamespaceRow> NamespaceChunk(const NamespaceTable& table, std::size_t part) {
    // Part 0, or a part past the count, gives an empty span, and so does part 1 of an empty table.
    if (part == 0 || part > NamespaceChunkCount(table)) {
        return {};
    }
    const std::size_t first = (part - 1) * kNamespaceChunkRows;
    const std::size_t count = std::min(kNamespaceChunkRows, table.rows.size() - first);
    return table.rows.subspan(first, count);
}

void InsertNamespaceRows(ParameterNamespace& parameterNamespace,
                         std::span<const NamespaceRow> rows) {
    for (const NamespaceRow& row : rows) {
        // Rows come in ascending name order, so the end is the right hint and each insert
        // costs constant time; try_emplace leaves an existing entry untouched.
        parameterNamespace.try_emplace(parameterNamespace.end(), std::string(row.name),
                                       row.accessConstant);
    }
}

void InsertNamespaceChunk(ParameterNamespace& parameterNamespace, const NamespaceTable& table,
                          std::size_t part) {
    InsertNamespaceRows(parameterNamespace, NamespaceChunk(table, part));
}

void FillNamespace(ParameterNamespace& parameterNamespace, const NamespaceTable& table) {
    parameterNamespace.clear();
    for (std::size_t part = 1; part <= NamespaceChunkCount(table); ++part) {
        InsertNamespaceChunk(parameterNamespace, table, part);
    }
}
