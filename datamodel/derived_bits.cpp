// Derived configuration bits: for some reader types a few bits of the configuration follow
// from others of the same block, and the host keeps them consistent after each write.

#include <algorithm>
#include <initializer_list>
#include <span>

#include "datamodel/access_constant.h"
#include "datamodel/config_block.h"
#include "datamodel/qsdm_database.h"

namespace {

// The constants name memory 3; the rules apply them to the image that was written (3 or 4),
// whose memory ID the 8-bit and bool primitives do not look at.
constexpr const char* kGroupBits[] = {
    "03 03 11 01 01 00 01", "03 03 11 01 01 01 01", "03 03 11 01 01 02 01",
    "03 03 11 01 01 04 01", "03 03 11 01 01 05 01",
};
constexpr const char* kSummaryBit = "03 03 11 00 01 07 01";
constexpr const char* kSourceBitA = "03 03 11 02 01 02 01";
constexpr const char* kFollowerBitA = "03 03 11 01 01 07 01";
constexpr const char* kFieldB1 = "03 03 15 01 01 03 04";
constexpr const char* kFieldB2 = "03 03 15 01 01 00 03";
constexpr const char* kFollowerBitB = "03 03 15 01 01 07 01";

enum class Rule {
    kSummary,   // summary bit := OR of the group bits
    kFollowA,   // follower bit A := source bit A
    kFollowB1,  // follower bit B := field B1 is not 0
    kClearB,    // follower bit B := 0 when field B2 is not 0
};

constexpr std::uint32_t kSummaryBit0Types[] = {42, 43, 44,  55,  64,  75,  91,  92,
                                               93, 94, 101, 130, 131, 351, 607, 863};
constexpr std::uint32_t kSummaryBit1Types[] = {42, 43, 44,  55,  75,  84,  91,  92,
                                               93, 94, 101, 130, 131, 351, 607, 863};
constexpr std::uint32_t kSummaryBit2Types[] = {42, 43, 44};
constexpr std::uint32_t kSummaryBit4Types[] = {42, 43, 44, 45,  54,  55,  62,  64,  75,
                                               91, 93, 94, 101, 130, 131, 351, 607, 863};
constexpr std::uint32_t kSummaryBit5Types[] = {43};
constexpr std::uint32_t kOnlyType94[] = {94};

struct Trigger {
    int block;
    int byteOffset;
    int byteCount;
    int bitOffset;
    int bitCount;
    std::span<const std::uint32_t> readerTypes;
    Rule rule;
    int ruleBlock;  // the block whose flag a changed derived bit sets
};

constexpr Trigger kTriggers[] = {
    {11, 1, 1, 0, 1, kSummaryBit0Types, Rule::kSummary, 11},
    {11, 1, 1, 1, 1, kSummaryBit1Types, Rule::kSummary, 11},
    {11, 1, 1, 2, 1, kSummaryBit2Types, Rule::kSummary, 11},
    {11, 1, 1, 4, 1, kSummaryBit4Types, Rule::kSummary, 11},
    {11, 1, 1, 5, 1, kSummaryBit5Types, Rule::kSummary, 11},
    {11, 2, 1, 2, 1, kOnlyType94, Rule::kFollowA, 11},
    {15, 1, 1, 3, 4, kOnlyType94, Rule::kFollowB1, 15},
    {15, 1, 1, 0, 3, kOnlyType94, Rule::kClearB, 15},
};

bool Matches(const Trigger& trigger, const AccessConstantFields& written,
             std::uint32_t readerType) {
    return trigger.block == written.block && trigger.byteOffset == written.byteOffset &&
           trigger.byteCount == written.byteCount && trigger.bitOffset == written.bitOffset &&
           trigger.bitCount == written.bitCount &&
           std::ranges::find(trigger.readerTypes, readerType) != trigger.readerTypes.end();
}

bool ReadBit(const char* ac, const MemoryImage& image, int blockSize) {
    bool bit = false;
    QSDM_Base::GetImageDataById(ac, &bit, &image, blockSize);
    return bit;
}

unsigned char ReadField(const char* ac, const MemoryImage& image, int blockSize) {
    unsigned char field = 0;
    QSDM_Base::GetImageDataById(ac, &field, &image, blockSize);
    return field;
}

// Writes the derived bit; answers whether it changed.
bool WriteBit(const char* ac, bool value, MemoryImage& image, int blockSize) {
    return QSDM_Base::SetImageDataById(ac, value, &image, blockSize) == 1;
}

bool ApplyRule(Rule rule, MemoryImage& image, int blockSize) {
    switch (rule) {
        case Rule::kSummary: {
            bool any = false;
            for (const char* bit : kGroupBits) {
                any = any || ReadBit(bit, image, blockSize);
            }
            return WriteBit(kSummaryBit, any, image, blockSize);
        }
        case Rule::kFollowA:
            return WriteBit(kFollowerBitA, ReadBit(kSourceBitA, image, blockSize), image,
                            blockSize);
        case Rule::kFollowB1:
            return WriteBit(kFollowerBitB, ReadField(kFieldB1, image, blockSize) != 0, image,
                            blockSize);
        case Rule::kClearB:
            return ReadField(kFieldB2, image, blockSize) != 0 &&
                   WriteBit(kFollowerBitB, false, image, blockSize);
    }
    return false;
}

}  // namespace

void QSDM_DataBase::UpdateDerivedBits(const char* ac, std::uint64_t /*value*/) {
    const AccessConstantFields written = ParseAccessConstant(ac);
    if (written.memoryId != kMemoryConfigPermanent && written.memoryId != kMemoryConfigWorking) {
        return;
    }
    const auto trigger = std::ranges::find_if(
        kTriggers, [&](const Trigger& t) { return Matches(t, written, readerType_); });
    if (trigger == std::end(kTriggers)) {
        return;
    }
    MemoryImage& image = *ImageOf(written.memoryId);
    if (ApplyRule(trigger->rule, image, configBlockSize_) &&
        ConfigBlockInside(image, configBlockSize_, trigger->ruleBlock)) {
        ConfigBlockFlags(image, configBlockSize_, trigger->ruleBlock) |= kBlockFlagChangedOnHost;
    }
}

void QSDM_DataBase::UpdateDerivedBitsForText(const char* ac, const std::string& /*text*/) {
    UpdateDerivedBits(ac, 0);
}
