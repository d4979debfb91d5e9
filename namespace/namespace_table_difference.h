// A parameter table stated as another table's rows with differences: some of the base table's
// names removed, rows with new names added, and rows of base names given another constant.
// The derived rows are worked out by the compiler, so the derived table carries no copy of the
// rows it shares with its base and follows every change made to the base.
//
// ApplyNamespaceDifference refuses to compile when the difference does not fit its base (a
// removed or replaced name that the base lacks, an added name that it has, rows out of order)
// or when the result has another number of rows than the table states.
//
// Compile-time only: the results are constant-initialised data, safe to read from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "namespace/namespace_table.h"

struct NamespaceTableDifference {
    std::span<const std::string_view> removedNames;
    // Rows whose names the base does not have, in ascending byte-wise order of the names.
    std::span<const NamespaceRow> addedRows;
    // Rows of base names with their new constants, in ascending byte-wise order of the names.
    std::span<const NamespaceRow> replacedRows;
};

namespace namespace_table_difference_detail {

// A difference that does not fit ends the constant evaluation with a throw, and the compiler
// shows the message in its error.
constexpr void Require(bool holds, const char* why) {
    if (!holds) {
        throw why;
    }
}

constexpr bool AscendUniquely(std::span<const NamespaceRow> rows) {
    for (std::size_t index = 1; index < rows.size(); ++index) {
        if (!(rows[index - 1].name < rows[index].name)) {
            return false;
        }
    }
    return true;
}

constexpr const NamespaceRow* FindRow(std::span<const NamespaceRow> rows, std::string_view name) {
    for (const NamespaceRow& row : rows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

constexpr bool Contains(std::span<const std::string_view> names, std::string_view name) {
    for (std::string_view listed : names) {
        if (listed == name) {
            return true;
        }
    }
    return false;
}

}  // namespace namespace_table_difference_detail

// The rows of `baseRows` (ascending, unique names) with `difference` applied, in ascending
// byte-wise order of the names; kRows is the number of rows the derived table states.
template <std::size_t kRows>
consteval std::array<NamespaceRow, kRows> ApplyNamespaceDifference(
    std::span<const NamespaceRow> baseRows, const NamespaceTableDifference& difference) {
    using namespace namespace_table_difference_detail;
    Require(AscendUniquely(baseRows) && AscendUniquely(difference.addedRows) &&
                AscendUniquely(difference.replacedRows),
            "rows out of ascending name order or a name twice");
    for (std::string_view name : difference.removedNames) {
        Require(
            FindRow(baseRows, name) != nullptr && FindRow(difference.replacedRows, name) == nullptr,
            "a removed name the base lacks, or one that is also replaced");
    }
    for (const NamespaceRow& row : difference.addedRows) {
        Require(FindRow(baseRows, row.name) == nullptr, "an added name the base already has");
    }
    for (const NamespaceRow& row : difference.replacedRows) {
        Require(FindRow(baseRows, row.name) != nullptr, "a replaced name the base lacks");
    }

    std::array<NamespaceRow, kRows> rows{};
    std::size_t count = 0;
    auto append = [&](const NamespaceRow& row) {
        Require(count < kRows, "more rows than the table states");
        rows[count++] = row;
    };
    // Merges the kept base rows with the added rows; both ascend, so the result does too.
    std::size_t added = 0;
    for (const NamespaceRow& baseRow : baseRows) {
        while (added < difference.addedRows.size() &&
               difference.addedRows[added].name < baseRow.name) {
            append(difference.addedRows[added++]);
        }
        if (Contains(difference.removedNames, baseRow.name)) {
            continue;
        }
        const NamespaceRow* replacement = FindRow(difference.replacedRows, baseRow.name);
        append(replacement != nullptr ? *replacement : baseRow);
    }
    while (added < difference.addedRows.size()) {
        append(difference.addedRows[added++]);
    }
    Require(count == kRows, "fewer rows than the table states");
    return rows;
}
