// Test helpers for the spot checks of a reader type's parameter table: a table of expected rows
// checked against the namespace the type leaves (NamespaceOfType), the names two operating
// modes share; the widths and blocks of a table's rows come from table_shape.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "namespace/namespace_dispatch.h"
#include "tests/namespace/access_constant_fields.h"
#include "tests/namespace/namespace_of_type.h"
#include "tests/namespace/table_shape.h"

struct ExpectedRow {
    std::string_view name;
    std::string_view accessConstant;
};

inline void ExpectRows(const ParameterNamespace& parameterNamespace,
                       std::span<const ExpectedRow> rows) {
    for (const ExpectedRow& row : rows) {
        const auto found = parameterNamespace.find(std::string(row.name));
        ASSERT_NE(found, parameterNamespace.end()) << row.name;
        EXPECT_EQ(found->second, row.accessConstant) << row.name;
    }
}

inline void ExpectMissing(const ParameterNamespace& parameterNamespace,
                          std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        EXPECT_FALSE(parameterNamespace.contains(std::string(name))) << name;
    }
}

// The AccessConstant text of configuration memory 3 for the given place.
inline std::string TableConstant(int block, int byte, int count, int bitOffset, int bitCount) {
    char text[32];
    std::snprintf(text, sizeof text, "03 03 %02d %02d %02d %02d %02d", block, byte, count,
                  bitOffset, bitCount);
    return text;
}

// Counts the names under `OperatingMode.<mode>.` whose twin under `OperatingMode.<otherMode>.`
// exists, and expects each such pair to share its constant.
inline int CountSharedModePlaces(const ParameterNamespace& parameterNamespace,
                                 std::string_view mode, std::string_view otherMode) {
    const std::string prefix = "OperatingMode." + std::string(mode) + ".";
    int twins = 0;
    for (const auto& [name, constant] : parameterNamespace) {
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::string twin =
            "OperatingMode." + std::string(otherMode) + "." + name.substr(prefix.size());
        if (const auto found = parameterNamespace.find(twin); found != parameterNamespace.end()) {
            EXPECT_EQ(found->second, constant) << name;
            ++twins;
        }
    }
    return twins;
}
