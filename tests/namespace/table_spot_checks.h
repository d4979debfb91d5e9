// Test helpers for the spot checks of a reader type's parameter table: the namespace that
// setting the type leaves, and a table of expected rows checked against it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "namespace/namespace_dispatch.h"

struct ExpectedRow {
    std::string_view name;
    std::string_view accessConstant;
};

inline ParameterNamespace NamespaceOfType(std::uint32_t readerType) {
    ParameterNamespace parameterNamespace;
    BuildNamespaceForReaderType(parameterNamespace, readerType);
    return parameterNamespace;
}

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
