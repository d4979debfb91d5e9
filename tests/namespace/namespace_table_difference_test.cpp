// A table stated as its base table's rows with names removed, rows added and rows replaced.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "namespace/namespace_table_difference.h"

namespace {

constexpr NamespaceRow kBase[] = {
    {"A.b", "03 03 00 00 01 00 00"},
    {"A.d", "03 03 00 01 01 00 00"},
    {"A.f", "03 03 00 02 01 00 00"},
    {"B.a", "03 03 00 03 01 00 00"},
};
constexpr std::string_view kRemoved[] = {"B.a", "A.b"};
constexpr NamespaceRow kAdded[] = {
    {"A.a", "03 03 01 00 01 00 00"},
    {"A.e", "03 03 01 01 01 00 00"},
    {"C.a", "03 03 01 02 01 00 00"},
};
constexpr NamespaceRow kReplaced[] = {{"A.f", "03 03 01 03 01 00 01"}};

std::vector<std::pair<std::string_view, std::string_view>> Pairs(
    std::span<const NamespaceRow> rows) {
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    for (const NamespaceRow& row : rows) {
        pairs.emplace_back(row.name, row.accessConstant);
    }
    return pairs;
}

TEST(NamespaceTableDifference, RemovesAddsAndReplacesInNameOrder) {
    constexpr auto rows = ApplyNamespaceDifference<5>(kBase, {kRemoved, kAdded, kReplaced});
    EXPECT_EQ(Pairs(rows), (std::vector<std::pair<std::string_view, std::string_view>>{
                               {"A.a", "03 03 01 00 01 00 00"},
                               {"A.d", "03 03 00 01 01 00 00"},
                               {"A.e", "03 03 01 01 01 00 00"},
                               {"A.f", "03 03 01 03 01 00 01"},
                               {"C.a", "03 03 01 02 01 00 00"},
                           }));
}

TEST(NamespaceTableDifference, AnEmptyDifferenceKeepsTheBase) {
    constexpr auto rows = ApplyNamespaceDifference<4>(kBase, {});
    EXPECT_EQ(Pairs(rows), Pairs(kBase));
}

}  // namespace
