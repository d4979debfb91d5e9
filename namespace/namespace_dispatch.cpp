/*
 * Maps a reader type to its parameter table through a constant array sorted by type, searched by
 * binary search. FindNamespaceTable resolves a type to a table or nullptr.
 * BuildNamespaceForReaderType turns that result into a fill of the map, a clearing for
 * kReaderTypeWithEmptyNamespace, or no change.
 */
#include "namespace/namespace_dispatch.h"

#include <algorithm>

#include "namespace/namespace_tables.h"

namespace {

using namespace NamespaceTables;

// Several types share a table; for example, 60, 61, 71 to 74, 76 and 78 all load
// BuildNamespaceTbj61. Entries must stay in ascending type order for the search.
constexpr NamespaceDispatchEntry kDispatch[] = {
    {31, &BuildNamespaceP07},
    {33, &BuildNamespaceP07},
    {41, &BuildNamespaceGh42},
    {42, &BuildNamespaceGh420},
    {43, &BuildNamespaceGh425B},
    {44, &BuildNamespaceGh425A},
    {45, &BuildNamespaceGh412},
    {46, &BuildNamespaceOem1},
    {50, &BuildNamespaceDw07},
    {51, &BuildNamespaceDw07},
    {52, &BuildNamespaceDw07},
    {54, &BuildNamespaceDkw63},
    {55, &BuildNamespaceDkw71},
    {60, &BuildNamespaceTbj61},
    {61, &BuildNamespaceTbj61},
    {62, &BuildNamespaceTbjs63},
    {63, &BuildNamespaceTbj63},
    {64, &BuildNamespaceTbj71},
    {71, &BuildNamespaceTbj61},
    {72, &BuildNamespaceTbj61},
    {73, &BuildNamespaceTbj61},
    {74, &BuildNamespaceTbj61},
    {75, &BuildNamespaceDk71},
    {76, &BuildNamespaceTbj61},
    {77, &BuildNamespaceDk63},
    {78, &BuildNamespaceTbj61},
    {80, &BuildNamespaceKdrP07},
    {81, &BuildNamespaceKdrP07},
    {82, &BuildNamespaceKdr14},
    {83, &BuildNamespaceKdr14},
    {84, &BuildNamespaceKdr18},
    {85, &BuildNamespaceKdr15},
    {86, &BuildNamespaceKdr13},
    {87, &BuildNamespaceKdr19},
    {88, &BuildNamespaceKdrP07},
    {89, &BuildNamespaceKdr16},
    {91, &BuildNamespaceGhw412},
    {92, &BuildNamespaceGhw410},
    {93, &BuildNamespaceGhw420},
    {94, &BuildNamespaceGhw430},
    {100, &BuildNamespacePyl18},
    {101, &BuildNamespacePylU412},
    {102, &BuildNamespaceKdr13},
    {103, &BuildNamespaceKdr13},
    {110, &BuildNamespaceKdr12},
    {111, &BuildNamespaceKdr17},
    {112, &BuildNamespaceDoorWiseHighEnd},
    {113, &BuildNamespaceKdr21},
    {114, &BuildNamespaceKdr24},
    {115, &BuildNamespaceKdr23},
    {120, &BuildNamespaceKdrP07},
    {130, &BuildNamespaceYocU45Ga},
    {131, &BuildNamespaceYocU45Dm},
    {140, &BuildNamespaceWrisGo},
    {351, &BuildNamespaceGhw45iBd},
    {607, &BuildNamespaceGhw45iPoe},
    {863, &BuildNamespacePylU45i},
};

// Checked at compile time, so an entry added out of order stops the build instead of making
// lower_bound miss types.
static_assert(std::ranges::is_sorted(kDispatch, {}, &NamespaceDispatchEntry::readerType));

}  // namespace

std::span<const NamespaceDispatchEntry> NamespaceDispatch() {
    return kDispatch;
}

const NamespaceTable* FindNamespaceTable(std::uint32_t readerType) {
    // lower_bound gives the first entry not below the type, so a gap must be caught by the
    // equality check; for example, type 53 lands on 54 and yields nullptr.
    const auto entry =
        std::ranges::lower_bound(kDispatch, readerType, {}, &NamespaceDispatchEntry::readerType);
    if (entry == std::end(kDispatch) || entry->readerType != readerType) {
        return nullptr;
    }
    return entry->table;
}

void BuildNamespaceForReaderType(ParameterNamespace& parameterNamespace, std::uint32_t readerType) {
    if (const NamespaceTable* table = FindNamespaceTable(readerType)) {
        FillNamespace(parameterNamespace, *table);
    } else if (readerType == kReaderTypeWithEmptyNamespace) {
        parameterNamespace.clear();
    }
}
