// Test helper: the shape of a parameter table as the reader families document it, i.e. how
// many bit fields of each width and whole-byte values of each length it holds, which blocks its
// rows begin in and how many distinct places its names address. A row transcribed with a wrong
// width or block changes the shape.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string_view>

#include "namespace/namespace_table.h"
#include "tests/namespace/access_constant_fields.h"

struct TableShape {
    std::map<int, int> bitFieldWidths;
    std::map<int, int> wholeByteCounts;
    std::set<int> blocks;
    std::set<std::string_view> places;
};

inline TableShape ShapeOf(std::span<const NamespaceRow> rows) {
    TableShape shape;
    for (const NamespaceRow& row : rows) {
        const auto constant = ParseTableConstant(row.accessConstant);
        if (!constant.has_value()) {
            ADD_FAILURE() << "malformed constant of " << row.name;
            continue;
        }
        if (constant->bitCount != 0) {
            ++shape.bitFieldWidths[constant->bitCount];
        } else {
            ++shape.wholeByteCounts[constant->byteCount];
        }
        shape.blocks.insert(constant->block);
        shape.places.insert(row.accessConstant);
    }
    return shape;
}
