// The reader-information report: the blocks of single pages from records made for the test,
// how the report joins them and where ReportPage takes its bytes from. The reports of whole
// simulated readers are compared with golden texts in module_process_test.cpp.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/error_codes.h"
#include "reader/reader_info_report.h"
#include "tests/reader/test_reader.h"

namespace reader_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pads with zeros, or cuts, to the 30 bytes of a page, so a case lists only its leading bytes; the
// 21 bytes of the IPv6 case get nine zeros.
Bytes Page(Bytes bytes) {
    bytes.resize(30, 0);
    return bytes;
}

// Page 0x00 of a reader of `type` with RF firmware `major`.2.3 and hardware type `hardware`.
Bytes PageZero(std::uint8_t type, std::uint8_t major = 2, std::uint8_t hardware = 0) {
    // Bytes 7-8 and 9-10 are read high byte first: 0x04 0x00 gives the Rx size 1024 and 0x02 0x00
    // the Tx size 512, printed as "01024" and "00512".
    return Page({major, 2, 3, hardware, type, 0x00, 0x0F, 0x04, 0x00, 0x02, 0x00});
}

// The report is bound to reader_ by pointer; reader_ is declared first, so it is built before
// report_ takes its address and destroyed after report_.
class ReportOfRecord : public ::testing::Test {
protected:
    void Store(std::uint8_t page, const Bytes& data) { reader_.StoreReaderInfo(page, data); }
    std::string All() {
        std::string text;
        report_.ReportAll(text);
        return text;
    }

    TestReader reader_;
    QsdmVrxReport_ReaderInfo report_{&reader_};
};

// The page 0x00 block comes out without the leading "\n" that the other blocks carry.
TEST_F(ReportOfRecord, PageZeroAloneIsOneBlockWithoutSeparator) {
    Store(0x00, PageZero(42));
    EXPECT_EQ(All(),
              "Firmware Version of RF Communication Controller:\r\n"
              "\tSoftware Revision:.....02.02.03\r\n"
              "\tHardware Type:.........0x00\r\n"
              "\tReader Type:...........42 (RV VRX.GH420)\r\n"
              "\tTransponder Types:.....0x00 0x0F\r\n"
              "\tMax. Rx buffer size:...01024\r\n"
              "\tMax. Tx buffer size:...00512\r\n");
}

// Page 0x12's block comes before page 0x60's, each with a leading "\n"; the flash size 256 comes
// from bytes 4-7, 0x00 0x00 0x01 0x00, read high byte first.
TEST_F(ReportOfRecord, EveryBlockButPageZerosStartsWithASeparator) {
    Store(0x12, Page({1, 0x00, 0x10, 2, 0, 0, 1, 0}));
    Store(0x60, Page({2, 3, 1}));
    EXPECT_EQ(All(),
              "\nCPU Information of RF Communication Controller:\r\n"
              "\tManufacturer:...1\r\n"
              "\tType:...........0x0010\r\n"
              "\tRevision:.......2\r\n"
              "\tFlash-Size:.....256 KB\r\n"
              "\nInput/Output capabilities\r\n"
              "\tNumber of Inputs:......2\r\n"
              "\tNumber of Outputs:.....3\r\n"
              "\tNumber of Relays:......1\r\n");
}

// Page 0x50 keeps its first byte 0x0A throughout, so the switch between "LAN disabled" and the
// addresses follows the first byte of the later pages; with DHCP the IPv4 fields show "[DHCP].."
// and no address.
TEST_F(ReportOfRecord, ADisabledLanChannelHidesTheAddresses) {
    Store(0x50, Page({0x0A, 1, 2, 3, 4, 5, 6}));  // IPv4 present but switched off
    Store(0x51, Page({0x0A, 192, 168, 0, 1}));
    EXPECT_EQ(All(), "\nLAN-Information\n\tLAN disabled\r\n");

    // IPv4 present and from DHCP, IPv6 present and set; the pages share that byte.
    Store(0x51, Page({0x23, 192, 168, 0, 1, 0xFE, 0x80}));
    Store(0x52, Page({0x23, 255, 255, 255, 0, 0xFF, 0xFF}));
    EXPECT_EQ(All(),
              "\nLAN-Information\n"
              "\tMAC-Address:...........01:02:03:04:05:06\r\n"
              "\tIPv4-Address:..[DHCP]..\tIPv6-Address:..........FE80:0000:0000:0000:0000:0000:"
              "0000:0000\r\n"
              "\tIPv4-Netmask:..[DHCP]..\tIPv6-Netmask:..........FFFF:0000:0000:0000:0000:0000:"
              "0000:0000\r\n");
}

// The stored page 0x60 record says 2 inputs and the protocol data says 7; the report shows 7, so
// ReportPage renders the last answer rather than the stored record.
TEST_F(ReportOfRecord, ReportPageTakesTheLastAnswerOfTheReader) {
    Store(0x60, Page({2, 3, 1}));
    // What the last reader-information answer left in the protocol data.
    const Bytes answer = Page({7, 0, 0});
    ASSERT_GE(reader_.SetDataById("03 10 20 01 31 00 00", answer.data(), 30), 0);

    std::string text;
    EXPECT_EQ(report_.ReportPage(0x60, text), 0);
    EXPECT_NE(text.find("Inputs:......7"), std::string::npos) << text;
    // With no leading separator, the first "\n" is the one that ends the first "\r\n".
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // no separator before the block

    text.clear();
    // A page that was not read and a page the report does not know both add nothing and still
    // return 0.
    EXPECT_EQ(report_.ReportPage(0x61, text), 0);  // not read
    EXPECT_EQ(report_.ReportPage(0x33, text), 0);  // no such page
    EXPECT_EQ(text, "");
    // 0xFF reports every stored page, and text was empty, so it must equal the ReportAll output
    // exactly.
    EXPECT_EQ(report_.ReportPage(0xFF, text), 0);
    EXPECT_EQ(text, All());

    QsdmVrxReport_ReaderInfo withoutReader(nullptr);
    EXPECT_EQ(withoutReader.ReportPage(0xFF, text), kQsdmErrNullPointer);
}

// Pairs one page's bytes with the member function that renders its block; the page 0x00 record is
// built from type and firmwareMajor.
struct BlockCase {
    const char* what;
    std::uint8_t type;
    std::uint8_t firmwareMajor;
    std::uint8_t page;
    Bytes data;
    void (QsdmVrxReport_ReaderInfo::*report)(std::string&, bool);
    std::string expected;
};

// Lets gtest print a failing case by its description instead of dumping its bytes.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.what;
}

class ReportBlock : public ReportOfRecord, public ::testing::WithParamInterface<BlockCase> {};

// The page 0x00 record is always stored because blocks depend on the reader type and firmware
// major; for a page 0x00 case only data[3], the hardware type, is taken from data.
TEST_P(ReportBlock, ShowsThePage) {
    const BlockCase& c = GetParam();
    Store(0x00, PageZero(c.type, c.firmwareMajor, c.page == 0x00 ? c.data[3] : 0));
    if (c.page != 0x00) {
        Store(c.page, Page(c.data));
    }
    // The block is rendered with false, and none of the expected texts begin with the "\n"
    // separator that ReportAll puts before later blocks.
    std::string text;
    (report_.*c.report)(text, false);
    EXPECT_EQ(text, c.expected);
}

using R = QsdmVrxReport_ReaderInfo;

// Worked values: 0x12 0x34, 0x56 0x78 and 0x9A 0xBC form the three hardware words; 0x00 0x01 0x00
// 0x01 gives Device-ID 65537; the transponder list leaves out the 0xFF bytes and prints 0x02
// without a name; the IPv6 address starts at byte 5 of page 0x55.
const BlockCase kBlocks[] = {
    {"hardware type of a desktop reader with a SAM",
     80,
     2,
     0x00,
     {0, 0, 0, 0x43},
     &R::ReportRfcFirmware,
     "Firmware Version of RF Communication Controller:\r\n"
     "\tSoftware Revision:.....02.02.03\r\n"
     "\tHardware Type:.........0x43\r\n"
     "\t   - with SAM socket\r\n"
     "\t   - SAM inserted\r\n"
     "\t   - Model is -BA\r\n"
     "\tReader Type:...........80 (RV KDR.P07)\r\n"
     "\tTransponder Types:.....0x00 0x0F\r\n"
     "\tMax. Rx buffer size:...01024\r\n"
     "\tMax. Tx buffer size:...00512\r\n"},
    {"frequency, lock and port types",
     91,
     2,
     0x10,
     {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x07, 0xA5},
     &R::ReportHardwareInfo,
     "Hardware Information:\r\n"
     "\t0x1234 - 0x5678 - 0x9ABC\r\n"
     "\tFrequency Information:.EU and FCC   locked\r\n"
     "\tSupported Port Types:..Serial, LAN, Bluetooth, Discovery\r\n"},
    {"both frequencies unknown to a type-93 reader",
     93,
     2,
     0x10,
     {0, 1, 0, 2, 0, 3, 0x03},
     &R::ReportHardwareInfo,
     "Hardware Information:\r\n"
     "\t0x0001 - 0x0002 - 0x0003\r\n"
     "\tFrequency Information:.unknown\r\n"},
    {"no frequency before firmware 2 of a type-93 reader",
     93,
     1,
     0x10,
     {0, 1, 0, 2, 0, 3, 0x01},
     &R::ReportHardwareInfo,
     "Hardware Information:\r\n\t0x0001 - 0x0002 - 0x0003\r\n"},
    {"SAM slots",
     83,
     2,
     0x11,
     {3, 0x01, 0x00, 0x21},
     &R::ReportSamInfo,
     "SAM Information:\r\n"
     "\tNumber of SAM Slots:...3\r\n"
     "\t   - SAM inserted in socket 1\r\n"
     "\t\t Slot-Type: smartcard holder slot\r\n"
     "\t   - SAM socket 2 is not used\r\n"
     "\t   - SAM inserted in socket 3\r\n"
     "\t\t Slot-Type: Infineon SAM\r\n"},
    {"firmware functions of an access reader",
     83,
     2,
     0x04,
     {0x05, 0x41, 0x03, 0x01, 0, 0, 0, 0, 0, 0x12, 0x34},
     &R::ReportFirmwareFunctions,
     "Additional Firmware Functions:\r\n"
     "\tTemplate:..............0x05\r\n"
     "\tFunctions:.............0x41 0x03 0x01\r\n"
     "\t   - with support for T=CL\r\n"
     "\t   - with support for T=CL with APDU-Length and EXT-MODE\r\n"
     "\t   - with support for EMVco\r\n"
     "\t   - with support for EMV Slot1\r\n"
     "\t   - with support for SAM Presence Polling\r\n"
     "\tFirmware-Identifier....0x12 0x34 \r\n"},
    {"transponder types without 0xFF and with an unnamed one",
     85,
     2,
     0x08,
     {0x03, 0x02, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     &R::ReportTransponderTypes,
     "Info about supported Transponder Types:\r\n"
     "\t0x03 - ISO 15693\r\n"
     "\t0x02 - \r\n"
     "\t0x84 - EPC Class 1 Gen 2\r\n"},
    {"IPv6 address",
     42,
     2,
     0x55,
     {0x01, 0, 0, 0, 0, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x0C, 0x3B, 0xFF, 0xFE, 0, 0, 0x2A},
     &R::ReportWlanAddress,
     "\tIPv6-Address:..........FE80:0000:0000:0000:020C:3BFF:FE00:002A\r\n"},
    {"serial number of a type-94 reader with EPC support",
     94,
     2,
     0x80,
     {0x00, 0x01, 0x00, 0x01, 0, 0, 0, 7, 0x02, 0x01, 0x00, 0x0F, 0x00, 0x01},
     &R::ReportDeviceInfo,
     "Serial Number and licensed options\r\n"
     "\tDevice-ID...............0x00010001 (65537)\r\n"
     "\tCustomer ID.............0x00000007\r\n"
     "\tFirmware Version........0x0201\r\n"
     "\tTransponder-Driver......0x000F\r\n"
     "\tFirmware Functions......0x0001 (with ISO 18000-6-C support)\r\n"},
};

// The case's description as one word, such as "SAMSlots" for "SAM slots".
std::string BlockCaseName(const ::testing::TestParamInfo<BlockCase>& info) {
    std::string name;
    bool wordStart = true;
    // Non-alphanumeric characters are dropped and start a new word, so "type-93 reader" becomes
    // "Type93Reader" and "SAM slots" becomes "SAMSlots".
    for (const char c : std::string_view(info.param.what)) {
        // The cast to unsigned char keeps a negative char from reaching isalnum and toupper, which
        // are undefined for such values.
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return name;
}

// gtest needs the names from BlockCaseName to be alphanumeric and distinct, so two descriptions
// that differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Pages, ReportBlock, ::testing::ValuesIn(kBlocks), BlockCaseName);

}  // namespace
}  // namespace reader_test
