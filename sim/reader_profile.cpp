/*
 * Builds the simulated reader's profile for one reader type from constant tables. The memory
 * layout table decides whether a type is known at all and supplies its block size and block
 * counts. The page table then adds each page whose type list is empty or names the type. The bus
 * device table supplies the devices, and types 92 and 93 also get the fixed place of their RF
 * regulation. SimulatedReaderTypes lists every type of the layout table.
 */
#include "sim/reader_profile.h"

#include <algorithm>
#include <initializer_list>

namespace sim {
namespace {

// One row per reader type, keyed by `type`; a type missing here has no profile even if the page or
// device tables name it.
struct MemoryLayout {
    std::uint32_t type;
    std::uint16_t eepromBlocks;
    std::uint16_t ramBlocks;
    std::uint16_t blockSize;
};

// Configuration memory by reader type.
constexpr MemoryLayout kLayouts[] = {
    {11, 0, 0, 16},    {12, 0, 0, 16},    {13, 2, 2, 16},    {14, 2, 2, 16},    {15, 4, 4, 16},
    {20, 0, 0, 16},    {31, 16, 16, 16},  {32, 0, 0, 16},    {33, 8, 8, 16},    {41, 16, 16, 16},
    {42, 64, 64, 16},  {43, 91, 91, 32},  {44, 87, 87, 32},  {45, 64, 64, 16},  {46, 64, 64, 16},
    {50, 64, 64, 16},  {51, 64, 64, 16},  {52, 64, 64, 16},  {54, 64, 64, 16},  {55, 64, 64, 16},
    {60, 64, 64, 16},  {61, 64, 64, 16},  {62, 64, 64, 16},  {63, 64, 64, 16},  {64, 64, 64, 16},
    {71, 16, 16, 16},  {72, 16, 16, 16},  {73, 16, 16, 16},  {74, 16, 16, 16},  {75, 64, 64, 16},
    {76, 64, 64, 16},  {77, 64, 64, 16},  {78, 64, 64, 16},  {80, 16, 16, 16},  {81, 16, 16, 16},
    {82, 16, 16, 16},  {83, 16, 16, 16},  {84, 64, 64, 16},  {85, 16, 16, 16},  {86, 64, 64, 16},
    {87, 16, 16, 16},  {88, 16, 16, 16},  {89, 16, 16, 16},  {91, 64, 64, 16},  {92, 64, 64, 16},
    {93, 64, 64, 16},  {94, 88, 88, 32},  {100, 64, 64, 16}, {101, 64, 64, 16}, {102, 64, 64, 16},
    {103, 64, 64, 16}, {110, 16, 16, 16}, {111, 16, 16, 16}, {112, 64, 64, 16}, {113, 16, 16, 16},
    {114, 64, 64, 16}, {115, 64, 64, 16}, {120, 8, 8, 16},   {121, 0, 0, 16},   {130, 64, 64, 16},
    {131, 64, 64, 16}, {140, 64, 0, 64},  {351, 64, 64, 16}, {607, 64, 64, 16}, {863, 64, 64, 16},
};

struct PageTypes {
    std::uint8_t page;
    std::initializer_list<std::uint32_t> types;  // empty: every type has the page
};

// Reader-information pages by reader type.
const PageTypes kPages[] = {
    {0x00, {}},
    {0x01, {42, 44, 92, 93, 94}},
    {0x02, {88}},
    {0x03, {42,  43,  44,  55,  82,  83,  85,  89,  91,  93,  94,
            101, 110, 111, 112, 114, 115, 120, 140, 351, 607, 863}},
    {0x04, {20, 42, 43, 44, 45,  46,  50,  61,  64,  77,  80,  81,  82,  83,  84,  85,  86,  87, 88,
            89, 91, 93, 94, 100, 101, 102, 103, 110, 111, 112, 113, 114, 115, 120, 351, 607, 863}},
    {0x05, {20, 42,  43,  45,  55,  62,  63,  64,  77,  82,  83,  85,  86,  87,  89,  91, 92,
            93, 100, 101, 102, 103, 110, 111, 112, 113, 114, 115, 120, 140, 351, 607, 863}},
    {0x06, {84, 100}},
    {0x07, {84, 100}},
    {0x08, {85, 89, 111, 112, 114, 115}},
    {0x09, {64}},
    {0x0A, {62, 63}},
    {0x0B, {140}},
    {0x10, {42, 43, 44, 45,  50,  54,  55,  62,  63,  64,  77,  84,  87,  91,
            92, 93, 94, 100, 101, 112, 113, 120, 130, 131, 140, 351, 607, 863}},
    {0x11, {82, 83, 85, 87, 89, 102, 103, 111, 112, 113, 114}},
    {0x12, {}},
    {0x15, {}},
    {0x16, {}},
    {0x40, {}},
    {0x41, {}},
    {0x50, {}},
    {0x51, {}},
    {0x52, {}},
    {0x53, {}},
    {0x54, {}},
    {0x55, {}},
    {0x56, {}},
    {0x57, {}},
    {0x60, {}},
    {0x61, {42, 43, 44, 91, 130, 131}},
    {0x80, {}},
};

struct BusDevices {
    std::uint32_t type;
    std::initializer_list<PeripheralDevice> devices;
};

// Devices on the reader's bus, listed in page 0x61.
const BusDevices kBusDevices[] = {
    {42, {{1, 1}}}, {43, {{1, 1}, {3, 2}}}, {44, {{1, 1}}}, {130, {{4, 1}}}, {131, {{4, 1}}},
};

// The long-range readers that keep their RF regulation in configuration block 3, byte 5 (the
// program reads it at block address 0x43).
constexpr std::uint32_t kRegulationInConfigTypes[] = {92, 93};
// Block 3, offset 5, given to each type listed in kRegulationInConfigTypes; every other type
// leaves `regulation` empty.
constexpr ConfigPlace kRegulationPlace{3, 5};

}  // namespace

// Linear search of kLayouts; an unknown type returns nothing before any other table is read.
std::optional<ReaderProfile> ProfileOfType(std::uint32_t type) {
    const auto layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                     [type](const MemoryLayout& l) { return l.type == type; });
    if (layout == std::end(kLayouts)) {
        return std::nullopt;
    }
    ReaderProfile profile;
    profile.type = type;
    profile.blockSize = layout->blockSize;
    profile.eepromBlocks = layout->eepromBlocks;
    profile.ramBlocks = layout->ramBlocks;
    if (std::find(std::begin(kRegulationInConfigTypes), std::end(kRegulationInConfigTypes), type) !=
        std::end(kRegulationInConfigTypes)) {
        profile.regulation = kRegulationPlace;
    }
    // Pages are pushed in kPages order, so the profile's pages are ascending only while that table
    // stays sorted. Example: type 88 gets 0x00, 0x02, 0x04, then the pages every type has, 0x12
    // through 0x60 and 0x80.
    for (const PageTypes& entry : kPages) {
        if (entry.types.size() == 0 ||
            std::find(entry.types.begin(), entry.types.end(), type) != entry.types.end()) {
            profile.pages.push_back(entry.page);
        }
    }
    // `assign` replaces the list, so a type listed twice would keep its last entry; types with no
    // entry keep an empty list. Example: type 43 gets devices 1 at address 1 and 3 at address 2.
    for (const BusDevices& entry : kBusDevices) {
        if (entry.type == type) {
            profile.devices.assign(entry.devices.begin(), entry.devices.end());
        }
    }
    return profile;
}

// The result is sorted here rather than trusting kLayouts' order; duplicate rows would appear
// twice.
std::vector<std::uint32_t> SimulatedReaderTypes() {
    std::vector<std::uint32_t> types;
    for (const MemoryLayout& layout : kLayouts) {
        types.push_back(layout.type);
    }
    std::sort(types.begin(), types.end());
    return types;
}

}  // namespace sim
