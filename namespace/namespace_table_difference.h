// Parameter tables written as another table plus a difference: several reader types share
// most rows with a related type, and their table sources name only what differs. The derived
// rows are computed at compile time into a constant array, so a derived table is as immutable
// and as thread-safe as any other.
//
// A difference that names a row the base lacks, or that leaves a name twice, does not compile.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "namespace/namespace_table.h"

struct NamespaceTableDifference {
    // Names of the base table that the derived table leaves out.
    std::span<const std::string_view> dropped;
    // Rows the derived table adds; a row whose name the base has moves that name to a new place.
    std::span<const NamespaceRow> added;
};

namespace namespace_table_difference_detail {

constexpr bool HasRow(std::span<const NamespaceRow> rows, std::string_view name) {
    return std::ranges::find(rows, name, &NamespaceRow::name) != rows.end();
}

constexpr bool Keeps(const NamespaceTableDifference& difference, std::string_view name) {
    return std::ranges::find(difference.dropped, name) == difference.dropped.end() &&
           !HasRow(difference.added, name);
}

// Fails the constant evaluation that reaches it, naming the fault in the compiler's message.
inline void DifferenceDoesNotFitItsBase() {}

}  // namespace namespace_table_difference_detail

// Number of rows of the table that `difference` derives from `base`.
constexpr std::size_t DerivedRowCount(std::span<const NamespaceRow> base,
                                      const NamespaceTableDifference& difference) {
    using namespace namespace_table_difference_detail;
    return static_cast<std::size_t>(std::ranges::count_if(
               base, [&](const NamespaceRow& row) { return Keeps(difference, row.name); })) +
           difference.added.size();
}

// The rows of `base` that `difference` keeps, plus its added rows, in ascending byte-wise
// order of the names. kRows must be DerivedRowCount(base, difference).
template <std::size_t kRows>
constexpr std::array<NamespaceRow, kRows> DeriveRows(std::span<const NamespaceRow> base,
                                                     const NamespaceTableDifference& difference) {
    using namespace namespace_table_difference_detail;
    for (std::string_view name : difference.dropped) {
        if (!HasRow(base, name)) {
            DifferenceDoesNotFitItsBase();
        }
    }
    std::array<NamespaceRow, kRows> rows{};
    std::size_t count = 0;
    for (const NamespaceRow& row : base) {
        if (Keeps(difference, row.name)) {
            rows[count++] = row;
        }
    }
    for (const NamespaceRow& row : difference.added) {
        rows[count++] = row;
    }
    std::ranges::sort(rows, {}, &NamespaceRow::name);
    if (count != kRows || std::ranges::adjacent_find(rows, {}, &NamespaceRow::name) != rows.end()) {
        DifferenceDoesNotFitItsBase();
    }
    return rows;
}

// The rows of `base` with the given names, in the base's order. Every name must be in `base`.
template <std::size_t kRows>
constexpr std::array<NamespaceRow, kRows> SelectRows(
    std::span<const NamespaceRow> base, std::span<const std::string_view, kRows> names) {
    using namespace namespace_table_difference_detail;
    std::array<NamespaceRow, kRows> rows{};
    std::size_t count = 0;
    for (const NamespaceRow& row : base) {
        if (std::ranges::find(names, row.name) != names.end()) {
            rows[count++] = row;
        }
    }
    if (count != kRows) {
        DifferenceDoesNotFitItsBase();
    }
    return rows;
}
