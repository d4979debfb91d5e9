// The simulated handheld readers without a line: the button that 0x74 reads, the pages that
// pick a TBJ71's prompt, the connections kept through the CPU reset and the loader start, and
// the TBJ71's bootloader and WLAN-module targets with the module's internal update.
#include <gtest/gtest.h>

#include <array>

#include "tests/sim/reader_exchange.h"

namespace {

using sim_test::Answered;
using sim_test::Ask;
using sim_test::Bytes;
using sim_test::Loader;
using sim_test::Reader;

sim::SimOptions Tbj71() {
    sim::SimOptions options;
    options.readerType = 64;
    return options;
}

TEST(HandheldReader, ButtonIsPressedByATestOrAfterTheSetTimeUntilARestart) {
    auto reader = Reader(Tbj71());
    EXPECT_EQ(Ask(reader, 0x74).data, Bytes{0x00});
    reader.button().Press();
    EXPECT_EQ(Ask(reader, 0x74).data, Bytes{0x01});
    reader.Restarted();
    EXPECT_EQ(Ask(reader, 0x74).data, Bytes{0x00});

    sim::SimOptions timed = Tbj71();
    timed.buttonAfterMs = 0;
    timed.inputs = 0x04;
    auto pressedLater = Reader(timed);
    // The first poll finds it clear and starts the time; every later one finds it pressed.
    EXPECT_EQ(Ask(pressedLater, 0x74).data, Bytes{0x04});
    EXPECT_EQ(Ask(pressedLater, 0x74).data, Bytes{0x05});
}

TEST(HandheldReader, PagesTellBootloaderFlashSizeAndWlanModule) {
    sim::SimOptions options = Tbj71();
    options.bootloader[0] = 2;
    options.bootloader[1] = 4;
    options.flashKb = 0x00012345;
    options.wlanModule = {0x0102, 3, 0x0400};
    auto reader = Reader(options);
    EXPECT_EQ(Bytes(Ask(reader, 0x66, {0x05}).data).at(1), 4);
    const Bytes cpu = Ask(reader, 0x66, {0x12}).data;
    EXPECT_EQ(Bytes(cpu.begin() + 4, cpu.begin() + 8), (Bytes{0x00, 0x01, 0x23, 0x45}));
    const Bytes wlan = Ask(reader, 0x66, {0x09}).data;
    EXPECT_EQ(Bytes(wlan.begin(), wlan.begin() + 6), (Bytes{0x01, 0x02, 0x00, 0x03, 0x04, 0x00}));
}

TEST(HandheldReader, ConnectionsOutliveTheCpuResetAndTheNewTbj71sLoaderStart) {
    struct Case {
        std::uint32_t type;
        std::uint8_t bootloaderMinor;
        std::uint32_t flashKb;
        bool resetKeeps;
        bool loaderStartKeepsTcp;
    };
    const Case cases[] = {
        {64, 4, 1024, true, true},   // late prompt: nothing re-connects
        {64, 3, 1024, true, false},  // early prompt: TCP/IP drops at the loader start
        {64, 4, 1023, true, false}, {63, 4, 1024, true, true},
        {83, 4, 1024, false, true},  // not a handheld reader: gone everywhere after 0x63
    };
    for (const Case& c : cases) {
        sim::SimOptions options;
        options.readerType = c.type;
        options.firmware = {0, 11, 1};
        options.bootloader[0] = 2;
        options.bootloader[1] = c.bootloaderMinor;
        options.flashKb = c.flashKb;
        auto reader = Reader(options);
        const Answered reset = Ask(reader, 0x63);
        EXPECT_TRUE(reset.outage.restart) << c.type;
        EXPECT_EQ(!reset.outage.tcp && !reset.outage.usb, c.resetKeeps) << c.type;
        EXPECT_EQ(!Ask(reader, 0x55).outage.tcp, c.loaderStartKeepsTcp)
            << c.type << " " << int(c.bootloaderMinor) << " " << c.flashKb;
    }
}

TEST(HandheldReader, WlanModuleInstallsItsImageAndReturnsWithANewVersion) {
    sim::SimOptions options = Tbj71();
    options.internalUpdateMs = 1234;
    auto reader = Reader(options);
    // Without 0x55: the bootloader and the WLAN module have loaders of their own.
    EXPECT_EQ(Loader(reader, sim::kTargetBootloader, sim::kFunctionActivate).status, 0);
    EXPECT_EQ(Loader(reader, sim::kTargetWlan, sim::kFunctionActivate).status, 0);
    EXPECT_EQ(Loader(reader, sim::kTargetWlan, sim::kFunctionDelete).status, 0);
    EXPECT_EQ(Loader(reader, sim::kTargetWlan, sim::kFunctionUpload, 0x80, 1, {1, 2}).status, 0);
    // Not before the image is complete, and only for the WLAN module.
    const Answered early = Loader(reader, sim::kTargetWlan, sim::kFunctionStartInternalUpdate);
    EXPECT_EQ(early.status, sim::kStatusLoaderError);
    EXPECT_EQ(early.data, Bytes{sim::kLoaderImageIncomplete});
    EXPECT_EQ(Loader(reader, sim::kTargetWlan, sim::kFunctionUpload, 0x00, 2, {3}).status, 0);
    EXPECT_EQ(Loader(reader, sim::kTargetBootloader, sim::kFunctionStartInternalUpdate).data,
              Bytes{sim::kLoaderUnknownFunction});

    const Answered started = Loader(reader, sim::kTargetWlan, sim::kFunctionStartInternalUpdate);
    EXPECT_EQ(started.status, 0);
    EXPECT_TRUE(started.outage.restart);
    EXPECT_EQ(started.outage.ms, 1234);
    EXPECT_EQ(reader.flash().Captured(sim::kTargetWlan), (Bytes{1, 2, 3}));
    reader.Restarted();
    EXPECT_EQ(reader.wlanModule(), (std::array<std::uint16_t, 3>{1, 1, 0}));
    // A restart without an internal update changes nothing.
    reader.Restarted();
    EXPECT_EQ(reader.wlanModule(), (std::array<std::uint16_t, 3>{1, 1, 0}));

    sim::SimOptions desktop;
    desktop.readerType = 83;
    auto other = Reader(desktop);
    EXPECT_EQ(Loader(other, sim::kTargetWlan, sim::kFunctionActivate).data,
              Bytes{sim::kLoaderUnknownTarget});
}

}  // namespace
