// The compatibility check: a table of (file, reader) cases in rule order, each with the result,
// the code reported with the text and the exact text; how a failure is reported; that the
// check only reads from the reader; the version-change rule of the access controller; and the
// access product that a USB reader names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "platform/file_ops.h"
#include "sim/simulator.h"
#include "tests/fwupdate/test_engine.h"
#include "tests/platform/temp_folder.h"
#include "tests/xml/firmware_file_generator.h"
#include "xml/fw_update_error_codes.h"

namespace {

using fixture::TestEngine;
using fwtest::GenController;
using fwtest::GenFile;
using fwtest::GenOptionalInfo;

// These are the port handles the cases place on the reader. The connection rules tell the
// transports apart by these values, and the loop resets the handle before each case so that no
// case inherits one.
constexpr int kSerialHandle = 5;
constexpr int kUsbHandle = 0x10000001;
constexpr int kTcpHandle = 0x20000001;

// A controller part of `type` with a small image.
GenController Part(std::uint32_t type, const char* version = "01.02.03") {
    GenController part;
    part.type = type;
    part.firmwareVersion = version;
    part.data = fwtest::PatternBytes(16, type);
    return part;
}

// CPU data of a part; each check is switched by its verify attribute.
GenOptionalInfo CpuData(std::uint32_t manufacturer, std::uint32_t chip, std::uint32_t revisionCode,
                        std::uint32_t flashKb, bool verifyRevision, bool verifyFlash) {
    return {manufacturer,           chip, revisionCode, flashKb, verifyRevision ? "1" : "0",
            verifyFlash ? "1" : "0"};
}

// A format-1 file for reader type 83 with one RF-controller part at 1.2.3.
GenFile PlainFile() {
    GenFile file;
    file.readerType = 83;
    file.controllers = {Part(kFwControllerRfc)};
    return file;
}

// Marks a page as read without filling it, so its fields keep the values Identify left or the case
// sets.
void ReadPage(TestEngine& engine, std::uint8_t page) {
    engine.readerInfo.pageRead[ReaderInfoPageIndex(page)] = 1;
}

// The reader object set to `type`, page 0x00 read and reporting it, RF controller 1.2.3.
void Identify(TestEngine& engine, std::uint32_t type) {
    engine.Reader().SetReaderType(type);
    engine.readerInfo = ReaderInfo{};
    ReadPage(engine, 0x00);
    engine.readerInfo.readerTypeLow = static_cast<std::uint8_t>(type & 0xFF);
    engine.readerInfo.readerAssembly = static_cast<std::uint8_t>(type >> 8);
    engine.readerInfo.rfcFirmwareVersion[0] = 1;
    engine.readerInfo.rfcFirmwareVersion[1] = 2;
    engine.readerInfo.rfcFirmwareVersion[2] = 3;
}

void RfcVersion(TestEngine& engine, std::uint8_t major, std::uint8_t minor, std::uint8_t revision) {
    engine.readerInfo.rfcFirmwareVersion[0] = major;
    engine.readerInfo.rfcFirmwareVersion[1] = minor;
    engine.readerInfo.rfcFirmwareVersion[2] = revision;
}

// Page 0x12: CPU manufacturer, chip type, revision and flash size.
void Cpu(TestEngine& engine, std::uint8_t manufacturer, std::uint16_t chip, std::uint8_t revision,
         std::uint32_t flashKb) {
    ReadPage(engine, 0x12);
    std::uint8_t* cpu = engine.readerInfo.rfcCpuInfo;
    cpu[0] = manufacturer;
    cpu[1] = static_cast<std::uint8_t>(chip >> 8);
    cpu[2] = static_cast<std::uint8_t>(chip);
    cpu[3] = revision;
    for (int index = 0; index < 4; ++index) {
        cpu[4 + index] = static_cast<std::uint8_t>(flashKb >> (24 - 8 * index));
    }
}

// Joins the pieces with nothing between them, so each piece must carry its own line break.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
    }
    return text;
}

// Reads the standard text of a code into a zeroed buffer; this is the text expected when a case
// gives none.
std::string StandardText(int code) {
    char text[kFwUpdErrorTextCapacity] = {};
    FirmwareUpdateErrorText(text, code);
    return text;
}

// One row of the rule table: how to change the plain file, how to change the identified reader,
// and the expected outcome.
struct CheckCase {
    const char* what;
    // Applied to PlainFile before it is loaded; when empty, the plain file is used as it is.
    std::function<void(GenFile&)> file;
    // Applied after Identify(engine, 83); when empty, the plain reader is used as it is.
    std::function<void(TestEngine&)> reader;
    // Both the return of CheckFirmwareFile and the stored last error; 0 means the check passes.
    int result;
    // The code reported with the text when it differs from the result.
    int reported = 0;
    // Empty: the standard text of the reported code.
    std::string text = {};
};

class Compatibility : public testing::Test {
protected:
    // Every callback the engine makes is appended to callbacks_; the loop clears it just before
    // each check.
    Compatibility() { fixture::RecordCallbacks(engine_, &callbacks_); }

    // Reads `file` into the engine as the Update page would, without any reader traffic.
    void Load(const GenFile& file) {
        // The file is always written under one fixed name, so each Load replaces the previous
        // case's file.
        folder_.Write("check.vorn.fw.xml", fwtest::GenerateFirmwareFile(file));
        ASSERT_EQ(engine_.OpenFirmwareFile(folder_.File("check.vorn.fw.xml")), 0);
    }

    TempFolder folder_;
    TestEngine engine_;
    std::vector<fixture::CallbackCall> callbacks_;
};

TEST_F(Compatibility, EachRuleRefusesWithItsCodeAndText) {
    constexpr std::uint32_t F = kFwControllerFpga, R = kFwControllerRfc, A = kFwControllerAcc,
                            B = kFwControllerBootloader;
    const std::string noUpdate = "The firmware update is not possible.";
    const CheckCase cases[] = {
        // 1 and 2: the reader identified itself, as the type of the file.
        {"page 0x00 unread, before the type", [](GenFile& f) { f.readerType = 84; },
         [](TestEngine& e) { e.readerInfo.pageRead[0] = 0; }, -406},
        {"another reader type",
         [](GenFile& f) { f.readerType = 84; },
         {},
         -145,
         0,
         "The firmware file is not specified for the detected Reader (RV KDR14.xx)"},
        // 3: revision and assembly.
        {"format 1 on a reader with a revision",
         {},
         [](TestEngine& e) { e.readerInfo.readerRevision = 1; },
         -407},
        {"format 2 listing the revision",
         [](GenFile& f) {
             f.format = 2;
             // A format-2 file listing revisions 0 and 1 accepts a reader of revision 1, while a
             // format-2 file that does not list it, as in the next case, returns -407.
             f.readerRevisions = {0, 1};
         },
         [](TestEngine& e) {
             e.readerInfo.readerRevision = 1;
             e.readerInfo.rfcHardwareType = 0x01;  // a listed variant counts as SAM firmware
         },
         0},
        {"format 2 not listing the revision", [](GenFile& f) { f.format = 2; },
         [](TestEngine& e) { e.readerInfo.readerRevision = 1; }, -407},
        // 4: minimum versions.
        {"RF controller at its minimum",
         [](GenFile& f) {
             // A required RFC version equal to the reader's 1.2.3 passes; 1.2.4, one revision
             // above, is refused with both versions in the text.
             f.requiredVersions = {{"RFC", "1.2.3"}};
         },
         {},
         0},
        {"RF controller below its minimum",
         [](GenFile& f) {
             f.requiredVersions = {{"RFC", "1.2.4"}};
         },
         {},
         -407,
         0,
         "RFC-Firmware (1.2.3) meets not required version (1.2.4)"},
        {"access controller minimum with page 0x01 unread",
         [](GenFile& f) {
             // The ACC minimum needs page 0x01, which Identify leaves unread, so the check stops
             // with -406 instead of comparing.
             f.requiredVersions = {{"ACC", "1.0.0"}};
         },
         {},
         -406},
        {"FPGA below its minimum",
         [](GenFile& f) {
             f.requiredVersions = {{"FPGA", "2.0.0"}};
         },
         [](TestEngine& e) {
             ReadPage(e, 0x03);
             // With page 0x03 read and decoder byte 0 set to 1, the reader's FPGA version reads as
             // 1.0.0, as the expected text shows.
             e.readerInfo.decoderInfo[0] = 1;
         },
         -407, 0, "FPGA-Firmware (1.0.0) meets not required version (2.0.0)"},
        {"bootloader minimum is not compared",
         [](GenFile& f) {
             // A bootloader minimum far above anything still passes, because that minimum is not
             // compared.
             f.requiredVersions = {{"BL", "9.9.9"}};
         },
         {},
         0},
        // 5 to 8: device data of page 0x80.
        {"device ID with page 0x80 unread", [](GenFile& f) { f.deviceId = 1; }, {}, -406},
        {"device ID", [](GenFile& f) { f.deviceId = 0x12345678; },
         [](TestEngine& e) {
             ReadPage(e, 0x80);
             // The device ID is taken from deviceInfo bytes 0 to 3, high byte first, so byte 3 = 1
             // reads 00000001. The text shows each ID in hex and decimal, 0x12345678 being
             // 305419896.
             e.readerInfo.deviceInfo[3] = 1;
         },
         -408, 0,
         "Device-ID (00000001 / 1) of Reader meets not required Device-ID (12345678 / "
         "305419896)"},
        {"customer ID", [](GenFile& f) { f.customerId = 7; },
         [](TestEngine& e) {
             ReadPage(e, 0x80);
             // The customer ID comes from bytes 4 to 7, so byte 7 = 8 reads 00000008 against the
             // file's 7.
             e.readerInfo.deviceInfo[7] = 8;
         },
         -408, 0, "Customer-ID (00000008) of Reader meets not required Customer-ID (00000007)"},
        {"reader functions 0 match every reader", [](GenFile& f) { f.readerFunctions = 0; },
         [](TestEngine& e) {
             ReadPage(e, 0x80);
             // A file value of 0 is not compared, so reader functions of 0x0100 still pass.
             e.readerInfo.deviceInfo[12] = 0x01;
         },
         0},
        {"reader functions", [](GenFile& f) { f.readerFunctions = 1; },
         [](TestEngine& e) {
             ReadPage(e, 0x80);
             e.readerInfo.deviceInfo[12] = 0x01;
             // Bytes 12 and 13 form the reader functions, high byte first: 0x01, 0x02 give 0102
             // against the file's 0001.
             e.readerInfo.deviceInfo[13] = 0x02;
         },
         -408, 0, "Reader-Function (0102) of Reader meets not required Reader-Function (0001)"},
        {"reader function 0x2000 alone matches every reader of type 44",
         [](GenFile& f) {
             f.readerType = 44;
             // On type 44 a file naming only 0x2000 passes whatever the reader's functions are
             // (here 0x0005); the check clears that bit from the file record, leaving 0.
             f.readerFunctions = 0x2000;
         },
         [](TestEngine& e) {
             Identify(e, 44);
             ReadPage(e, 0x80);
             e.readerInfo.deviceInfo[13] = 0x05;
         },
         0},
        {"a type-44 reader with function 0x2000",
         [](GenFile& f) {
             f.readerType = 44;
             // With 0x2001 the 0x2000 bit is dropped too and 0001 remains, so a reader with 0x2000
             // is refused with 0001 as the required value.
             f.readerFunctions = 0x2001;
         },
         [](TestEngine& e) {
             Identify(e, 44);
             ReadPage(e, 0x80);
             e.readerInfo.deviceInfo[12] = 0x20;
         },
         -408, 0, "Reader-Function (2000) of Reader meets not required Reader-Function (0001)"},
        {"transponder driver", [](GenFile& f) { f.transponderDriver = 0x10; },
         [](TestEngine& e) {
             ReadPage(e, 0x80);
             // Byte 11 holds the transponder drivers; 0x11 on the reader against 0x10 in the file
             // is refused.
             e.readerInfo.deviceInfo[11] = 0x11;
         },
         -408, 0,
         "Support of Transponder-Driver (0011) of Reader meets not required Transponder-Driver "
         "(0010)"},
        // 9: RF regulation.
        {"regulation of type 93 not valid", [](GenFile& f) { f.readerType = 93; },
         [](TestEngine& e) { Identify(e, 93); }, -406},
        {"single access controller of type 93 needs no regulation",
         [](GenFile& f) {
             f.readerType = 93;
             f.controllers = {Part(A)};
             // An ACC-only file with sub-type 1 on type 93 passes without the regulation data
             // whose absence refuses the previous case.
             f.controllers[0].subType = 1;
         },
         [](TestEngine& e) { Identify(e, 93); }, 0},
        {"file without region on an EU reader", [](GenFile& f) { f.readerType = 93; },
         [](TestEngine& e) {
             Identify(e, 93);
             e.readerInfo.frequencyValid = 1;
             // frequencyValid together with hardware byte 6 = 1 reads as an EU reader; a file with
             // no region shows "?" in the text.
             e.readerInfo.additionalHardwareInfo[6] = 1;
         },
         -408, 0, "The EU-Reader meets not required RF-Regulation (?)"},
        {"EU file on an FCC reader of type 55",
         [](GenFile& f) {
             f.readerType = 55;
             f.region = 1;
         },
         [](TestEngine& e) {
             Identify(e, 55);
             ReadPage(e, 0x80);
             ReadPage(e, 0x10);
             // Type 55 takes its regulation from page 0x10 instead: byte 1 = 0x01 reads as FCC
             // against the EU file. With page 0x10 left unread, as in the next case, the check
             // returns -406.
             e.readerInfo.additionalHardwareInfo[1] = 0x01;
         },
         -408, 0, "The FCC-Reader meets not required RF-Regulation (EU)"},
        {"regulation of type 55 from an unread page",
         [](GenFile& f) {
             f.readerType = 55;
             f.region = 1;
         },
         [](TestEngine& e) {
             Identify(e, 55);
             ReadPage(e, 0x80);
         },
         -406},
        // 10 and 11: FPGA page, silicon revision.
        {"FPGA part with page 0x03 unread",
         [](GenFile& f) {
             f.readerType = 42;
             // An FPGA part on type 42 needs page 0x03, which is unread here.
             f.controllers = {Part(F)};
         },
         [](TestEngine& e) { Identify(e, 42); }, -406},
        {"old firmware on silicon revision G",
         [](GenFile& f) {
             f.readerType = 93;
             f.region = 1;
             // Only the RF controller version and hardware byte 9 differ between this case and the
             // next: 00.09.02 with 0x08 is refused with -409, while 00.09.03 with 0x10 passes.
             f.controllers = {Part(R, "00.09.02")};
         },
         [](TestEngine& e) {
             Identify(e, 93);
             e.readerInfo.frequencyValid = 1;
             e.readerInfo.additionalHardwareInfo[6] = 1;
             ReadPage(e, 0x10);
             e.readerInfo.additionalHardwareInfo[9] = 0x08;
         },
         -409, 0,
         Lines({"A reader RV VRX.GHW420 with silicon revision G or higher is detectet.\n\n",
                "You have selected a firmware with version number 00.09.02.\n",
                "If you download this older firmware into the reader, then this reader will never "
                "accept any\nfurther firmware updates.\n",
                "If this should happen, you must send this reader back to your distributor.\n",
                "With firmware files greater or equal 0.09.03, further firmware updates are "
                "possible.\n",
                "For your security, the automatic update process is interrupted."})},
        {"firmware 0.09.03 on silicon revision G",
         [](GenFile& f) {
             f.readerType = 93;
             f.region = 1;
             f.controllers = {Part(R, "00.09.03")};
         },
         [](TestEngine& e) {
             Identify(e, 93);
             e.readerInfo.frequencyValid = 1;
             e.readerInfo.additionalHardwareInfo[6] = 1;
             ReadPage(e, 0x10);
             e.readerInfo.additionalHardwareInfo[9] = 0x10;
         },
         0},
        // 12: access controller.
        {"module without access controller",
         [](GenFile& f) {
             f.readerType = 42;
             f.controllers = {Part(A)};
         },
         [](TestEngine& e) {
             Identify(e, 42);
             // An ACC part on type 42 is refused as a module without ACC when the RF hardware type
             // is 0x40.
             e.readerInfo.rfcHardwareType = 0x40;
         },
         -401, 0,
         "A module version without an ACC is detected.\nThe firmware update is not possible."},
        {"DT3H file on a DT5H access controller",
         [](GenFile& f) {
             f.readerType = 42;
             f.controllers = {Part(A)};
             f.controllers[0].subType = 1;
         },
         [](TestEngine& e) {
             Identify(e, 42);
             ReadPage(e, 0x01);
             // The file's sub-type 1 is refused when ACC version byte 3 is 1, as the text shows;
             // sub-type 3 in the next case is refused with -401 as well.
             e.readerInfo.accFirmwareVersion[3] = 1;
         },
         -401, 0,
         "An ACC of type DT5H is detected, but the fimware file is for type DT3H.\n"
         "The firmware update is not possible."},
        {"access controller of unknown sub-type",
         [](GenFile& f) {
             f.readerType = 42;
             f.controllers = {Part(A)};
             f.controllers[0].subType = 3;
         },
         [](TestEngine& e) { Identify(e, 42); }, -401},
        {"access controller 3.0.0 again",
         [](GenFile& f) {
             f.readerType = 44;
             f.controllers = {Part(A, "3.0.0")};
         },
         [](TestEngine& e) {
             Identify(e, 44);
             ReadPage(e, 0x01);
             // Reader ACC 3.0.0 with a file at 3.0.0 is refused by the version-change rule with
             // -426, matching the VersionChange table.
             e.readerInfo.accFirmwareVersion[0] = 3;
         },
         -426},
        {"access controller version of an unread page is not 0.0.0",
         [](GenFile& f) {
             f.readerType = 44;
             f.controllers = {Part(A, "2.0.0")};
         },
         [](TestEngine& e) { Identify(e, 44); }, -406},
        // 13: port types.
        {"no common port", [](GenFile& f) { f.portTypes = {"USB"}; },
         [](TestEngine& e) {
             ReadPage(e, 0x10);
             // Hardware byte 7 = 0x05 is reported as serial port and LAN; a USB-only file shares
             // neither of them.
             e.readerInfo.additionalHardwareInfo[7] = 0x05;
         },
         -408, 0,
         Lines({"A reader with support for serial port (RS232), LAN is detected.\n",
                "The selected firmware has no support for one of these port types.\n",
                "The firmware update is not possible."})},
        {"ports of a file without page 0x10", [](GenFile& f) { f.portTypes = {"USB"}; }, {}, -406},
        {"a file without port types", [](GenFile& f) { f.readerType = 61; },
         [](TestEngine& e) { Identify(e, 61); }, -407, 0,
         "Firmware file has no port specification, which is required for RV VRX.TBJ62-U"},
        {"USB reader without USB firmware",
         [](GenFile& f) {
             f.readerType = 61;
             // Type 61 needs port types in the file and, as the text shows, USB among them.
             f.portTypes = {"Serial"};
         },
         [](TestEngine& e) { Identify(e, 61); }, -408, 0,
         Lines({"A reader with support for USB is detected.\n",
                "The selected firmware has no support for USB.\n",
                "The firmware update is not possible."})},
        {"a LAN reader of type 77 updates over the LAN",
         [](GenFile& f) {
             f.readerType = 77;
             f.portTypes = {"Serial"};
         },
         [](TestEngine& e) {
             Identify(e, 77);
             ReadPage(e, 0x10);
             // The same byte 0x05 on type 77 is reported as LAN only, so the file's serial type
             // does not count; the adjustment test below shows the byte left at 0x04.
             e.readerInfo.additionalHardwareInfo[7] = 0x05;
         },
         -408, 0,
         Lines({"A reader with support for LAN is detected.\n",
                "The selected firmware has no support for one of these port types.\n",
                "The firmware update is not possible."})},
        {"serial reader of type 60",
         [](GenFile& f) {
             f.readerType = 60;
             f.portTypes = {"Bluetooth"};
         },
         [](TestEngine& e) {
             Identify(e, 60);
             // Type 60 decides between serial and Bluetooth from the answer to command 0x80: with
             // 0x11 the reader counts as serial, and with no answer, as in the next case, as
             // Bluetooth.
             e.Reader().answers[0x80] = 0x11;
         },
         -408, 0,
         Lines({"A reader with support for serial port (RS232) is detected.\n",
                "The selected firmware has no support for serial port (RS232).\n",
                "The firmware update is not possible."})},
        {"Bluetooth reader of type 60",
         [](GenFile& f) {
             f.readerType = 60;
             f.portTypes = {"Serial"};
         },
         [](TestEngine& e) { Identify(e, 60); }, -408, 0,
         Lines({"A reader with support for Bluetooth is detected.\n",
                "The selected firmware has no support for Bluetooth.\n",
                "The firmware update is not possible."})},
        // 14: CPU data, on an RV KDR16.xx, which compares whatever the part names.
        {"CPU revision listed",
         [](GenFile& f) {
             f.readerType = 89;
             // Revision check on, flash check off; the reader's revision 3 is among the revisions
             // code 0x04 admits.
             f.controllers[0].optionalInfo = CpuData(1, 2, 0x04, 64, true, false);
         },
         [](TestEngine& e) {
             Identify(e, 89);
             Cpu(e, 1, 2, 3, 64);
         },
         0},
        {"CPU revision 0 is never listed",
         [](GenFile& f) {
             f.readerType = 89;
             f.controllers[0].optionalInfo = CpuData(1, 2, 0xFF, 64, true, false);
         },
         [](TestEngine& e) {
             Identify(e, 89);
             // Revision 0 is refused even with code 0xFF.
             Cpu(e, 1, 2, 0, 64);
         },
         -408, 0, "CPU Revision (0) from Reader meets not required Revisions"},
        {"CPU revision not listed",
         [](GenFile& f) {
             f.readerType = 89;
             f.controllers[0].optionalInfo = CpuData(1, 2, 0x04, 64, true, false);
         },
         [](TestEngine& e) {
             Identify(e, 89);
             Cpu(e, 1, 2, 2, 64);
         },
         -408, 0, "CPU Revision (2) from Reader meets not required Revisions"},
        {"CPU chip type of manufacturer 3",
         [](GenFile& f) {
             f.readerType = 89;
             // For manufacturer 3 the chip type is compared: 16 on the reader against 17 in the
             // file.
             f.controllers[0].optionalInfo = CpuData(3, 17, 0, 64, false, false);
         },
         [](TestEngine& e) {
             Identify(e, 89);
             Cpu(e, 3, 16, 1, 64);
         },
         -408, 0, "CPU Chip-Type (16) from Reader meets not required Chip-Type (17)"},
        {"CPU flash size",
         [](GenFile& f) {
             f.readerType = 89;
             // Flash check on: 64 kB on the reader against 128 kB in the file.
             f.controllers[0].optionalInfo = CpuData(1, 2, 0, 128, false, true);
         },
         [](TestEngine& e) {
             Identify(e, 89);
             Cpu(e, 1, 2, 1, 64);
         },
         -408, 0, "CPU Flashsize (64 kB) from Reader meets not required Flashsize (128 kB)"},
        {"CPU data need page 0x12",
         [](GenFile& f) {
             f.readerType = 89;
             // Any CPU data in a part needs page 0x12, which Identify leaves unread.
             f.controllers[0].optionalInfo = CpuData(1, 2, 0, 128, false, false);
         },
         [](TestEngine& e) { Identify(e, 89); }, -406},
        {"older firmware of type 83 counts the CPU from 0",
         [](GenFile& f) { f.controllers[0].optionalInfo = CpuData(3, 17, 0, 64, false, false); },
         [](TestEngine& e) {
             RfcVersion(e, 1, 11, 0);
             // On type 83 with RF controller 1.11.0, manufacturer 2 against 3 still passes, while
             // 1.13.0 in the next case is refused on exactly that mismatch.
             Cpu(e, 2, 16, 1, 64);
         },
         0},
        {"newer firmware of type 83 counts the CPU from 1",
         [](GenFile& f) { f.controllers[0].optionalInfo = CpuData(3, 17, 0, 64, false, false); },
         [](TestEngine& e) {
             RfcVersion(e, 1, 13, 0);
             Cpu(e, 2, 16, 1, 64);
         },
         -408, 0, "CPU Manufacturer (2) from Reader meets not required Manufacturer (3)"},
        {"type 84 needs CPU data", [](GenFile& f) { f.readerType = 84; },
         [](TestEngine& e) { Identify(e, 84); }, -407, 0,
         "Firmware file has no cpu info, which is required for RV VRX.KDR18.xx or "
         "RV VRX.PYL18.xx "},
        {"flash size of type 84 from page 0x10",
         [](GenFile& f) {
             f.readerType = 84;
             // On type 84 the flash size comes from page 0x10 rather than 0x12: byte 9 = 0x01
             // reads 512 kB against the file's 256 kB.
             f.controllers[0].optionalInfo = CpuData(1, 2, 0, 256, false, true);
         },
         [](TestEngine& e) {
             Identify(e, 84);
             ReadPage(e, 0x10);
             e.readerInfo.additionalHardwareInfo[9] = 0x01;
         },
         -408, 0, "CPU Flashsize (512 kB) from Reader meets not required Flashsize (256 kB)"},
        {"type 91 needs CPU data", [](GenFile& f) { f.readerType = 91; },
         [](TestEngine& e) { Identify(e, 91); }, -407, 0,
         "Firmware file has no cpu info, which is required for RV VRX.GHW412"},
        // 15: customized firmware.
        {"identifier of an odd number of digits",
         [](GenFile& f) {
             f.readerType = 86;
             // Type 86 compares the identifier with firmware bytes 9 and 10, where 0x12 0x34 read
             // 1234; a three-digit identifier gives a text without the file's value.
             f.firmwareIdentifier = "ABC";
         },
         [](TestEngine& e) {
             Identify(e, 86);
             ReadPage(e, 0x04);
             e.readerInfo.additionalFirmwareInfo[9] = 0x12;
             e.readerInfo.additionalFirmwareInfo[10] = 0x34;
         },
         -408, 0,
         "Firmware Identifier (1234) meets not required Firmware Identifier for Customized "
         "Firmware"},
        {"identifier of another customer",
         [](GenFile& f) {
             f.readerType = 86;
             // "0000ABCD" is shown as ABCD, so leading zeros do not count, and it differs from
             // 1234; "1234" in the next case passes.
             f.firmwareIdentifier = "0000ABCD";
         },
         [](TestEngine& e) {
             Identify(e, 86);
             ReadPage(e, 0x04);
             e.readerInfo.additionalFirmwareInfo[9] = 0x12;
             e.readerInfo.additionalFirmwareInfo[10] = 0x34;
         },
         -408, 0,
         "Firmware Identifier (1234) meets not required Firmware Identifier (ABCD) for "
         "Customized Firmware"},
        {"identifier of the reader's customer",
         [](GenFile& f) {
             f.readerType = 86;
             f.firmwareIdentifier = "1234";
         },
         [](TestEngine& e) {
             Identify(e, 86);
             ReadPage(e, 0x04);
             e.readerInfo.additionalFirmwareInfo[9] = 0x12;
             e.readerInfo.additionalFirmwareInfo[10] = 0x34;
         },
         0},
        {"identifier of type 45",
         [](GenFile& f) {
             f.readerType = 45;
             f.firmwareIdentifier = "00010203040506070808";
         },
         [](TestEngine& e) {
             Identify(e, 45);
             ReadPage(e, 0x04);
             for (int index = 1; index <= 10; ++index) {
                 // Type 45 compares the ten bytes 1 to 10, here 00 to 09, against a twenty-digit
                 // identifier that ends in 08 instead of 09.
                 e.readerInfo.additionalFirmwareInfo[index] = static_cast<std::uint8_t>(index - 1);
             }
         },
         -408, 0,
         "Firmware Identifier (00010203040506070809) meets not required Firmware Identifier "
         "(00010203040506070808) for Customized Firmware"},
        {"customized firmware for a type without it",
         [](GenFile& f) { f.firmwareIdentifier = "1234"; },
         {},
         -407,
         0,
         "Customized Firmware is not permitted for this Reader.\nThe firmware update is not "
         "possible."},
        // 16: model variants.
        {"variant C file on an RV KDR.P07-B",
         [](GenFile& f) {
             f.readerType = 80;
             f.optionalItems = {"MODEL=C"};
         },
         [](TestEngine& e) {
             Identify(e, 80);
             // A variant C file on type 80 is refused when the RF hardware type is 0x40, which the
             // text names RV KDR.P07-B.
             e.readerInfo.rfcHardwareType = 0x40;
         },
         -408, 0,
         Lines({"An RV KDR.P07-B is detected.\n",
                "You have selected a firmware file which is not proper for this variant.\n",
                "The firmware update is not possible."})},
        {"variant list missing", [](GenFile& f) { f.readerType = 80; },
         [](TestEngine& e) { Identify(e, 80); }, -407},
        {"a listed revision stands in for the variant",
         [](GenFile& f) {
             f.format = 2;
             f.readerType = 80;
             // Type 80 without a variant item returns -407, but a format-2 file with an unrelated
             // item passes, its revision list taking the variant's place.
             f.optionalItems = {"other"};
         },
         [](TestEngine& e) { Identify(e, 80); }, 0},
        {"SAM firmware on a reader without SAM",
         [](GenFile& f) { f.optionalItems = {"SAM"}; },
         {},
         -408,
         0,
         Lines({"A studio-mini reader without SAM is detected.\n",
                "You have selected a firmware with SAM support.\n",
                "The firmware update is not possible."})},
        {"a listed revision counts as SAM firmware",
         [](GenFile& f) { f.format = 2; },
         {},
         -408,
         0,
         Lines({"A studio-mini reader without SAM is detected.\n",
                "You have selected a firmware with SAM support.\n",
                "The firmware update is not possible."})},
        {"firmware without SAM on a reader with SAM",
         {},
         [](TestEngine& e) { e.readerInfo.rfcHardwareType = 0x01; },
         -408,
         0,
         Lines({"A studio-mini reader with SAM is detected.\n",
                "You have selected a firmware without SAM support.\n",
                "The firmware update is not possible."})},
        {"KE firmware on the U variant of type 20",
         [](GenFile& f) {
             f.readerType = 20;
             f.optionalItems = {"KE"};
         },
         [](TestEngine& e) {
             Identify(e, 20);
             ReadPage(e, 0x04);
             // KE firmware on type 20 is refused when firmware byte 1 is 0x02, which the text
             // reports as the U variant.
             e.readerInfo.additionalFirmwareInfo[1] = 0x02;
         },
         -408, 0,
         Lines({"An RV KE61.20-U is detected.\n",
                "You have selected a firmware file which is not proper for this variant.\n",
                "The firmware update is not possible."})},
        // 17: keyboard.
        {"keyboard firmware without keyboard",
         [](GenFile& f) {
             f.readerType = 100;
             // A keyboard part on type 100, with no further reader data, is refused as being for a
             // reader without a keyboard.
             f.controllers = {Part(kFwControllerKeyboard)};
         },
         [](TestEngine& e) { Identify(e, 100); }, -408, 0,
         Lines({"A studio-mini reader without keyboard is detected.\n",
                "You have selected a firmware with keyboard support.\n",
                "The firmware update is not possible."})},
        // 18: connection.
        {"TCP/IP bootloader over USB",
         [](GenFile& f) {
             f.readerType = 84;
             f.controllers = {Part(B)};
         },
         [](TestEngine& e) {
             Identify(e, 84);
             // On type 84 a bootloader part over the USB handle returns -408 but is reported with
             // -407 and a text asking for TCP/IP. Over the TCP handle it passes, while an ACC part
             // over TCP is refused the other way round.
             e.Reader().portHandle = kUsbHandle;
         },
         -408, -407,
         "A firmware with TCP/IP bootloader is detected.\nPlease connect your reader via TCP/IP "
         "and try again."},
        {"no TCP/IP bootloader over TCP/IP",
         [](GenFile& f) {
             f.readerType = 84;
             f.controllers = {Part(A)};
         },
         [](TestEngine& e) {
             Identify(e, 84);
             e.Reader().portHandle = kTcpHandle;
         },
         -408, -407,
         "A firmware without TCP/IP bootloader is detected.\nPlease connect your reader via "
         "serial port or USB and try again."},
        {"TCP/IP bootloader over TCP/IP",
         [](GenFile& f) {
             f.readerType = 84;
             f.controllers = {Part(B)};
         },
         [](TestEngine& e) {
             Identify(e, 84);
             e.Reader().portHandle = kTcpHandle;
         },
         0},
        {"type 55 with RF controller 1.0 over USB",
         [](GenFile& f) {
             f.readerType = 55;
             f.controllers = {Part(B)};
         },
         [](TestEngine& e) {
             Identify(e, 55);
             RfcVersion(e, 1, 0, 5);
             ReadPage(e, 0x05);
             // Type 55 with RF controller 1.0.5 and page 0x05 read can only update over the serial
             // port, so the USB handle is refused.
             e.Reader().portHandle = kUsbHandle;
         },
         -407, 0,
         "RFC-Firmware (1.0.5) supports update of RFC-Firmware via serial port only.\n Please "
         "connect your reader via serial port and try again."},
        {"type 55 bootloader 2.0 with an old bootloader part over TCP/IP",
         [](GenFile& f) {
             f.readerType = 55;
             f.region = 1;
             // Region 1 together with pages 0x80 and 0x10 read gets past the regulation rule, so
             // the connection rule decides.
             f.controllers = {Part(R), Part(B, "2.1.0")};
         },
         [](TestEngine& e) {
             Identify(e, 55);
             ReadPage(e, 0x80);
             ReadPage(e, 0x10);
             ReadPage(e, 0x05);
             // Boot version byte 0 = 2 is shown as 2.0; with the 2.1.0 bootloader part it is
             // refused over TCP/IP and accepted over the serial handle in the next case.
             e.readerInfo.bootFirmwareVersion[0] = 2;
             e.Reader().portHandle = kTcpHandle;
         },
         -407, 0,
         "Bootloader-Firmware (2.0) supports update of Bootloader-Firmware via serial port "
         "only.\n Please connect your reader via serial port and try again."},
        {"type 55 over a serial port",
         [](GenFile& f) {
             f.readerType = 55;
             f.region = 1;
             f.controllers = {Part(R), Part(B, "2.1.0")};
         },
         [](TestEngine& e) {
             Identify(e, 55);
             ReadPage(e, 0x80);
             ReadPage(e, 0x10);
             ReadPage(e, 0x05);
             e.readerInfo.bootFirmwareVersion[0] = 2;
             e.Reader().portHandle = kSerialHandle;
         },
         0},
        // 19 and 20: firmware banks, people counter.
        {"a bank on a reader without banks",
         [](GenFile& f) { f.controllers[0].bank = 1; },
         {},
         -425,
         0,
         Lines({"A firmware for multiple banks is detected but\n",
                "the reader has no support for multiple banks.\n",
                "The firmware update is not possible."})},
        {"no bank on a reader with banks", [](GenFile& f) { f.readerType = 45; },
         [](TestEngine& e) { Identify(e, 45); }, -407, 0,
         Lines({"A firmware without bank definition is detected\n",
                "but bank definition is nessesary for the kalmetz reader.\n",
                "The firmware update is not possible."})},
        {"people counter firmware for a reader with LED controllers only",
         [](GenFile& f) {
             f.readerType = 42;
             f.controllers = {Part(kFwControllerHbn)};
         },
         [](TestEngine& e) {
             Identify(e, 42);
             const std::uint8_t page[kReaderInfoPageSize] = {1, 3, 5};
             // Page 0x61 is stored through the reader object. This layout is refused as having no
             // people counter, while the next one passes; it differs in its first byte and has two
             // more bytes.
             e.Reader().StoreReaderInfo(0x61, page);
         },
         -408, -407,
         "A Reader without RV YOC.HBN is detected.\nPlease connect your RV YOC.HBN and try "
         "again."},
        {"people counter firmware for a reader with one",
         [](GenFile& f) {
             f.readerType = 42;
             f.controllers = {Part(kFwControllerHbn)};
         },
         [](TestEngine& e) {
             Identify(e, 42);
             const std::uint8_t page[kReaderInfoPageSize] = {2, 3, 5, 1, 6};
             e.Reader().StoreReaderInfo(0x61, page);
         },
         0},
        {"people counter firmware for a type without one",
         [](GenFile& f) { f.controllers.push_back(Part(kFwControllerHbn)); },
         {},
         -408,
         -407,
         "A Reader without support for RV YOC.HBN is detected.\nThe firmware update is not "
         "possible."},
    };
    for (const CheckCase& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case gets a fresh plain file, changed only by the case's file function.
        GenFile file = PlainFile();
        if (test.file) {
            test.file(file);
        }
        Load(file);
        // Identify runs before the reader function, so a case can overwrite it, including by
        // identifying as another type.
        Identify(engine_, 83);
        // Answers and port handle are cleared so that nothing left by an earlier case reaches this
        // one.
        engine_.Reader().answers.clear();
        engine_.Reader().portHandle.reset();
        if (test.reader) {
            test.reader(engine_);
        }
        // Cleared after Load and the setup, so only callbacks raised by the check itself are
        // compared.
        callbacks_.clear();
        // A passing check must leave the last error text alone, so the sentinel "before" is
        // expected back on success.
        engine_.lastErrorText = "before";
        // The callback's code is the case's own reported code when it has one, otherwise the
        // result; the connection rules, for example, return -408 but report -407.
        const int reported = test.reported != 0 ? test.reported : test.result;
        const std::string text = test.result == 0    ? "before"
                                 : test.text.empty() ? StandardText(reported)
                                                     : test.text;

        EXPECT_EQ(engine_.CheckFirmwareFile(), test.result);
        EXPECT_EQ(engine_.GetLastError(), test.result);
        EXPECT_EQ(engine_.lastErrorText, text);
        if (test.result != 0) {
            // A failure raises exactly one text callback, carrying the reported code and the text
            // with a line break appended.
            EXPECT_EQ(callbacks_, (std::vector<fixture::CallbackCall>{
                                      {reported, FWUPD_CB_TEXT, 0, 0, true, text + "\n"}}));
        } else {
            EXPECT_TRUE(callbacks_.empty());
        }
    }
}

TEST_F(Compatibility, AFailureIsLoggedWhenALogIsOpen) {
    GenFile file = PlainFile();
    file.readerType = 84;
    Load(file);
    Identify(engine_, 83);
    // With a log path set, the failure text is also appended to that file, ending in CR LF.
    engine_.updateLogPath = folder_.File("update.txt");
    EXPECT_EQ(engine_.CheckFirmwareFile(), -145);
    EXPECT_EQ(folder_.Read("update.txt"),
              "The firmware file is not specified for the detected Reader (RV KDR14.xx)\r\n");
}

TEST_F(Compatibility, OnlyReadsFromTheReader) {
    // Type 60 tells a serial reader from a Bluetooth one by reading a configuration block.
    GenFile file = PlainFile();
    file.readerType = 60;
    file.portTypes = {"Bluetooth"};
    Load(file);
    Identify(engine_, 60);
    ASSERT_EQ(engine_.CheckFirmwareFile(), 0);
    // The only command sent is 0x80 with 0x30; the check sends nothing else to the reader.
    EXPECT_EQ(engine_.Reader().sent, (std::vector<fixture::SentCommand>{{0x80, 0x30}}));
}

TEST_F(Compatibility, TheFileRecordAndReaderInformationKeepTheirAdjustments) {
    GenFile file = PlainFile();
    file.readerType = 44;
    file.readerFunctions = 0x2000;
    Load(file);
    Identify(engine_, 44);
    ReadPage(engine_, 0x80);
    ASSERT_EQ(engine_.CheckFirmwareFile(), 0);
    // The 0x2000 bit is cleared from the file record, leaving 0.
    EXPECT_EQ(engine_.ReaderRecord().readerFunctions, 0u);

    file.readerType = 77;
    // readerFunctions is unset so the LAN case is not affected by the previous one.
    file.readerFunctions.reset();
    file.portTypes = {"LAN"};
    Load(file);
    Identify(engine_, 77);
    ReadPage(engine_, 0x10);
    engine_.readerInfo.additionalHardwareInfo[7] = 0x05;
    ASSERT_EQ(engine_.CheckFirmwareFile(), 0);
    // The serial bit 0x01 is cleared from the reader's port byte on type 77, leaving LAN only.
    EXPECT_EQ(engine_.readerInfo.additionalHardwareInfo[7], 0x04);
}

TEST(VersionChange, AcrossTheAccessControllerVersion300) {
    // From 2.5.0, both 3.0.0 and 2.9.0 are allowed. From 2.9.9 to 3.0.1 and from 3.0.0 back to
    // 2.9.9 are refused, as is 3.0.0 to 3.0.0 again, and the two-part "3.0" from 2.0.0.
    const struct {
        std::uint8_t reader[3];
        const char* file;
        bool allowed;
    } cases[] = {
        {{2, 5, 0}, "3.0.0", true}, {{2, 5, 0}, "2.9.0", true},  {{3, 0, 0}, "3.0.0", false},
        {{3, 1, 0}, "3.0.1", true}, {{2, 9, 9}, "3.0.1", false}, {{4, 0, 0}, "3.0.0", false},
        {{2, 0, 0}, "3.0", false},  {{3, 0, 0}, "3.1.0", true},  {{3, 0, 0}, "2.9.9", false},
    };
    for (const auto& test : cases) {
        FwUpdControllerPart part;
        part.SetFirmwareVersion(test.file);
        ReaderInfo info{};
        // Page 0x01 is marked read so that the ACC version counts as known.
        info.pageRead[ReaderInfoPageIndex(0x01)] = 1;
        std::copy(std::begin(test.reader), std::end(test.reader), info.accFirmwareVersion);
        EXPECT_EQ(QSDM_FwUpdModule::IsVersionChangeAllowed(part, info), test.allowed)
            << int(test.reader[0]) << "." << int(test.reader[1]) << "." << int(test.reader[2])
            << " to " << test.file;
        // A version that was not read is not known, not 0.0.0.
        info.pageRead[ReaderInfoPageIndex(0x01)] = 0;
        // Same part and same version bytes; only the read flag differs, and every row is then
        // refused.
        EXPECT_FALSE(QSDM_FwUpdModule::IsVersionChangeAllowed(part, info));
    }
}

TEST(AccessProduct, ABasicDoorReaderOnUsbIsNotUpdated) {
    const TempFolder folder;
    // VORN_USB_BUS points to the folder that the simulator also uses as its USB bus; it is set
    // before the loop and removed after it.
    setenv("VORN_USB_BUS", folder.Path().c_str(), 1);
    for (const char* product : {"VORN doorWISE basic", "VORN doorWISE comfort"}) {
        sim::SimOptions options;
        options.readerType = 82;
        options.usbBus = folder.Path();
        // The product name is the only difference between the two runs.
        options.pcscName = product;
        sim::Simulator simulator(options);
        ASSERT_EQ(simulator.Start(), "");
        TestEngine engine;
        GenFile file = PlainFile();
        file.readerType = 82;
        folder.Write("file.vorn.fw.xml", fwtest::GenerateFirmwareFile(file));
        ASSERT_EQ(engine.OpenFirmwareFile(folder.File("file.vorn.fw.xml")), 0);
        Identify(engine, 82);
        RfcVersion(engine, 2, 1, 0);
        // The check runs on a USB connection to the simulated reader, whose product name decides
        // the result.
        ASSERT_EQ(engine.Reader().ConnectUsb(options.deviceId), 0);

        const bool basic = std::string(product) == "VORN doorWISE basic";
        // The basic product is refused with -118 and a text naming it, while the comfort product
        // passes the same check.
        EXPECT_EQ(engine.CheckFirmwareFile(), basic ? -118 : 0) << product;
        if (basic) {
            EXPECT_EQ(engine.lastErrorText,
                      "A Reader of type 'VORN doorWISE basic' is detected.\n"
                      "Firmware update is not supported with this program version.");
        }
        // Disconnected before this iteration's simulator goes out of scope.
        engine.Reader().Disconnect();
    }
    unsetenv("VORN_USB_BUS");
}

}  // namespace
