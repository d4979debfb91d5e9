// The command line of vorn-reader-sim and its fault descriptions.
#include <gtest/gtest.h>

#include "sim/command_line.h"

namespace {

TEST(CommandLine, ReadsEveryOption) {
    sim::CommandLine line;
    std::string error;
    ASSERT_TRUE(sim::ParseCommandLine({"--type",
                                       "607",
                                       "--tcp",
                                       "127.0.0.1:0",
                                       "--pty",
                                       "/tmp/x",
                                       "--rfc2217",
                                       "[::1]:4000",
                                       "--usb-bus",
                                       "/tmp/bus",
                                       "--device-id",
                                       "1A2B",
                                       "--baud",
                                       "115200",
                                       "--frame",
                                       "8N1",
                                       "--firmware",
                                       "3.1.4",
                                       "--locked",
                                       "00112233",
                                       "--advanced-only",
                                       "--reboot-ms",
                                       "250",
                                       "--bus-address",
                                       "3",
                                       "--fault",
                                       "status:0x66:0x84@2",
                                       "--fault",
                                       "no-answer:any@-1"},
                                      &line, &error))
        << error;
    const sim::SimOptions& o = line.options;
    EXPECT_EQ(o.readerType, 607u);
    EXPECT_TRUE(o.tcp);
    EXPECT_EQ(o.tcpPort, 0);
    EXPECT_EQ(o.rfc2217Host, "::1");
    EXPECT_EQ(o.rfc2217Port, 4000);
    EXPECT_EQ(o.deviceId, 0x1A2Bu);
    EXPECT_EQ(o.baud, 115200);
    EXPECT_EQ(o.frame, "8N1");
    EXPECT_EQ(o.firmware[2], 4);
    EXPECT_EQ(o.loginKey, (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33}));
    EXPECT_TRUE(o.advancedOnly);
    EXPECT_EQ(o.rebootMs, 250);
    EXPECT_EQ(o.busAddress, 3);
    ASSERT_EQ(line.faults.size(), 2u);
    EXPECT_EQ(line.faults[0].kind, sim::FaultKind::kStatus);
    EXPECT_EQ(line.faults[0].controlByte, 0x66);
    EXPECT_EQ(line.faults[0].status, 0x84);
    EXPECT_EQ(line.faults[0].count, 2);
    EXPECT_EQ(line.faults[1].controlByte, -1);
    EXPECT_EQ(line.faults[1].count, -1);
}

TEST(CommandLine, RefusesWhatItDoesNotUnderstand) {
    const std::vector<std::vector<std::string>> bad = {
        {"--tcp", "127.0.0.1:0"},
        {"--type", "83"},
        {"--type", "83", "--tcp", "localhost"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--locked", "ABC"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--firmware", "1.2"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--fault", "status:0x66"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--fault", "explode:any"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--bogus", "1"},
        {"--type", "83", "--tcp"},
    };
    for (const auto& arguments : bad) {
        sim::CommandLine line;
        std::string error;
        EXPECT_FALSE(sim::ParseCommandLine(arguments, &line, &error)) << arguments.back();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
