// The simulated reader's bootloader terminal on its own: which readers have it, how it checks
// packages, and its command-line options.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/bootloader_terminal.h"
#include "sim/command_line.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::BootloaderTerminal;
using sim::TerminalFaultKind;

// Only offsets from this time point matter, so kNow plus terminalFlashMs is exactly when flashing
// ends.
const auto kNow = std::chrono::steady_clock::time_point{};

Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// This is a bitwise CRC-16 that starts at 0, works from the most significant bit down and uses
// polynomial 0x1021; for empty data it stays 0.
std::uint16_t Crc(const Bytes& data) {
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : data) {
        crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

// This builds a 133-byte package: 0x01, the number and 0xFF minus the number, then 128 fill bytes,
// then the CRC of the data alone, high byte first. For number 1 the header is 01 01 FE.
Bytes Package(int number, std::uint8_t fill) {
    const Bytes data(128, fill);
    Bytes package = {0x01, static_cast<std::uint8_t>(number),
                     static_cast<std::uint8_t>(0xFF - number)};
    package.insert(package.end(), data.begin(), data.end());
    const std::uint16_t crc = Crc(data);
    package.push_back(static_cast<std::uint8_t>(crc >> 8));
    package.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return package;
}

TEST(BootloaderTerminal, ServesTheReadersWithoutALoaderOfTheirOwn) {
    // Types 44 and 61 are served with the flag true, type 92 only with it false, and type 55 not
    // even with false.
    EXPECT_TRUE(BootloaderTerminal::ServesType(44, true));
    EXPECT_TRUE(BootloaderTerminal::ServesType(61, true));
    EXPECT_TRUE(BootloaderTerminal::ServesType(92, false));
    EXPECT_FALSE(BootloaderTerminal::ServesType(92, true));
    EXPECT_FALSE(BootloaderTerminal::ServesType(55, false));
}

TEST(BootloaderTerminal, AcknowledgesSoundPackagesAndRefusesOthers) {
    sim::SimOptions options;
    BootloaderTerminal terminal(options);
    terminal.Start();
    // With the second argument true a bare carriage return is echoed with a prompt, and FLASHALL
    // is echoed and then answered with 'C'.
    EXPECT_EQ(terminal.Feed(Text("\r"), true, kNow).bytes, Text("\r\n>"));
    EXPECT_EQ(terminal.Feed(Text("FLASHALL\r"), true, kNow).bytes, Text("FLASHALL\r\nC"));

    // Flipping the last bit spoils only the low CRC byte, and zeroing byte 2 spoils only the
    // complement, so each check is tested on its own.
    Bytes badCrc = Package(1, 0x11);
    badCrc.back() ^= 0x01;
    Bytes badComplement = Package(1, 0x11);
    badComplement[2] = 0x00;
    const struct {
        const char* name;
        Bytes sent;
        std::uint8_t answer;
    } steps[] = {
        {"bad CRC", badCrc, 0x15},
        {"bad complement", badComplement, 0x15},
        {"out of order", Package(2, 0x22), 0x15},
        {"package 1", Package(1, 0x11), 0x06},
        {"package 1 again", Package(1, 0x11), 0x06},
        {"package 2", Package(2, 0x22), 0x06},
    };
    // Package 2 sent before package 1 is refused, while a repeat of the last good package is
    // acknowledged again.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // In two pieces, as a line may deliver it.
        const Bytes first(step.sent.begin(), step.sent.begin() + 50);
        const Bytes rest(step.sent.begin() + 50, step.sent.end());
        EXPECT_TRUE(terminal.Feed(first, false, kNow).bytes.empty());
        EXPECT_EQ(terminal.Feed(rest, false, kNow).bytes, Bytes{step.answer});
    }
    // The 0x04 byte ends the transfer; the image is 256 bytes, the repeated package 1 stored once,
    // followed by package 2.
    const sim::TerminalOutput end = terminal.Feed(Bytes{0x04}, false, kNow);
    EXPECT_EQ(end.bytes, Bytes{0x06});
    Bytes image(128, 0x11);
    image.insert(image.end(), 128, 0x22);
    ASSERT_TRUE(end.image.has_value());
    EXPECT_EQ(*end.image, image);
    EXPECT_TRUE(terminal.Feed(Text("\r"), true, kNow).bytes.empty());  // flashing
    // Output resumes only when a tick reaches the flash time.
    EXPECT_EQ(terminal.Tick(kNow + std::chrono::milliseconds(options.terminalFlashMs)),
              Text("\r\nFlash programmed\r\n>"));
    EXPECT_TRUE(terminal.Feed(Text("RESET"), false, kNow).reboot);
    // Only FLASHALL, EOT and RESET are logged as events, in that order; packages and returns are
    // not.
    EXPECT_EQ(terminal.events(), (std::vector<std::string>{"FLASHALL", "EOT", "RESET"}));
}

TEST(BootloaderTerminal, FaultOptionsAreRead) {
    sim::TerminalFault fault;
    // The fault kind comes first, followed by key=value options separated by colons; a count of -1
    // is accepted.
    ASSERT_TRUE(sim::ParseTerminalFault("nak:package=3:count=-1", &fault));
    EXPECT_EQ(fault.kind, TerminalFaultKind::kNak);
    EXPECT_EQ(fault.package, 3);
    EXPECT_EQ(fault.count, -1);
    // The text value keeps its own colon and space.
    ASSERT_TRUE(sim::ParseTerminalFault("can:package=2:text=Flash: full", &fault));
    EXPECT_EQ(fault.kind, TerminalFaultKind::kCan);
    EXPECT_EQ(fault.text, "Flash: full");
    // Refused cases: an unknown kind, package 0, count 0, the unknown key size, and an empty
    // string.
    for (const char* bad : {"explode", "nak:package=0", "nak:count=0", "nak:size=1", ""}) {
        sim::TerminalFault ignored;
        EXPECT_FALSE(sim::ParseTerminalFault(bad, &ignored)) << bad;
    }
    sim::CommandLine line;
    std::string error;
    // The --no-page value 0x05 becomes a one-byte list, and each --terminal-fault adds one parsed
    // fault.
    ASSERT_TRUE(
        sim::ParseCommandLine({"--type", "92", "--tcp", "127.0.0.1:0", "--no-page", "0x05",
                               "--terminal-flash-ms", "50", "--terminal-fault", "eot-unanswered"},
                              &line, &error))
        << error;
    EXPECT_EQ(line.options.noPages, Bytes{0x05});
    EXPECT_EQ(line.options.terminalFlashMs, 50);
    ASSERT_EQ(line.terminalFaults.size(), 1u);
    EXPECT_EQ(line.terminalFaults[0].kind, TerminalFaultKind::kEotUnanswered);
}

}  // namespace
