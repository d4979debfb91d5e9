// Test fixture: what the reader-type table says of every namespace builder: the rows its
// table holds, the configuration block size of its reader types and the reader types that
// load it. The dispatch and the tables are checked against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

struct BuilderFacts {
    std::string_view builder;
    std::size_t rows;
    int blockSize;
    std::initializer_list<std::uint32_t> readerTypes;
};

inline constexpr BuilderFacts kBuilderFacts[] = {
    // Desktop, access-control and controller reader types.
    {"BuildNamespaceKdrP07", 80, 16, {80, 81, 88, 120}},
    {"BuildNamespaceKdr12", 20, 16, {110}},
    {"BuildNamespaceKdr13", 46, 16, {86, 102, 103}},
    {"BuildNamespaceKdr14", 102, 16, {82, 83}},
    {"BuildNamespaceKdr15", 101, 16, {85}},
    {"BuildNamespaceKdr16", 42, 16, {89}},
    {"BuildNamespaceKdr17", 61, 16, {111}},
    {"BuildNamespaceKdr18", 104, 16, {84}},
    {"BuildNamespaceKdr19", 58, 16, {87}},
    {"BuildNamespaceKdr21", 39, 16, {113}},
    {"BuildNamespaceKdr23", 12, 16, {115}},
    {"BuildNamespaceKdr24", 145, 16, {114}},
    {"BuildNamespacePyl18", 183, 16, {100}},
    {"BuildNamespaceDoorWiseHighEnd", 52, 16, {112}},
    // HF reader types.
    {"BuildNamespaceGh412", 178, 16, {45}},
    {"BuildNamespaceGh42", 95, 16, {41}},
    {"BuildNamespaceGh420", 285, 16, {42}},
    {"BuildNamespaceGh425A", 317, 32, {44}},
    {"BuildNamespaceGh425B", 274, 32, {43}},
    {"BuildNamespaceP07", 63, 16, {31, 33}},
    {"BuildNamespaceTbj61", 96, 16, {60, 61, 71, 72, 73, 74, 76, 78}},
    {"BuildNamespaceDk63", 131, 16, {77}},
    {"BuildNamespaceDk71", 174, 16, {75}},
    {"BuildNamespaceOem1", 142, 16, {46}},
    {"BuildNamespaceTbj63", 96, 16, {63}},
    {"BuildNamespaceTbj71", 124, 16, {64}},
    {"BuildNamespaceTbjs63", 109, 16, {62}},
    // UHF reader types.
    {"BuildNamespaceYocU45Dm", 111, 16, {131}},
    {"BuildNamespaceYocU45Ga", 111, 16, {130}},
    {"BuildNamespaceWrisGo", 57, 64, {140}},
    {"BuildNamespaceDw07", 111, 16, {50, 51, 52}},
    {"BuildNamespaceGhw410", 237, 16, {92}},
    {"BuildNamespaceGhw412", 238, 16, {91}},
    {"BuildNamespaceGhw420", 289, 16, {93}},
    {"BuildNamespaceGhw430", 308, 32, {94}},
    {"BuildNamespaceGhw45iBd", 116, 16, {351}},
    {"BuildNamespaceGhw45iPoe", 163, 16, {607}},
    {"BuildNamespacePylU412", 136, 16, {101}},
    {"BuildNamespacePylU45i", 120, 16, {863}},
    {"BuildNamespaceDkw63", 159, 16, {54}},
    {"BuildNamespaceDkw71", 186, 16, {55}},
};

inline const BuilderFacts* FindBuilderFacts(std::string_view builder) {
    for (const BuilderFacts& facts : kBuilderFacts) {
        if (facts.builder == builder) {
            return &facts;
        }
    }
    return nullptr;
}
