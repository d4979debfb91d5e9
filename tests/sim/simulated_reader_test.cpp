// The simulated reader's engine without a line: addressing, the pages and memory of the
// reader profiles, the gates (advanced frame, login), restarts and the command table.
#include <gtest/gtest.h>

#include "tests/sim/reader_exchange.h"

namespace {

using sim_test::Answered;
using sim_test::Ask;
using sim_test::Bytes;
using sim_test::Reader;

TEST(ReaderProfiles, FollowTheTablesOfEachType) {
    struct Case {
        std::uint32_t type;
        std::uint16_t blockSize, eeprom, ram;
        std::uint8_t hasPage, lacksPage;
        std::size_t devices;
    };
    const Case cases[] = {{140, 64, 64, 0, 0x0B, 0x01, 0},
                          {43, 32, 91, 91, 0x61, 0x01, 2},
                          {88, 16, 16, 16, 0x02, 0x61, 0},
                          {130, 16, 64, 64, 0x10, 0x05, 1},
                          {11, 16, 0, 0, 0x00, 0x04, 0}};
    for (const Case& c : cases) {
        const auto profile = sim::ProfileOfType(c.type);
        ASSERT_TRUE(profile) << c.type;
        EXPECT_EQ(profile->blockSize, c.blockSize);
        EXPECT_EQ(profile->eepromBlocks, c.eeprom);
        EXPECT_EQ(profile->ramBlocks, c.ram);
        const auto& pages = profile->pages;
        EXPECT_NE(std::find(pages.begin(), pages.end(), c.hasPage), pages.end()) << c.type;
        EXPECT_EQ(std::find(pages.begin(), pages.end(), c.lacksPage), pages.end()) << c.type;
        EXPECT_EQ(profile->devices.size(), c.devices);
    }
    EXPECT_FALSE(sim::ProfileOfType(30));
    EXPECT_FALSE(sim::ProfileOfType(999));
}

// Address 7 is set, so the reader should answer requests sent to 7 and to the broadcast 0xFF, and
// ignore requests sent to any other address.
TEST(SimulatedReader, AnswersItsOwnAddressAndTheBroadcastOnly) {
    sim::SimOptions options;
    options.busAddress = 7;
    auto reader = Reader(options);
    // A broadcast request is answered with the reader's own address in the bus field, not with
    // 0xFF.
    EXPECT_EQ(Ask(reader, 0x52, {}, 0xFF).bus, 7);
    EXPECT_TRUE(Ask(reader, 0x52, {}, 7).answered);
    EXPECT_FALSE(Ask(reader, 0x52, {}, 8).answered);
    // This count is two, for the broadcast and the request to address 7, so a request to address 8
    // is not counted at all.
    EXPECT_EQ(reader.CommandCount(0x52), 2);
    EXPECT_EQ(Ask(reader, 0x99).status, sim::kStatusUnknownCommand);
}

// Type 140 has enough pages that the all-pages answer is more than 250 bytes.
TEST(SimulatedReader, AnswersTheAllPagesRequestInItsLayout) {
    sim::SimOptions options;
    options.readerType = 140;
    auto reader = Reader(options);
    const Answered all = Ask(reader, 0x66, {0xFF});
    const auto profile = sim::ProfileOfType(140);
    // The all-pages answer is one count byte and then 31 bytes for each page. That is one byte
    // more than the 30 that a single-page request returns.
    ASSERT_EQ(all.data.size(), 1 + profile->pages.size() * 31);
    EXPECT_EQ(all.data[0], profile->pages.size());
    // Longer than a standard frame holds, so it comes in the advanced frame.
    EXPECT_GT(all.data.size(), 250u);
    EXPECT_EQ(Ask(reader, 0x66, {0x0B}).data.size(), 30u);
    // The single-page request takes exactly one byte, so a second byte gives wrong-length rather
    // than being ignored.
    EXPECT_EQ(Ask(reader, 0x66, {0x0B, 0x00}).status, sim::kStatusWrongLength);
    EXPECT_EQ(Ask(reader, 0x65).data.size(), 11u);
}

// There are two gates here. Every command needs the advanced frame, and most commands also need a
// login with the key {1, 2, 3}.
TEST(SimulatedReader, GatesCommandsBehindTheAdvancedFrameAndTheLogin) {
    sim::SimOptions options;
    options.advancedOnly = true;
    options.loginKey = {1, 2, 3};
    auto reader = Reader(options);
    // The standard frame is refused even for 0x52, before the login is checked at all.
    EXPECT_EQ(Ask(reader, 0x52).status, sim::kStatusAdvancedFrameRequired);
    const auto advanced = maker::FrameFormat::kAdvanced;
    EXPECT_EQ(Ask(reader, 0x52, {}, 0xFF, advanced).status, sim::kStatusOk);
    // The advanced frame alone is enough for 0x52, but not for 0x65.
    EXPECT_EQ(Ask(reader, 0x65, {}, 0xFF, advanced).status, sim::kStatusAuthenticationRequired);
    // The flash loader, a program of its own, answers without a login.
    EXPECT_EQ(Ask(reader, 0x0F, {3, 1, 0, 0, 0}, 0xFF, advanced).status, 0x18);
    // The login request needs six bytes: five is wrong-length. Of the two six-byte requests, the
    // one ending 4 fails and the one ending 1, 2, 3 (the key) passes.
    EXPECT_EQ(Ask(reader, 0xAE, {0, 2, 3, 1, 2}, 0xFF, advanced).status, sim::kStatusWrongLength);
    EXPECT_EQ(Ask(reader, 0xAE, {0, 2, 3, 1, 2, 4}, 0xFF, advanced).status,
              sim::kStatusLoginFailed);
    EXPECT_EQ(Ask(reader, 0xAE, {0, 2, 3, 1, 2, 3}, 0xFF, advanced).status, sim::kStatusOk);
    EXPECT_EQ(Ask(reader, 0x65, {}, 0xFF, advanced).status, sim::kStatusOk);
    // Restarted clears the login, so a reader that has rebooted has to log in again.
    reader.Restarted();
    EXPECT_FALSE(reader.loggedIn());
}

TEST(SimulatedReader, ResetsAskForARestartAndReloadTheWorkingCopy) {
    sim::SimOptions options;
    auto reader = Reader(options);
    // The request is 15 bytes: the block index 3 and then 14 data bytes, which matches the 14
    // bytes that 0x80 reads back.
    Bytes block(15, 0x44);
    block[0] = 3;  // RAM copy of block 3
    EXPECT_EQ(Ask(reader, 0x81, block).status, sim::kStatusOk);
    EXPECT_EQ(Ask(reader, 0x80, {3}).data, Bytes(14, 0x44));
    const Answered reset = Ask(reader, 0x63);
    EXPECT_TRUE(reset.answered);
    // Neither 0x63 nor 0x64 reboots the reader by itself. Each reply only sets outage.restart, and
    // the test does the reboot by calling Restarted().
    EXPECT_TRUE(reset.outage.restart);
    EXPECT_TRUE(Ask(reader, 0x64, {0}).outage.restart);
    reader.Restarted();
    // After the restart the working copy is reloaded, so the 0x44 bytes written to block 3 are
    // gone and it reads as zeros.
    EXPECT_EQ(Ask(reader, 0x80, {3}).data, Bytes(14, 0));
    // Index 16 with the 0x80 flag is outside the default profile's blocks and gives
    // parameter-range.
    EXPECT_EQ(Ask(reader, 0x80, {0x80 | 16}).status, sim::kStatusParameterRange);
    EXPECT_EQ(Ask(reader, 0x8A, {3, 0, 1, 0, 0, 1}).status, sim::kStatusParameterRange);
}

// Types 92 and 93 keep their RF regulation in configuration block 0x43 as well as in page
// 0x10, both copies, so it outlasts a restart; other types have nothing there.
TEST(SimulatedReader, KeepsTheRegulationWhereItsTypeKeepsIt) {
    for (const std::uint32_t type : {92u, 93u, 83u}) {
        sim::SimOptions options;
        options.readerType = type;
        options.region = 2;
        auto reader = Reader(options);
        // Region 2 is expected at byte 5 for types 92 and 93, and 0 for type 83, which keeps no
        // regulation there.
        const std::uint8_t inBlock = type == 83 ? 0 : 2;
        EXPECT_EQ(Ask(reader, 0x80, {0x43}).data.at(5), inBlock) << type;
        EXPECT_EQ(Ask(reader, 0x80, {0x83}).data.at(5), inBlock) << type;
        Ask(reader, 0x63);
        reader.Restarted();
        // Only block 0x43 is read again after the reset and restart, to show that the value
        // survived the reboot.
        EXPECT_EQ(Ask(reader, 0x80, {0x43}).data.at(5), inBlock) << type;
    }
}

TEST(SimulatedReader, LetsAnotherCommandSetPlugIn) {
    sim::SimOptions options;
    auto reader = Reader(options);
    // SetHandler replaces whatever answers 0x0F with this echo. The Reply holds status 0x00, the
    // request's data, and false.
    reader.SetHandler(0x0F, [](const sim::Command& c) {
        return sim::Reply{0x00, Bytes(c.data.begin(), c.data.end()), false};
    });
    EXPECT_EQ(Ask(reader, 0x0F, {3, 1}).data, (Bytes{3, 1}));
}

}  // namespace
