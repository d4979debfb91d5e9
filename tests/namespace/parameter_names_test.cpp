// The parameter-name constants: the complete vocabulary of the tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "namespace/namespace_dispatch.h"
#include "namespace/parameter_names.h"
#include "tests/namespace/name_components.h"

namespace {

using QsdmParameterNameConstants::AllParameterNames;

// A component must be non-empty, must not start with a digit, and may hold only letters, digits
// and underscores, so "No1" and "Enable_InputEvent" pass while "1No" or an empty part between two
// dots fails; each character goes through unsigned char before the ctype calls, since a negative
// char value is undefined for them.
bool IsComponent(std::string_view component) {
    auto isWordChar = [](unsigned char c) { return std::isalnum(c) || c == '_'; };
    return !component.empty() && !std::isdigit(static_cast<unsigned char>(component.front())) &&
           std::ranges::all_of(component, isWordChar);
}

TEST(ParameterNameConstants, NineHundredNamesInAscendingOrder) {
    const auto names = AllParameterNames();
    EXPECT_EQ(names.size(), 900u);
    // adjacent_find with greater_equal stops at the first neighbour pair whose earlier name is not
    // strictly smaller, so finding none proves strict ascent and no duplicates; the binary_search
    // calls elsewhere in these tests rely on that order.
    EXPECT_TRUE(std::ranges::adjacent_find(names, std::greater_equal<>()) == names.end());
}

TEST(ParameterNameConstants, EveryNameIsADottedPathOfTwoToEightComponents) {
    for (const std::string_view name : AllParameterNames()) {
        EXPECT_GE(name.size(), 17u) << name;
        EXPECT_LE(name.size(), 90u) << name;
        const auto components = NameComponents(name);
        EXPECT_GE(components.size(), 2u) << name;
        EXPECT_LE(components.size(), 8u) << name;
        EXPECT_TRUE(std::ranges::all_of(components, IsComponent)) << name;
    }
}

TEST(ParameterNameConstants, TwelveGroupsByFirstComponent) {
    std::map<std::string_view, int> groups;
    for (const std::string_view name : AllParameterNames()) {
        ++groups[NameComponents(name).front()];
    }
    // The twelve counts sum to 900, the same total as the first test, so a name moved between
    // groups or a new thirteenth first component both fail the map comparison.
    const std::map<std::string_view, int> expected = {
        {"OperatingMode", 341},
        {"DigitalIO", 161},
        {"Transponder", 140},
        {"HostInterface", 92},
        {"AirInterface", 87},
        {"AccessProtection", 37},
        {"PeripheralDevice", 27},
        {"PowerManagement", 6},
        {"SystemTools", 4},
        {"Clock", 3},
        {"Device", 1},
        {"Barcode", 1},
    };
    EXPECT_EQ(groups, expected);
}

TEST(ParameterNameConstants, IdentifiersNameTheirText) {
    using namespace QsdmParameterNameConstants;
    // An identifier is its text with each dot turned into an underscore; underscores already
    // inside a component stay as they are, as Enable_Authentication shows below.
    EXPECT_EQ(std::string_view(AirInterface_TimeLimit), "AirInterface.TimeLimit");
    EXPECT_EQ(std::string_view(OperatingMode_EMV), "OperatingMode.EMV");
    EXPECT_EQ(
        std::string_view(
            OperatingMode_NotificationMode_DataSource_Mifare_Plus_SecurityLevel1_Enable_Authentication),
        "OperatingMode.NotificationMode.DataSource.Mifare.Plus.SecurityLevel1."
        "Enable_Authentication");
    EXPECT_EQ(std::string_view(SystemTools_Linux_ssh), "SystemTools.Linux.ssh");
}

// Checks both directions: every constant appears in some table, and every table name is a
// constant; the set merges names that several tables share.
TEST(ParameterNameConstants, AreExactlyTheNamesOfAllTables) {
    std::set<std::string_view> inTables;
    for (const NamespaceDispatchEntry& entry : NamespaceDispatch()) {
        EXPECT_FALSE(entry.table->rows.empty()) << entry.table->builder << " has no rows";
        for (const NamespaceRow& row : entry.table->rows) {
            inTables.insert(row.name);
        }
    }
    const auto names = AllParameterNames();
    for (const std::string_view name : names) {
        EXPECT_TRUE(inTables.contains(name)) << name << " stands in no table";
    }
    for (const std::string_view name : inTables) {
        EXPECT_TRUE(std::ranges::binary_search(names, name)) << name << " is no constant";
    }
    // With both loops passing and the constants free of duplicates, the two sizes must agree.
    EXPECT_EQ(inTables.size(), names.size());
}

}  // namespace
