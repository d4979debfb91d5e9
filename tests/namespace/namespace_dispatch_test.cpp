// The reader-type dispatch: which reader type loads which table, and what setting a type does
// to a namespace that already holds rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "namespace/namespace_dispatch.h"
#include "tests/namespace/builder_facts.h"

namespace {

// The dispatch may hold no type beyond those listed: its entry count must equal the total number
// of types across kBuilderFacts.
TEST(NamespaceDispatch, EveryReaderTypeLoadsItsBuilder) {
    std::size_t typesWithBuilder = 0;
    for (const BuilderFacts& facts : kBuilderFacts) {
        for (const std::uint32_t readerType : facts.readerTypes) {
            const NamespaceTable* table = FindNamespaceTable(readerType);
            ASSERT_NE(table, nullptr) << readerType;
            EXPECT_EQ(table->builder, facts.builder) << readerType;
            ++typesWithBuilder;
        }
    }
    EXPECT_EQ(NamespaceDispatch().size(), typesWithBuilder);
}

// Builds each type on an empty namespace and checks that the namespace ends with exactly the
// builder's stated row count.
TEST(NamespaceDispatch, EveryReaderTypeFillsTheStatedRowsOfItsBuilder) {
    for (const BuilderFacts& facts : kBuilderFacts) {
        for (const std::uint32_t readerType : facts.readerTypes) {
            ParameterNamespace parameterNamespace;
            BuildNamespaceForReaderType(parameterNamespace, readerType);
            EXPECT_FALSE(parameterNamespace.empty()) << facts.builder << " for " << readerType;
            EXPECT_EQ(parameterNamespace.size(), facts.rows)
                << facts.builder << " for " << readerType;
        }
    }
}

// Equal counts of distinct builder names and distinct table objects mean each builder name belongs
// to exactly one table object.
TEST(NamespaceDispatch, ListsEachBuilderOnceUnderOneTable) {
    std::set<std::string_view> builders;
    std::set<const NamespaceTable*> tables;
    for (const NamespaceDispatchEntry& entry : NamespaceDispatch()) {
        builders.insert(entry.table->builder);
        tables.insert(entry.table);
    }
    EXPECT_EQ(builders.size(), std::size(kBuilderFacts));
    EXPECT_EQ(tables.size(), builders.size());
}

TEST(NamespaceDispatch, TypesWithoutBuilderHaveNoTable) {
    // No builder (11 to 15, 20, 32), emptied (121), refused (30, 40) and unknown codes.
    for (const std::uint32_t readerType :
         {0u,  11u, 12u,  13u,  14u,  15u,  20u,  30u,  32u,  40u,        53u,
          90u, 99u, 121u, 141u, 255u, 350u, 352u, 606u, 864u, 0xFFFFFFFFu}) {
        // A null table is how the dispatch reports that a type has nothing to load.
        EXPECT_EQ(FindNamespaceTable(readerType), nullptr) << readerType;
    }
}

// Every test here starts from type 42's namespace; the ASSERT in SetUp stops a test whose starting
// point is not the expected 285 rows.
class ReaderTypeSequence : public testing::Test {
protected:
    void SetUp() override {
        BuildNamespaceForReaderType(parameterNamespace_, 42);
        ASSERT_EQ(parameterNamespace_.size(), 285u);
    }

    ParameterNamespace parameterNamespace_;
};

// Size and one known row both stay as type 42 left them after each of these codes.
TEST_F(ReaderTypeSequence, TypesWithoutBuilderAndUnknownTypesKeepTheNamespace) {
    for (const std::uint32_t readerType : {13u, 11u, 20u, 32u, 30u, 40u, 99u, 999u}) {
        BuildNamespaceForReaderType(parameterNamespace_, readerType);
        EXPECT_EQ(parameterNamespace_.size(), 285u) << readerType;
        EXPECT_EQ(parameterNamespace_.at("AirInterface.TimeLimit"), "03 03 01 06 02 00 00");
    }
}

// Unlike a type with no table, this one clears what type 42 put in.
TEST_F(ReaderTypeSequence, Type121EmptiesTheNamespace) {
    BuildNamespaceForReaderType(parameterNamespace_, kReaderTypeWithEmptyNamespace);
    EXPECT_TRUE(parameterNamespace_.empty());
    EXPECT_FALSE(parameterNamespace_.contains("AirInterface.TimeLimit"));
}

// Type 92 yields 237 rows after type 93's 289, so a switch drops the earlier rows rather than
// merging into them.
TEST_F(ReaderTypeSequence, TheNextTypeReplacesTheRowsAndTheSameTypeTwiceGivesTheSameMap) {
    BuildNamespaceForReaderType(parameterNamespace_, 93);
    const ParameterNamespace afterType93 = parameterNamespace_;
    EXPECT_EQ(afterType93.size(), 289u);
    EXPECT_FALSE(afterType93.contains("Transponder.HF.ICode1.Miscellaneous.EASLevel"));

    // Rebuilding the same type must give an equal map, so a repeated build adds nothing and
    // changes no value.
    BuildNamespaceForReaderType(parameterNamespace_, 93);
    EXPECT_EQ(parameterNamespace_, afterType93);

    BuildNamespaceForReaderType(parameterNamespace_, 92);
    EXPECT_EQ(parameterNamespace_.size(), 237u);
    EXPECT_FALSE(parameterNamespace_.contains("AccessProtection.Lock_CFG63"));
}

}  // namespace
