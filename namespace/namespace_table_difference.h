// Parameter tables written as another table plus a difference. Several reader types share most
// of a sister type's layout: their table is the sister's rows with some names dropped, some
// moved to other places and some added. Building such a table from the sister's rows at compile
// time keeps one copy of the shared rows, so that a fix in the base reaches every table built
// on it.
//
// Everything here runs at compile time. A difference that does not fit its base (a dropped or
// moved name the base lacks, an added name it has, lists out of order, or a row count that
// does not add up) stops the build instead of yielding a wrong table. The results are
// immutable data, safe to read from any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "namespace/namespace_table.h"

struct NamespaceTableDifference {
    // Names of the base that the derived table lacks, in ascending order.
    std::span<const std::string_view> removedNames = {};
    // Names of the base that stand at another place in the derived table, in ascending order.
    std::span<const NamespaceRow> movedRows = {};
    // Rows whose names the base lacks, in ascending order.
    std::span<const NamespaceRow> addedRows = {};
};

namespace namespace_table_detail {

consteval bool NamesAscend(std::span<const NamespaceRow> rows) {
    return std::ranges::adjacent_find(rows, std::ranges::greater_equal{}, &NamespaceRow::name) ==
           rows.end();
}

consteval bool NamesAscend(std::span<const std::string_view> names) {
    return std::ranges::adjacent_find(names, std::ranges::greater_equal{}) == names.end();
}

consteval bool HasName(std::span<const NamespaceRow> rows, std::string_view name) {
    return std::ranges::binary_search(rows, name, {}, &NamespaceRow::name);
}

}  // namespace namespace_table_detail

// The base's rows with the difference applied, in ascending order of names. RowCount is the
// derived table's stated size; it must equal the base's size less the removed names plus the
// added rows.
template <std::size_t RowCount>
consteval std::array<NamespaceRow, RowCount> ApplyNamespaceDifference(
    std::span<const NamespaceRow> base, NamespaceTableDifference difference) {
    using namespace namespace_table_detail;
    if (!NamesAscend(base) || !NamesAscend(difference.removedNames) ||
        !NamesAscend(difference.movedRows) || !NamesAscend(difference.addedRows)) {
        throw "the base and every list of the difference must ascend by name";
    }
    for (std::string_view name : difference.removedNames) {
        if (!HasName(base, name)) {
            throw "a removed name is not in the base";
        }
    }
    for (const NamespaceRow& row : difference.movedRows) {
        if (!HasName(base, row.name) ||
            std::ranges::binary_search(difference.removedNames, row.name)) {
            throw "a moved name is not in the base, or is removed as well";
        }
    }
    for (const NamespaceRow& row : difference.addedRows) {
        if (HasName(base, row.name)) {
            throw "an added name is already in the base";
        }
    }
    if (base.size() - difference.removedNames.size() + difference.addedRows.size() != RowCount) {
        throw "the difference does not yield the stated number of rows";
    }

    std::array<NamespaceRow, RowCount> rows{};
    std::size_t count = 0;
    auto added = difference.addedRows.begin();
    for (const NamespaceRow& baseRow : base) {
        if (std::ranges::binary_search(difference.removedNames, baseRow.name)) {
            continue;
        }
        for (; added != difference.addedRows.end() && added->name < baseRow.name; ++added) {
            rows[count++] = *added;
        }
        const auto moved =
            std::ranges::lower_bound(difference.movedRows, baseRow.name, {}, &NamespaceRow::name);
        const bool isMoved = moved != difference.movedRows.end() && moved->name == baseRow.name;
        rows[count++] = isMoved ? *moved : baseRow;
    }
    for (; added != difference.addedRows.end(); ++added) {
        rows[count++] = *added;
    }
    return rows;
}

// The rows of `base` with the given names, in the base's order: a table that is a subset of a
// sister type's rows. Every name must be in `base`.
template <std::size_t RowCount>
consteval std::array<NamespaceRow, RowCount> SelectRows(
    std::span<const NamespaceRow> base, std::span<const std::string_view, RowCount> names) {
    std::array<NamespaceRow, RowCount> rows{};
    std::size_t count = 0;
    for (const NamespaceRow& row : base) {
        if (std::ranges::find(names, row.name) != names.end()) {
            rows[count++] = row;
        }
    }
    if (count != RowCount) {
        throw "a selected name is not in the base";
    }
    return rows;
}
