// The command line of vorn-reader-sim and its fault descriptions.
#include <gtest/gtest.h>

#include "sim/command_line.h"
#include "sim/reader_command.h"

namespace {

// Passes every option in one call, then checks where each one lands: most in SimOptions, the
// --fault texts in CommandLine::faults and the --flash-fault texts in CommandLine::flashFaults.
// The error text is printed only if parsing fails.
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
                                       "--line-after-update",
                                       "38400:8E1",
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
                                       "no-answer:any@-1",
                                       "--pace-serial",
                                       "--loader-start-status",
                                       "0x10",
                                       "--loader-start-ms",
                                       "150",
                                       "--packet-length",
                                       "4000",
                                       "--loader-timeout-ms",
                                       "3000",
                                       "--new-firmware",
                                       "3.0.2",
                                       "--capture-dir",
                                       "/tmp/images",
                                       "--flash-fault",
                                       "upload:loader-error=7:pass=2:package=3",
                                       "--flash-fault",
                                       "reset:late-return=5000:count=-1",
                                       "--hardware-type",
                                       "0x40",
                                       "--region",
                                       "2",
                                       "--flash-write-ms",
                                       "130000",
                                       "--notify",
                                       "192.0.2.7:10005",
                                       "--notify-interval-ms",
                                       "500"},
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
    EXPECT_EQ(o.lineAfterUpdate, (sim::SerialLine{38400, "8E1"}));
    // "3.1.4" is split on its dots, so index 2 holds 4.
    EXPECT_EQ(o.firmware[2], 4);
    // "--locked" takes hex digits in pairs, so "00112233" becomes four login-key bytes.
    EXPECT_EQ(o.loginKey, (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33}));
    EXPECT_TRUE(o.advancedOnly);
    EXPECT_EQ(o.rebootMs, 250);
    EXPECT_EQ(o.busAddress, 3);
    // "status:0x66:0x84@2" gives control byte 0x66, status 0x84 and count 2 from the "@" suffix.
    // In "no-answer:any@-1", "any" becomes control byte -1 and "@-1" becomes count -1.
    ASSERT_EQ(line.faults.size(), 2u);
    EXPECT_EQ(line.faults[0].kind, sim::FaultKind::kStatus);
    EXPECT_EQ(line.faults[0].controlByte, 0x66);
    EXPECT_EQ(line.faults[0].status, 0x84);
    EXPECT_EQ(line.faults[0].count, 2);
    EXPECT_EQ(line.faults[1].controlByte, -1);
    EXPECT_EQ(line.faults[1].count, -1);
    EXPECT_TRUE(o.paceSerial);
    EXPECT_EQ(o.loaderStartStatus, 0x10);
    EXPECT_EQ(o.loaderStartMs, 150);
    EXPECT_EQ(o.packetLength, 4000);
    EXPECT_EQ(o.loaderTimeoutMs, 3000);
    EXPECT_EQ(o.newFirmware, (sim::FirmwareVersion{3, 0, 2}));
    EXPECT_EQ(o.captureDir, "/tmp/images");
    // "upload" selects function 3 and "loader-error=7" sets the kind with value 7. "pass" and
    // "package" are copied through.
    ASSERT_EQ(line.flashFaults.size(), 2u);
    const sim::FlashFault& upload = line.flashFaults[0];
    EXPECT_EQ(upload.function, 3);
    EXPECT_EQ(upload.kind, sim::FlashFaultKind::kLoaderError);
    EXPECT_EQ(upload.value, 7);
    EXPECT_EQ(upload.pass, 2);
    EXPECT_EQ(upload.package, 3);
    // No "count=" key was given, so the count comes out as 1.
    EXPECT_EQ(upload.count, 1);
    // "late-return" is accepted for the reset function here, although the refusals below reject it
    // for upload.
    EXPECT_EQ(line.flashFaults[1].kind, sim::FlashFaultKind::kLateReturn);
    EXPECT_EQ(line.flashFaults[1].count, -1);
    EXPECT_EQ(o.hardwareType, 0x40);
    EXPECT_EQ(o.region, 2);
    EXPECT_EQ(o.flashWriteMs, 130000);
    EXPECT_EQ(o.notifyHost, "192.0.2.7");
    EXPECT_EQ(o.notifyPort, 10005);
    EXPECT_EQ(o.notifyIntervalMs, 500);
}

// Reads the bus device list, the bus reset delay, the bus faults and a flash fault aimed at one
// bus device.
TEST(CommandLine, ReadsTheBusDevicesAndTheirFaults) {
    sim::CommandLine line;
    std::string error;
    ASSERT_TRUE(sim::ParseCommandLine(
        {"--type", "42", "--tcp", "127.0.0.1:0", "--bus-devices", "1:1,1:5,3:0x10",
         "--bus-reboot-ms", "300", "--bus-fault", "absent:5", "--bus-fault", "refuse:1=0x84",
         "--bus-fault", "refuse:16", "--flash-fault", "upload:status=0x84:device=5"},
        &line, &error))
        << error;
    const sim::SimOptions& o = line.options;
    using Pair = std::array<std::uint8_t, 2>;
    // "1:1,1:5,3:0x10" becomes one pair per comma-separated item, and the second field also
    // accepts hex.
    EXPECT_EQ(o.busDevices, (std::vector<Pair>{{1, 1}, {1, 5}, {3, 0x10}}));
    EXPECT_EQ(o.busRebootMs, 300);
    // "absent:5" adds 5 to busAbsentAfterReset. "refuse:1=0x84" adds the pair {1, 0x84}.
    // "refuse:16" has no "=status", so its pair gets kStatusNoDeviceAnswer.
    EXPECT_EQ(o.busAbsentAfterReset, (std::vector<std::uint8_t>{5}));
    EXPECT_EQ(o.busRefusals, (std::vector<Pair>{{1, 0x84}, {16, sim::kStatusNoDeviceAnswer}}));
    ASSERT_EQ(line.flashFaults.size(), 1u);
    // The "device=5" key of a flash fault fills FlashFault::device.
    EXPECT_EQ(line.flashFaults[0].device, 5);

    // Refused device lists: an empty text, an item without its colon, a trailing comma, a first
    // field of 0, a second field of 255, and a list of eleven items.
    for (const char* bad :
         {"", "1", "1:1,", "0:1", "1:255", "1:1,1:2,1:3,1:4,1:5,1:6,1:7,1:8,1:9,1:10,1:11"}) {
        std::vector<Pair> devices;
        EXPECT_FALSE(sim::ParseBusDevices(bad, &devices)) << bad;
    }
    // Refused bus faults: "absent" without an address, "absent" with an "=" value, a refusal
    // status of 0, an unknown kind "gone", and an address of 300, which does not fit in a byte.
    for (const char* bad : {"absent", "absent:1=2", "refuse:1=0", "gone:1", "refuse:300"}) {
        sim::SimOptions options;
        EXPECT_FALSE(sim::ParseBusFault(bad, &options)) << bad;
    }
}

// Each function name maps to a number: activate 1, delete 2, upload 3, reset 4 and update-flash 5,
// while "any" gives -1. Kinds without "=value" keep value 0.
TEST(CommandLine, ReadsEachKindOfFlashFault) {
    struct Case {
        const char* text;
        int function;
        sim::FlashFaultKind kind;
        int value;
    };
    const Case cases[] = {
        {"activate:no-answer", 1, sim::FlashFaultKind::kNoAnswer, 0},
        {"delete:status=0x84", 2, sim::FlashFaultKind::kStatus, 0x84},
        {"any:short-reply=7", -1, sim::FlashFaultKind::kShortReply, 7},
        {"reset:loader-error=2", 4, sim::FlashFaultKind::kLoaderError, 2},
        {"upload:late-answer=250", 3, sim::FlashFaultKind::kLateAnswer, 250},
        {"update-flash:short-reply=7", 5, sim::FlashFaultKind::kShortReply, 7},
    };
    for (const Case& c : cases) {
        sim::FlashFault fault;
        ASSERT_TRUE(sim::ParseFlashFault(c.text, &fault)) << c.text;
        EXPECT_EQ(fault.function, c.function) << c.text;
        EXPECT_EQ(fault.kind, c.kind) << c.text;
        EXPECT_EQ(fault.value, c.value) << c.text;
    }
    // Refused flash faults: a missing or unknown kind, an unknown function "erase", a value on
    // no-answer, status without a value or above a byte, short-reply=6 (7 is accepted),
    // late-return on upload, pass=0, count=0, the unknown key "size", late-answer without a value
    // or with 0, and target=0.
    for (const char* bad :
         {"upload", "upload:explode", "erase:no-answer", "upload:no-answer=1", "upload:status",
          "upload:status=256", "any:short-reply=6", "upload:late-return=100",
          "upload:no-answer:pass=0", "upload:no-answer:count=0", "upload:no-answer:size=3",
          "upload:late-answer", "upload:late-answer=0", "update-flash:no-answer:target=0"}) {
        sim::FlashFault fault;
        EXPECT_FALSE(sim::ParseFlashFault(bad, &fault)) << bad;
    }
}

// Reads the update-flash answer options, where the texts carry backslash escapes, together with a
// flash fault that uses "target".
TEST(CommandLine, ReadsTheUpdateFlashAnswersAndAFaultsTarget) {
    sim::CommandLine line;
    std::string error;
    ASSERT_TRUE(sim::ParseCommandLine(
        {"--type", "44", "--tcp", "127.0.0.1:0", "--update-flash-busy", "-1", "--update-flash-text",
         "\\r\\nline\\\\one", "--update-flash-piece", "16", "--update-flash-final-text", "done\\n",
         "--flash-fault", "update-flash:no-answer:target=2:count=3"},
        &line, &error))
        << error;
    // A busy value of -1 is accepted, unlike the non-negative millisecond options checked
    // elsewhere.
    EXPECT_EQ(line.options.updateFlashBusy, -1);
    // The C++ literal holds the characters \r\nline\\one. The parser decodes them into CR, LF,
    // "line", one backslash and "one".
    EXPECT_EQ(line.options.updateFlashText, "\r\nline\\one");
    EXPECT_EQ(line.options.updateFlashPiece, 16);
    EXPECT_EQ(line.options.updateFlashFinalText, "done\n");
    ASSERT_EQ(line.flashFaults.size(), 1u);
    EXPECT_EQ(line.flashFaults[0].target, 2);
    EXPECT_EQ(line.flashFaults[0].count, 3);
    // An escape it does not know ("\t") and a lone backslash at the end of the text both make the
    // whole command line fail.
    for (const char* bad : {"\\t", "ends\\"}) {
        EXPECT_FALSE(sim::ParseCommandLine(
            {"--type", "44", "--tcp", "127.0.0.1:0", "--update-flash-text", bad}, &line, &error))
            << bad;
    }
}

// Checks "skip=", which lets the first answers to a control byte through before the fault applies.
TEST(CommandLine, AimsAFaultAtTheKthAnswerOfAControlByte) {
    struct Case {
        const char* text;
        sim::FaultKind kind;
        int controlByte;
        int skip;
        int count;
    };
    // When absent, skip is 0 and count is 1. The "@3" suffix after skip=2 still sets the count,
    // and "any" gives control byte -1.
    const Case cases[] = {
        {"no-answer:0x0F:skip=6", sim::FaultKind::kNoAnswer, 0x0F, 6, 1},
        {"status:0x66:0x84:skip=2@3", sim::FaultKind::kStatus, 0x66, 2, 3},
        {"corrupt-checksum:any:skip=0", sim::FaultKind::kCorruptChecksum, -1, 0, 1},
        {"short-frame:0x52", sim::FaultKind::kShortFrame, 0x52, 0, 1},
    };
    for (const Case& c : cases) {
        sim::Fault fault;
        ASSERT_TRUE(sim::ParseFault(c.text, &fault)) << c.text;
        EXPECT_EQ(fault.kind, c.kind) << c.text;
        EXPECT_EQ(fault.controlByte, c.controlByte) << c.text;
        EXPECT_EQ(fault.skip, c.skip) << c.text;
        EXPECT_EQ(fault.count, c.count) << c.text;
    }
    // Refused: a negative or non-numeric skip, a missing control byte, a status fault without its
    // status value, skip given twice, and "pass", which belongs only to flash faults.
    for (const char* bad :
         {"no-answer:0x0F:skip=-1", "no-answer:0x0F:skip=x", "no-answer:skip=2",
          "status:0x66:skip=2", "no-answer:0x0F:skip=1:skip=2", "no-answer:0x0F:pass=2"}) {
        sim::Fault fault;
        EXPECT_FALSE(sim::ParseFault(bad, &fault)) << bad;
    }
}

// Each argument list must fail and leave a non-empty error. The lists cover a missing --type, a
// missing transport, a host without a port, odd-length hex, short version texts, unknown options,
// a missing option value, port 0 for --notify (accepted for --tcp), a negative interval, and a
// line setting without its frame or with a non-numeric speed.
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
        {"--type", "83", "--tcp", "127.0.0.1:0", "--new-firmware", "3.0"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--packet-length", "0"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--flash-fault", "upload"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--notify", "127.0.0.1:0"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--notify", "127.0.0.1"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--notify-interval-ms", "-1"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--line-after-update", "38400"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--line-after-update", "fast:8E1"},
        {"--type", "83", "--tcp", "127.0.0.1:0", "--line-after-update", "38400:8E"},
    };
    for (const auto& arguments : bad) {
        sim::CommandLine line;
        std::string error;
        // Only the last argument is printed, which is usually the value at fault.
        EXPECT_FALSE(sim::ParseCommandLine(arguments, &line, &error)) << arguments.back();
        EXPECT_FALSE(error.empty());
    }
}

// Reads the options for handheld readers.
TEST(CommandLine, ReadsTheHandheldOptions) {
    sim::CommandLine line;
    std::string error;
    ASSERT_TRUE(sim::ParseCommandLine(
        {"--type", "64", "--tcp", "127.0.0.1:0", "--button-after-ms", "1500", "--bootloader", "2.4",
         "--flash-size", "1024", "--internal-update-ms", "90000"},
        &line, &error))
        << error;
    const sim::SimOptions& o = line.options;
    EXPECT_EQ(o.buttonAfterMs, 1500);
    EXPECT_EQ(o.bootloader[0], 2);
    EXPECT_EQ(o.bootloader[1], 4);
    // The value of "--flash-size" is stored in flashKb.
    EXPECT_EQ(o.flashKb, 1024u);
    EXPECT_EQ(o.internalUpdateMs, 90000);
    // Without the option nobody presses the button.
    sim::CommandLine plain;
    ASSERT_TRUE(sim::ParseCommandLine({"--type", "64", "--tcp", "127.0.0.1:0"}, &plain, &error));
    // buttonAfterMs is optional, so leaving the option out leaves it empty rather than 0.
    EXPECT_FALSE(plain.options.buttonAfterMs.has_value());

    // Each bad pair is appended to an otherwise valid base, so that pair alone causes the refusal.
    // "2.4.1" and "2" fail because --bootloader takes exactly two parts. 700000 is refused for
    // --internal-update-ms where 90000 is accepted.
    for (const auto& bad :
         std::vector<std::vector<std::string>>{{"--bootloader", "2.4.1"},
                                               {"--bootloader", "2"},
                                               {"--button-after-ms", "-1"},
                                               {"--flash-size", "many"},
                                               {"--internal-update-ms", "700000"}}) {
        std::vector<std::string> arguments = {"--type", "64", "--tcp", "127.0.0.1:0"};
        arguments.insert(arguments.end(), bad.begin(), bad.end());
        sim::CommandLine refused;
        EXPECT_FALSE(sim::ParseCommandLine(arguments, &refused, &error)) << bad[0] << bad[1];
    }
}

}  // namespace
