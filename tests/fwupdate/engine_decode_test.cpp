// The engine's decoders on the parts of a firmware file: which part each one picks, the part
// holding the image afterwards, and the part left as it was after a failure.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/fwupdate/image_record_writer.h"
#include "tests/fwupdate/test_engine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class EngineDecoders : public testing::Test {
protected:
    // Adds a part of `type` holding `text`, after the parts already there.
    FwUpdControllerPart& AddPart(std::uint32_t type, const std::string& text,
                                 std::optional<std::uint32_t> bank = std::nullopt) {
        auto part = std::make_unique<FwUpdControllerPart>();
        part->controllerType = type;
        part->data.assign(text.begin(), text.end());
        part->hasBank = bank.has_value();
        part->bankNumber = bank.value_or(0);
        FwUpdControllerPart& added = *part;
        engine_.Parts().emplace(type, std::move(part));
        return added;
    }

    static std::string S3Text(const Bytes& image) {
        return fixture::WriteSRecords(image, '3', 0x1000, 16);
    }

    fixture::TestEngine engine_;
    const Bytes first_ = Bytes(40, 0x11);
    const Bytes second_ = Bytes(24, 0x22);
};

TEST_F(EngineDecoders, ReplaceTheFirstPartsTextByItsImage) {
    FwUpdControllerPart& chosen = AddPart(kFwControllerRfc, S3Text(first_));
    FwUpdControllerPart& later = AddPart(kFwControllerRfc, S3Text(second_));
    ASSERT_EQ(engine_.DecodeSRecordS3(kFwControllerRfc, false, 0), 0);
    EXPECT_EQ(chosen.data, first_);
    const std::string laterText = S3Text(second_);
    EXPECT_EQ(later.data, Bytes(laterText.begin(), laterText.end()));

    // The part now holds bytes, not records.
    const Bytes decoded = chosen.data;
    EXPECT_EQ(engine_.DecodeSRecordS3(kFwControllerRfc, false, 0), -403);
    EXPECT_EQ(chosen.data, decoded);
}

TEST_F(EngineDecoders, PickTheBankAskedFor) {
    AddPart(kFwControllerRfc, S3Text(first_), 1);
    FwUpdControllerPart& bankTwo =
        AddPart(kFwControllerRfc, fixture::WriteSRecords(second_, '2', 0x100, 16), 2);
    ASSERT_EQ(engine_.DecodeSRecordS2(kFwControllerRfc, true, 2), 0);
    EXPECT_EQ(bankTwo.data, second_);
    EXPECT_EQ(engine_.DecodeSRecordS3(kFwControllerRfc, true, 3), -403);
}

TEST_F(EngineDecoders, IntelHexTakesTheFirstPartOfItsType) {
    FwUpdControllerPart& part =
        AddPart(kFwControllerKeyboard, fixture::WriteIntelHex(first_, 0x0800, 16));
    ASSERT_EQ(engine_.DecodeIntelHex(kFwControllerKeyboard), 0);
    EXPECT_EQ(part.data, first_);
}

TEST_F(EngineDecoders, MissingPartOrBadTextLeavesEverythingAsItWas) {
    EXPECT_EQ(engine_.DecodeIntelHex(kFwControllerFpga), -403);
    const std::string broken =
        fixture::WithBadChecksum(fixture::SRecordLine('3', 0x10, first_)) + "\r\n";
    FwUpdControllerPart& part = AddPart(kFwControllerFpga, broken);
    EXPECT_EQ(engine_.DecodeSRecordS3(kFwControllerFpga, false, 0), -403);
    EXPECT_EQ(part.data, Bytes(broken.begin(), broken.end()));
}

// A part held in partitions has no record text (its data buffer was never allocated): every
// decoder refuses it without reading the buffer, and the partitions stay as they were.
TEST_F(EngineDecoders, APartitionedPartIsRefusedByEachDecoder) {
    auto part = std::make_unique<FwUpdControllerPart>();
    part->controllerType = kFwControllerAcc;
    part->hasPartitions = true;
    part->partitionData[1] = first_;
    FwUpdControllerPart& partitioned = *part;
    engine_.Parts().emplace(kFwControllerAcc, std::move(part));
    ASSERT_EQ(partitioned.data.data(), nullptr);

    EXPECT_EQ(engine_.DecodeSRecordS2(kFwControllerAcc, false, 0), -403);
    EXPECT_EQ(engine_.DecodeSRecordS3(kFwControllerAcc, false, 0), -403);
    EXPECT_EQ(engine_.DecodeIntelHex(kFwControllerAcc), -403);
    EXPECT_TRUE(partitioned.data.empty());
    EXPECT_EQ(partitioned.partitionData.at(1), first_);
}

}  // namespace
