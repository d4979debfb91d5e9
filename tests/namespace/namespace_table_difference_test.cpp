// A table built from a base and a difference: removed names go, moved names take their new
// place where the base had them, and added rows fall into name order before, between and after
// the base's rows.

#include <gtest/gtest.h>

#include <string_view>

#include "namespace/namespace_table_difference.h"

namespace {

constexpr NamespaceRow kBase[] = {
    {"Base.b", "03 03 00 00 01 00 00"},
    {"Base.d", "03 03 00 01 01 00 00"},
    {"Base.f", "03 03 00 02 01 00 00"},
    {"Base.h", "03 03 00 03 01 00 00"},
};
constexpr std::string_view kRemoved[] = {"Base.d"};
constexpr NamespaceRow kMoved[] = {{"Base.f", "03 03 01 02 01 00 00"}};
constexpr NamespaceRow kAdded[] = {
    {"Base.a", "03 03 02 00 01 00 00"},
    {"Base.c", "03 03 02 01 01 00 00"},
    {"Base.i", "03 03 02 02 01 00 00"},
};

TEST(NamespaceTableDifference, RemovesMovesAndAddsInNameOrder) {
    constexpr auto rows = ApplyNamespaceDifference<6>(kBase, {kRemoved, kMoved, kAdded});
    const NamespaceRow expected[] = {
        {"Base.a", "03 03 02 00 01 00 00"}, {"Base.b", "03 03 00 00 01 00 00"},
        {"Base.c", "03 03 02 01 01 00 00"}, {"Base.f", "03 03 01 02 01 00 00"},
        {"Base.h", "03 03 00 03 01 00 00"}, {"Base.i", "03 03 02 02 01 00 00"},
    };
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].name, expected[index].name) << index;
        EXPECT_EQ(rows[index].accessConstant, expected[index].accessConstant) << index;
    }
}

TEST(NamespaceTableDifference, AnEmptyDifferenceCopiesTheBase) {
    constexpr auto rows = ApplyNamespaceDifference<4>(kBase, {});
    for (std::size_t index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].name, kBase[index].name);
        EXPECT_EQ(rows[index].accessConstant, kBase[index].accessConstant);
    }
}

}  // namespace
