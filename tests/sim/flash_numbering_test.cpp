// The package numbers the simulated reader's flash loaders take. Where the update procedure of
// a reader type numbers the packages of a target (bytes 8-9 of every upload frame), the loader
// counts them from 1 and refuses 00 00; everywhere else it takes 00 00 only. Either way an
// upload of the other form fails at its first package, as it would on the reader.
#include <gtest/gtest.h>

#include "tests/sim/reader_exchange.h"

namespace {

using sim_test::Answered;
using sim_test::Ask;
using sim_test::Bytes;
using sim_test::Loader;
using sim_test::Reader;

struct Numbering {
    const char* name;
    std::uint32_t readerType;
    std::uint8_t target;
    bool numbered;
    // The activation names an SVE.JOTA module bank (bank 2, version 1.0.0).
    bool moduleBank = false;
};

class LoaderNumbering : public ::testing::TestWithParam<Numbering> {
protected:
    static Answered Activate(sim::SimulatedReader& reader, const Numbering& row) {
        if (!row.moduleBank) {
            return Loader(reader, row.target, sim::kFunctionActivate);
        }
        return Ask(reader, sim::kFlashControlByte,
                   {row.target, sim::kFunctionActivate, 0x01, 0x00, 0x02, 0x01, 0x01, 0x00, 0x00},
                   0xFF, maker::FrameFormat::kAdvanced);
    }
};

TEST_P(LoaderNumbering, TakesTheFormOfItsTypeAndRefusesTheOther) {
    const Numbering& row = GetParam();
    sim::SimOptions options;
    options.readerType = row.readerType;
    auto reader = Reader(options);
    if (row.target == sim::kTargetRfc && !row.moduleBank) {
        ASSERT_EQ(Ask(reader, 0x55).status, sim::kStatusOk);
    }
    const auto number = [&row](unsigned package) { return row.numbered ? package : 0u; };

    ASSERT_EQ(Activate(reader, row).status, sim::kStatusOk);
    const Answered otherForm = Loader(reader, row.target, sim::kFunctionUpload,
                                      sim::kFlagMorePackages, row.numbered ? 0 : 1, {1, 2, 3});
    EXPECT_EQ(otherForm.status, sim::kStatusLoaderError);
    EXPECT_EQ(otherForm.data, Bytes{sim::kLoaderPackageNumbering});

    ASSERT_EQ(Activate(reader, row).status, sim::kStatusOk);
    EXPECT_EQ(Loader(reader, row.target, sim::kFunctionUpload, sim::kFlagMorePackages, number(1),
                     {1, 2, 3})
                  .status,
              sim::kStatusOk);
    EXPECT_EQ(Loader(reader, row.target, sim::kFunctionUpload, 0x00, number(2), {4}).status,
              sim::kStatusOk);
    if (!row.moduleBank) {
        EXPECT_EQ(reader.flash().Captured(row.target), (Bytes{1, 2, 3, 4}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReaderTypes, LoaderNumbering,
    ::testing::Values(
        // Numbered: the banked RF controllers, DW07, doorWISE, WrisGo and the handhelds.
        Numbering{"BanksGH412", 45, sim::kTargetRfc, true},
        Numbering{"BanksPYLU412", 101, sim::kTargetRfc, true},
        Numbering{"BanksGHW45i", 351, sim::kTargetRfc, true},
        Numbering{"DW07", 50, sim::kTargetRfc, true},
        Numbering{"DoorWise", 102, sim::kTargetRfc, true},
        Numbering{"WrisGo", 140, sim::kTargetRfc, true},
        Numbering{"TBJ63", 62, sim::kTargetRfc, true},
        Numbering{"TBJ71", 64, sim::kTargetRfc, true},
        Numbering{"TBJ71Bootloader", 64, sim::kTargetBootloader, true},
        Numbering{"TBJ71WlanModule", 64, sim::kTargetWlan, true},
        // 00 00: the other RF controllers, bootloaders, keyboard, access controller, FPGA and
        // the module banks (also on a reader whose own RF controller counts).
        Numbering{"DKW63", 54, sim::kTargetRfc, false},
        Numbering{"KDR14", 83, sim::kTargetRfc, false},
        Numbering{"KDR16", 89, sim::kTargetRfc, false},
        Numbering{"GH420", 42, sim::kTargetRfc, false},
        Numbering{"BootloaderKDR16", 89, sim::kTargetBootloader, false},
        Numbering{"BootloaderGH412", 45, sim::kTargetBootloader, false},
        Numbering{"Keyboard", 84, sim::kTargetKeyboard, false},
        Numbering{"AccessController", 42, sim::kTargetAcc, false},
        Numbering{"Fpga", 43, sim::kTargetFpga, false},
        Numbering{"ModuleBankOnWrisGo", 140, sim::kTargetRfc, false, true}),
    [](const ::testing::TestParamInfo<Numbering>& info) { return info.param.name; });

}  // namespace
