// The builder mechanism on small tables of its own: chunk split, clearing, and the rule that
// an insert keeps the first value of a name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "namespace/namespace_table.h"

namespace {

// Rows "Name.0000" .. in ascending order, each pointing at a constant of its own.
class GeneratedTable {
public:
    // Names are zero-padded to four digits: index 7 gives "10007", then "0007", so names sort in
    // row order for up to 10000 rows. Constants cycle through 10 to 89 every 80 rows. rows_ is
    // filled in a second pass, after names_ and constants_ stop growing, so no later push_back can
    // invalidate anything a row refers to in those strings.
    explicit GeneratedTable(std::size_t count) {
        for (std::size_t index = 0; index < count; ++index) {
            names_.push_back("Name." + std::to_string(10000 + index).substr(1));
            constants_.push_back("03 03 " + std::to_string(10 + index % 80) + " 00 01 00 00");
        }
        for (std::size_t index = 0; index < count; ++index) {
            rows_.push_back({names_[index], constants_[index]});
        }
    }

    NamespaceTable table() const { return {"BuildNamespaceGenerated", rows_}; }

private:
    std::vector<std::string> names_;
    std::vector<std::string> constants_;
    std::vector<NamespaceRow> rows_;
};

// Chunks hold 150 rows, and the last one takes the rest: 285 gives 150 + 135, and 0 rows still
// counts as one empty chunk.
TEST(NamespaceChunks, SplitIntoFullChunksAndTheRest) {
    struct Case {
        std::size_t rows;
        std::vector<std::size_t> chunkSizes;
    };
    const Case cases[] = {
        {0, {0}},          {12, {12}},        {150, {150}},          {151, {150, 1}},
        {285, {150, 135}}, {300, {150, 150}}, {317, {150, 150, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const GeneratedTable generated(c.rows);
        const NamespaceTable table = generated.table();
        ASSERT_EQ(NamespaceChunkCount(table), c.chunkSizes.size());
        // Each chunk must start at the table's own row storage at the running offset, so chunks
        // are contiguous slices of rows, not copies.
        std::size_t expectedFirst = 0;
        for (std::size_t part = 1; part <= c.chunkSizes.size(); ++part) {
            const auto chunk = NamespaceChunk(table, part);
            EXPECT_EQ(chunk.size(), c.chunkSizes[part - 1]);
            if (!chunk.empty()) {
                EXPECT_EQ(chunk.data(), table.rows.data() + expectedFirst);
            }
            expectedFirst += chunk.size();
        }
        // Part 0 and the part after the last both give an empty chunk.
        EXPECT_TRUE(NamespaceChunk(table, 0).empty());
        EXPECT_TRUE(NamespaceChunk(table, c.chunkSizes.size() + 1).empty());
    }
}

TEST(NamespaceChunks, ChunkRoutinesAddWithoutClearing) {
    const GeneratedTable generated(317);
    const NamespaceTable table = generated.table();
    ParameterNamespace parameterNamespace{{"Earlier.Entry", "03 03 00 00 01 00 00"}};

    // Chunk 3 of 317 rows is the 17-row remainder; chunks can be inserted in any order, and the
    // earlier entry stays.
    InsertNamespaceChunk(parameterNamespace, table, 3);
    EXPECT_EQ(parameterNamespace.size(), 1u + 17u);
    InsertNamespaceChunk(parameterNamespace, table, 1);
    EXPECT_EQ(parameterNamespace.size(), 1u + 17u + 150u);
    EXPECT_TRUE(parameterNamespace.contains("Earlier.Entry"));
}

// FillNamespace clears before loading: the earlier entry disappears, shrinking from 317 to 20
// drops "Name.0020" (the 21st row), and an empty table leaves an empty namespace.
TEST(NamespaceFill, ReplacesTheWholeContent) {
    const GeneratedTable large(317);
    const GeneratedTable small(20);
    ParameterNamespace parameterNamespace{{"Earlier.Entry", "03 03 00 00 01 00 00"}};

    FillNamespace(parameterNamespace, large.table());
    EXPECT_EQ(parameterNamespace.size(), 317u);
    EXPECT_FALSE(parameterNamespace.contains("Earlier.Entry"));

    FillNamespace(parameterNamespace, small.table());
    EXPECT_EQ(parameterNamespace.size(), 20u);
    EXPECT_FALSE(parameterNamespace.contains("Name.0020"));

    FillNamespace(parameterNamespace, GeneratedTable(0).table());
    EXPECT_TRUE(parameterNamespace.empty());
}

// Of two rows with the same name the first one wins, and a name already in the namespace keeps its
// value over the row's.
TEST(NamespaceInsert, KeepsTheFirstValueOfAName) {
    const NamespaceRow rows[] = {
        {"AirInterface.TimeLimit", "03 03 01 06 02 00 00"},
        {"AirInterface.TimeLimit", "03 03 01 08 01 00 00"},
        {"OperatingMode.Mode", "03 03 01 13 01 00 00"},
    };
    ParameterNamespace parameterNamespace{{"OperatingMode.Mode", "03 03 09 09 01 00 00"}};

    InsertNamespaceRows(parameterNamespace, rows);

    ASSERT_EQ(parameterNamespace.size(), 2u);
    EXPECT_EQ(parameterNamespace.at("AirInterface.TimeLimit"), "03 03 01 06 02 00 00");
    EXPECT_EQ(parameterNamespace.at("OperatingMode.Mode"), "03 03 09 09 01 00 00");
}

}  // namespace
