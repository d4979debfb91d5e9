// Reader type selection: what the reader object describes for each reader type it knows.

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "datamodel/error_codes.h"
#include "namespace/namespace_dispatch.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsdm_vrx_reader.h"
#include "reader/qsvrx.h"

namespace {

// Some types name a variant of the reader by the hardware type byte of the software version.
enum class Variant {
    // Rows with this rule carry a single model name, and SetReaderType does not read the hardware
    // type byte for them.
    kNone,
    kHighBits,  // the variant name when a bit of 0xC0 is set
    kLowBit,    // the variant name when bit 0x01 is set
};

// One row per known reader type; SetReaderType copies its fields into the reader object once the
// type is found by FindRow.
struct ReaderTypeRow {
    std::uint32_t type;
    const char* modelName;
    // Passed to SetBlockCount for kMemoryConfigPermanent.
    int eepromBlocks;  // configuration blocks of memory 3
    // Passed to SetBlockCount for kMemoryConfigWorking; type 140 is the only row where it differs
    // from eepromBlocks (64 against 0).
    int ramBlocks;     // configuration blocks of memory 4
    // Passed to SetConfigBlockSize and replaces the default of 16; rows give 16, 32 or 64.
    int blockSize;
    // Copied into desktopReader_.
    bool desktop;
    Variant variant = Variant::kNone;
    // Used instead of modelName only when IsVariant matches the rule in variant; rows with kNone
    // leave it null.
    const char* variantName = nullptr;
};

// Ascending by type.
constexpr ReaderTypeRow kReaderTypes[] = {
    {11, "RV VRX.ZUF", 0, 0, 16, false},
    {12, "RV VRX.NYPO", 0, 0, 16, false},
    {13, "RV VRX.YOC.HBN", 2, 2, 16, false},
    {14, "RV VRX.YOC.LED", 2, 2, 16, false},
    {15, "RV VRX.YOC.HWN", 4, 4, 16, false},
    {20, "RV KE61.20", 0, 0, 16, false},
    {31, "RV VRX.P07", 16, 16, 16, false},
    {32, "RV VRX.P07.P3-B-DM", 0, 0, 16, false},
    {33, "RV VRX.P07.P3", 8, 8, 16, false},
    {41, "RV VRX.GH42", 16, 16, 16, false},
    {42, "RV VRX.GH420", 64, 64, 16, false, Variant::kHighBits, "RV VRX.GHT420"},
    {43, "RV VRX.GH425-B", 91, 91, 32, false},
    {44, "RV VRX.GH425-A", 87, 87, 32, false},
    {45, "RV VRX.GH412", 64, 64, 16, false},
    {46, "RV OEM1", 64, 64, 16, false},
    {50, "RV VRX.DW07", 64, 64, 16, false},
    {51, "RV VRX.DW98", 64, 64, 16, false},
    {52, "RV VRX.DW97", 64, 64, 16, false},
    {54, "RV VRX.DKW63", 64, 64, 16, false},
    {55, "RV VRX.DKW71", 64, 64, 16, false},
    {60, "RV VRX.TBJ62", 64, 64, 16, false},
    {61, "RV VRX.TBJ62-U", 64, 64, 16, false},
    {62, "RV VRX.TBJS63", 64, 64, 16, false},
    {63, "RV VRX.TBJ63", 64, 64, 16, false},
    {64, "RV VRX.TBJ71", 64, 64, 16, false},
    {71, "RV VRX.TBJ61-U", 16, 16, 16, false},
    {72, "RV VRX.TBJ61", 16, 16, 16, false},
    {73, "RV VRX.DK61-U", 16, 16, 16, false},
    {74, "RV VRX.DK61", 16, 16, 16, false},
    {75, "RV VRX.DK71", 64, 64, 16, false},
    {76, "RV VRX.DK62", 64, 64, 16, false},
    {77, "RV VRX.DK63", 64, 64, 16, false},
    {78, "RV VRX.DK62-U", 64, 64, 16, false},
    {80, "RV KDR.P07", 16, 16, 16, true},
    {81, "RV KDR.07", 16, 16, 16, true},
    {82, "RV KDR14.xx-U", 16, 16, 16, true},
    {83, "RV KDR14.xx", 16, 16, 16, true},
    {84, "RV KDR18.xx", 64, 64, 16, true},
    {85, "RV KDR15.xx", 16, 16, 16, true},
    {86, "RV KDR13.xx", 64, 64, 16, true},
    {87, "RV KDR19.xx", 16, 16, 16, true},
    {88, "RV KDR.09-USB", 16, 16, 16, true},
    {89, "RV KDR16.xx", 16, 16, 16, true},
    {91, "RV VRX.GHW412", 64, 64, 16, false},
    {92, "RV VRX.GHW410", 64, 64, 16, false, Variant::kHighBits, "RV VRX.GHTW410"},
    {93, "RV VRX.GHW420", 64, 64, 16, false, Variant::kHighBits, "RV VRX.GHTW420"},
    {94, "RV VRX.GHW430", 88, 88, 32, false, Variant::kLowBit, "RV VRX.GHW435"},
    {100, "RV PYL18.xx", 64, 64, 16, true},
    {101, "RV PYL.U412", 64, 64, 16, false},
    {102, "VORN doorWISE standard", 64, 64, 16, true},
    {103, "VORN doorWISE comfort", 64, 64, 16, true},
    {110, "RV KDR12.xx", 16, 16, 16, true},
    {111, "RV KDR17.xx", 16, 16, 16, true},
    {112, "VORN doorWISE highEnd", 64, 64, 16, true},
    {113, "RV KDR21.xx", 16, 16, 16, true},
    {114, "RV KDR24", 64, 64, 16, true},
    {115, "RV KDR23", 64, 64, 16, true},
    {120, "RV SVE.COM", 8, 8, 16, false},
    {121, "RV SVE.JOTA", 0, 0, 16, false},
    {130, "RV VRX.YOC.U45/27-GA", 64, 64, 16, false},
    {131, "RV VRX.YOC.U45/27-DM", 64, 64, 16, false},
    {140, "RV WrisGo compact", 64, 0, 64, false},
    {351, "RV GHW45i-BD", 64, 64, 16, false},
    {607, "RV GHW45i-PoE", 64, 64, 16, false},
    {863, "RV PYL.U45i", 64, 64, 16, false},
};

// FindRow searches by binary search, so a row added out of order would make lookups miss silently;
// this check stops the build instead.
static_assert(std::ranges::is_sorted(kReaderTypes, {}, &ReaderTypeRow::type));

// Known types that the reader object refuses.
constexpr std::uint32_t kRefusedTypes[] = {30, 40};

// What an unknown type leaves in the block counts.
constexpr int kUnknownTypeBlocks = 64;
// Set before the type is looked up, so refused and unknown types also end with a block size of 16.
constexpr int kDefaultBlockSize = 16;

// lower_bound returns the first row whose type is not less than the one asked for. For example,
// type 47 lands on the row for 50; its type differs, so the result is nullptr rather than a wrong
// row.
const ReaderTypeRow* FindRow(std::uint32_t type) {
    const auto found = std::ranges::lower_bound(kReaderTypes, type, {}, &ReaderTypeRow::type);
    return found != std::end(kReaderTypes) && found->type == type ? &*found : nullptr;
}

// Example: a hardware byte of 0x40 matches kHighBits; 0x01 does not match kHighBits but does match
// kLowBit. kNone never matches.
bool IsVariant(Variant rule, std::uint8_t hardwareType) {
    switch (rule) {
        case Variant::kHighBits:
            return (hardwareType & 0xC0) != 0;
        case Variant::kLowBit:
            return (hardwareType & 0x01) != 0;
        case Variant::kNone:
            break;
    }
    return false;
}

}  // namespace

// The type is written to the reader parameters and recorded before any check, so refused and
// unknown types keep that code. For a refused type the name and block counts are not touched and
// stay as they were.
int QSDM_VRXReader::SetReaderType(std::uint32_t readerType) {
    char decimal[16];
    // Sixteen bytes hold the ten decimal digits of the largest 32-bit value plus the terminator.
    std::snprintf(decimal, sizeof decimal, "%u", readerType);
    QSVRX_SetReaderPara(GetReaderHandle(), "ReaderType", decimal);
    SetConfigBlockSize(kDefaultBlockSize);
    SetReaderTypeCode(readerType);

    // Types 30 and 40 have no row, so this check must come before the lookup; otherwise they would
    // be reported as unknown.
    if (std::ranges::find(kRefusedTypes, readerType) != std::end(kRefusedTypes)) {
        desktopReader_ = false;
        return RecordLastError(kQsdmErrReaderTypeNotSupported);
    }
    const ReaderTypeRow* row = FindRow(readerType);
    // An unknown type gets an empty name and 64 blocks in both memories. It returns before
    // BuildNamespaceForReaderType, so no namespace is built for it.
    if (row == nullptr) {
        desktopReader_ = false;
        SetReaderName("");
        SetBlockCount(kMemoryConfigPermanent, kUnknownTypeBlocks);
        SetBlockCount(kMemoryConfigWorking, kUnknownTypeBlocks);
        return RecordLastError(kQsdmErrUnknownReaderType);
    }

    desktopReader_ = row->desktop;
    const char* modelName = row->modelName;
    // The hardware type byte is fetched only for rows that name a variant. For example, type 94
    // with a hardware byte of 0x03 is named "RV VRX.GHW435", and with 0x02 it is named "RV
    // VRX.GHW430".
    if (row->variant != Variant::kNone) {
        // Starts at 0, which matches no rule, so the base name is kept unless the read stores a
        // byte with a matching bit.
        std::uint8_t hardwareType = 0;
        GetDataById(protocol_data::kHardwareVariant, &hardwareType);
        if (IsVariant(row->variant, hardwareType)) {
            modelName = row->variantName;
        }
    }
    SetReaderName(modelName);
    SetBlockCount(kMemoryConfigPermanent, row->eepromBlocks);
    SetBlockCount(kMemoryConfigWorking, row->ramBlocks);
    SetConfigBlockSize(row->blockSize);
    // Runs only for types found in the table, after the name and memory layout are set.
    BuildNamespaceForReaderType(MutableParameterNamespace(), readerType);
    return RecordLastError(kQsdmOk);
}
