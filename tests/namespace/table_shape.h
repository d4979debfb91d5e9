// Test helper: the shape of a parameter table, its bit fields by width, its whole values by
// byte count and the blocks it uses, to hold a table against the counts its reader types
// document.
#pragma once

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "namespace/namespace_table.h"
#include "tests/namespace/access_constant_fields.h"

struct TableShape {
    std::map<int, int> bitFieldsByWidth;
    std::map<int, int> wholeValuesByBytes;
    std::set<int> blocks;
};

inline TableShape ShapeOf(const NamespaceTable& table) {
    TableShape shape;
    for (const NamespaceRow& row : table.rows) {
        const auto constant = ParseTableConstant(row.accessConstant);
        EXPECT_TRUE(constant.has_value()) << row.name;
        if (!constant.has_value()) {
            continue;
        }
        if (constant->bitCount != 0) {
            ++shape.bitFieldsByWidth[constant->bitCount];
        } else {
            ++shape.wholeValuesByBytes[constant->byteCount];
        }
        shape.blocks.insert(constant->block);
    }
    return shape;
}
