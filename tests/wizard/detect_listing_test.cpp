// How a detected reader is named and listed: the master database first, then the built-in
// names of a few types, the list cells, and the readers that the page refuses or lists with
// their library logs switched off.
#include <cstring>

#include "reader/qsvrx.h"
#include "tests/ui/list_columns_check.h"
#include "tests/wizard/detect_page_fixture.h"
#include "wizard/maker_calls/maker_text_calls.h"
#include "wizard/pages/reader_listing.h"

namespace detect_test {
namespace {

// Marks a page as read by setting its flag at the slot that ReaderInfoPageIndex maps the page
// number to, so the naming code treats the fields of that page as valid.
void MarkRead(ReaderInfo& info, std::uint8_t page) {
    info.pageRead[ReaderInfoPageIndex(page)] = 1;
}

// A record as the reader object leaves it after reading the pages given.
struct RecordShape {
    // Split by InfoOf into a low byte and an assembly byte: 0x1234 gives readerTypeLow 0x34 and
    // readerAssembly 0x12, while 83 gives 83 and 0.
    std::uint32_t readerType = 0;
    bool page00 = true;
    std::array<std::uint8_t, 3> rfc = {3, 2, 1};
    std::array<std::uint8_t, 3> acc = {1, 4, 0};
    // Left empty, page 0x04 stays unread; the type 20 cases depend on whether it was read and on
    // its two bytes.
    std::optional<std::array<std::uint8_t, 2>> page04 = std::nullopt;
    std::optional<std::uint32_t> deviceNumber = std::nullopt;  // page 0x80
};

// Builds the record by resetting it, then copying each page's values only when that page is
// present and marking it read. Page 0x01 and its ACC version are always present, while page 0x00
// carries the RFC version and the type.
ReaderInfo InfoOf(const RecordShape& shape) {
    ReaderInfo info{};
    info.Reset();
    if (shape.page00) {
        MarkRead(info, 0x00);
        // Only three bytes are copied, so the array's size must match the three-field version.
        std::memcpy(info.rfcFirmwareVersion, shape.rfc.data(), 3);
        info.readerTypeLow = static_cast<std::uint8_t>(shape.readerType & 0xFF);
        info.readerAssembly = static_cast<std::uint8_t>(shape.readerType >> 8);
    }
    MarkRead(info, 0x01);
    std::memcpy(info.accFirmwareVersion, shape.acc.data(), 3);
    if (shape.page04) {
        MarkRead(info, 0x04);
        info.additionalFirmwareInfo[0] = (*shape.page04)[0];
        info.additionalFirmwareInfo[1] = (*shape.page04)[1];
    }
    if (shape.deviceNumber) {
        MarkRead(info, 0x80);
        // Stores the device number most significant byte first: 4000000000 is 0xEE6B2800, which
        // gives deviceInfo EE 6B 28 00.
        for (int byte = 0; byte < 4; ++byte) {
            info.deviceInfo[byte] =
                static_cast<std::uint8_t>(*shape.deviceNumber >> (24 - 8 * byte));
        }
    }
    return info;
}

// One row of the table: a trace label, the record to build, the expected name, family and offer
// flag, and the expected device ID and firmware cell texts.
struct ListingCase {
    const char* what;
    RecordShape info;
    ReaderListing listing;
    const char* deviceId;
    const char* firmware;
};

// Type 11 is listed under its database name, and the built-in names cover only types missing from
// the database. Types 44 and 94 show both controllers' versions; the others show only the RFC one.
// A record without page 0x80 gives device ID "0", and one without page 0x00 is unknown and shows
// "0.0.0", since no RFC version was copied.
const ListingCase kListingCases[] = {
    {"in the database",
     {.readerType = 83, .deviceNumber = 4000000000u},
     {"RV KDR14.xx", "VORN Desktop Reader", true},
     "4000000000",
     "3.2.1"},
    {"the database before the built-in name",
     {.readerType = 11},
     {"Database ZUF", "VORN Function Unit", true},
     "0",
     "3.2.1"},
    {"type 44 with both versions",
     {.readerType = 44},
     {"RV VRX.GH425-A", "VORN HF Long-Range Reader", true},
     "0",
     "RFC:3.2.1; ACC:1.4.0"},
    {"type 94 with both versions",
     {.readerType = 94, .rfc = {1, 0, 12}},
     {"RV VRX.GHW430", "VORN UHF Long-Range Reader", true},
     "0",
     "RFC:1.0.12; ACC:1.4.0"},
    {"type 12", {.readerType = 12}, {"RV VRX.NYPO", "VORN UHF Function Unit", true}, "0", "3.2.1"},
    {"type 32", {.readerType = 32}, {"RV VRX.P07.P3-B-DM", "VORN t-line", true}, "0", "3.2.1"},
    {"type 20 with a keyboard",
     {.readerType = 20, .page04 = {{2, 0x01}}},
     {"RV KEB61.20-U", "VORN studio", true},
     "0",
     "3.2.1"},
    {"type 20 without one",
     {.readerType = 20, .page04 = {{2, 0xFE}}},
     {"RV KE61.20-U", "VORN studio", true},
     "0",
     "3.2.1"},
    {"type 20 of another kind",
     {.readerType = 20, .page04 = {{1, 0x01}}},
     {"Unknown Reader", "VORN ?", false},
     "0",
     "3.2.1"},
    {"type 20 without page 0x04",
     {.readerType = 20},
     {"Unknown Reader", "VORN ?", false},
     "0",
     "3.2.1"},
    {"a type nobody knows",
     {.readerType = 0x1234, .deviceNumber = 7},
     {"Unknown Reader", "VORN ?", false},
     "7",
     "3.2.1"},
    {"no page 0x00",
     {.readerType = 44, .page00 = false},
     {"Unknown Reader", "VORN ?", false},
     "0",
     "0.0.0"},
};

// Takes a copy of the test database, so adding the type 11 entry leaves the fixture's database
// unchanged.
TEST(ReaderListingRules, NameFamilyUpdateAndCellsFollowTheDatabaseThenTheBuiltInNames) {
    MasterDbMap readers = DatabaseReaders();
    MasterDbEntry functionUnit;
    functionUnit.typeNumber = 11;
    functionUnit.name = "Database ZUF";
    functionUnit.family = "Function Unit";
    readers.emplace(1000, functionUnit);  // found by its type number, whatever its key

    for (const ListingCase& listed : kListingCases) {
        SCOPED_TRACE(listed.what);
        const ReaderInfo info = InfoOf(listed.info);
        EXPECT_EQ(listed.listing, NameDetectedReader(info, &readers));
        EXPECT_EQ(listed.deviceId, DeviceIdCell(info));
        EXPECT_EQ(listed.firmware, FirmwareVersionCell(info));
    }
    // Without a database only the built-in names are left.
    EXPECT_EQ((ReaderListing{"RV VRX.ZUF", "VORN HF Function Unit", true}),
              NameDetectedReader(InfoOf({.readerType = 11}), nullptr));
    // Type 83 is named only by the database, so without one it falls back to the unknown listing.
    EXPECT_EQ((ReaderListing{"Unknown Reader", "VORN ?", false}),
              NameDetectedReader(InfoOf({.readerType = 83}), nullptr));
}

// Compares major, then minor, then patch: 3.0.0 passes on its major, and 2.0.99 fails on minor 0 <
// 1 whatever its patch.
TEST(ReaderListingRules, FirmwareVersionsCompareFieldByField) {
    EXPECT_TRUE(RfcFirmwareAtLeast(InfoOf({.rfc = {2, 1, 0}}), 2, 1, 0));
    EXPECT_TRUE(RfcFirmwareAtLeast(InfoOf({.rfc = {3, 0, 0}}), 2, 1, 0));
    EXPECT_FALSE(RfcFirmwareAtLeast(InfoOf({.rfc = {2, 0, 99}}), 2, 1, 0));
    EXPECT_FALSE(RfcFirmwareAtLeast(InfoOf({.rfc = {1, 9, 9}}), 2, 1, 0));
}

// The refusal rules against simulated readers.
class DetectListingTest : public DetectPageTest {
protected:
    // The port type is selected before the address and port are set, and both come before the
    // click that starts the search.
    void DetectOverTcp(const sim::Simulator& simulator) {
        SelectPort(IDC_PORT_TCP);
        SetTcpTarget(simulator);
        Detect();
    }
};

TEST_F(DetectListingTest, AType92ReaderIsNeverListedAndItsNoteIsShown) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(92), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        DetectOverTcp(simulator);
        // The note is the only message, and nothing is listed, so Next stays off.
        EXPECT_EQ(std::vector<std::string>{kOtherVersionText}, MessageTexts());
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(NextEnabled());
        ClickCancel();
    });
}

TEST_F(DetectListingTest, AType94ReaderIsRefusedOnTheSerialPortButListedWithoutLogsOnTcp) {
    // The serial reader is started before RunWizard because the page lists its ports only when it
    // is made.
    StartReader(ReaderOfType(94), Transport::kSerial);
    const sim::Simulator& overTcp = StartReader(ReaderOfType(94), Transport::kTcp);
    RunWizard([&] {
        // The logs are asked for before the page opens, so the detection below has to switch them
        // off itself.
        Page().protocolLogWanted = true;
        Page().portLogWanted = true;
        OpenDetectPage();
        // The port is found by its text in the combo box; -1 searches from the start.
        const int entry = Page().comPortCombo.FindStringExact(-1, std::to_string(kSerialPort));
        ui::testing::SelectEntry(Page().comPortCombo, entry);
        Detect();
        EXPECT_EQ(std::vector<std::string>{kSerialRefusalText}, MessageTexts());
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(NextEnabled());
        EXPECT_TRUE(reader.IsConnected());  // the connection stays

        DetectOverTcp(overTcp);
        // The row's cells are joined by " | ": name, family, device ID, firmware.
        EXPECT_EQ(std::vector<std::string>{"RV VRX.GHW430 | VORN UHF Long-Range Reader | 65537 | "
                                           "RFC:2.1.0; ACC:2.0.0"},
                  Rows());
        EXPECT_TRUE(NextEnabled());
        // Both logs are off, and not wanted until the next detection.
        EXPECT_FALSE(g_ConnectionSettings.protocolLogWanted);
        EXPECT_FALSE(g_ConnectionSettings.portLogWanted);
        std::string logging;
        // The library's own setting confirms the log is off, not just the wizard's flags.
        GetReaderParameterText(reader.GetReaderHandle(), "LogFile", logging);
        EXPECT_EQ("0", logging);
        ClickCancel();
    });
}

TEST_F(DetectListingTest, TheListShowsEveryCellWholeWithinThePageArea) {
    // A long family name and a version cell with both controllers.
    const sim::Simulator& simulator = StartReader(ReaderOfType(94), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        // Checked once on the empty list, and the width is taken before detecting, so it can be
        // compared after the columns grow.
        ui::testing::ExpectColumnsShowEveryText(Page().readerList);
        const int listWidth = ui::testing::WidthOf(Page().readerList);
        DetectOverTcp(simulator);
        ASSERT_EQ(1u, Rows().size());
        ui::testing::PumpFor(std::chrono::milliseconds(50));  // scrollbars come when idle
        // The columns take what the texts need; the list keeps its width and scrolls.
        ui::testing::ExpectColumnsShowEveryText(Page().readerList);
        EXPECT_EQ(listWidth, ui::testing::WidthOf(Page().readerList));
        ui::testing::ExpectWhollyWithin(Page().readerList, Control(IDC_PAGE_AREA));
        ClickCancel();
    });
}

TEST_F(DetectListingTest, TheNextDetectionWantsTheLogsAgainAfterAType44Reader) {
    // Both readers run at once on their own TCP ports; each detection is aimed at one of them.
    const sim::Simulator& type44 = StartReader(ReaderOfType(44), Transport::kTcp);
    const sim::Simulator& type83 = StartReader(ReaderOfType(83), Transport::kTcp);
    RunWizard([&] {
        Page().protocolLogWanted = true;
        OpenDetectPage();
        DetectOverTcp(type44);
        ASSERT_EQ(1u, Rows().size());
        // The type 44 reader turns the protocol log off for its own session, and the type 83
        // detection below must want it and switch it on again.
        EXPECT_FALSE(g_ConnectionSettings.protocolLogWanted);
        DetectOverTcp(type83);
        ASSERT_EQ(1u, Rows().size());
        EXPECT_TRUE(g_ConnectionSettings.protocolLogWanted);
        EXPECT_TRUE(g_ConnectionSettings.protocolLogActive);
        std::string logging;
        GetReaderParameterText(reader.GetReaderHandle(), "LogFile", logging);
        EXPECT_EQ("1", logging);
        ClickCancel();
    });
}

TEST_F(DetectListingTest, AType82ReaderOnUsbIsRefusedOnlyWithItsNameAndNewFirmware) {
    struct Case {
        const char* what;
        sim::FirmwareVersion firmware;
        const char* pcscName;
        bool refused;
    };
    // Refusal needs both the listed name and firmware of at least 2.1.0: 2.0.9 with the name is
    // listed, and so is 3.0.0 under another name.
    const Case kCases[] = {
        {"named, firmware 2.1.0", {2, 1, 0}, kRefusedAccessReaderName, true},
        {"named, firmware 2.0.9", {2, 0, 9}, kRefusedAccessReaderName, false},
        {"another name", {3, 0, 0}, "VORN doorWISE comfort", false},
    };
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_USB);
        for (const Case& type82 : kCases) {
            SCOPED_TRACE(type82.what);
            // Closing the connection and dropping the previous simulator leave only this case's
            // reader on the USB bus.
            if (reader.IsConnected()) {
                reader.Disconnect();
            }
            simulators.clear();
            sim::SimOptions options = ReaderOfType(82);
            options.firmware = type82.firmware;
            options.pcscName = type82.pcscName;
            StartReader(options, Transport::kUsb);
            // Message box calls build up over the loop, so only those made after this count belong
            // to this case.
            const std::size_t messagesBefore = MessageTexts().size();
            Detect();
            const std::vector<std::string> texts = MessageTexts();
            const std::vector<std::string> shown(texts.begin() + messagesBefore, texts.end());
            if (type82.refused) {
                EXPECT_EQ(std::vector<std::string>{kRefusedAccessReaderText}, shown);
                EXPECT_TRUE(Rows().empty());
                EXPECT_FALSE(NextEnabled());
            } else {
                EXPECT_TRUE(shown.empty());
                EXPECT_EQ(1u, Rows().size());
                EXPECT_TRUE(NextEnabled());
            }
        }
        ClickCancel();
    });
}

TEST_F(DetectListingTest, AReaderNeitherInTheDatabaseNorBuiltInIsListedButNotOffered) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(85), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        DetectOverTcp(simulator);
        EXPECT_EQ(std::vector<std::string>{"Unknown Reader | VORN ? | 65537 | 2.1.0"}, Rows());
        // An unknown reader is shown but cannot be chosen, yet the frame still takes its name and
        // family.
        EXPECT_FALSE(NextEnabled());
        EXPECT_EQ("Unknown Reader", frame->readerName);
        EXPECT_EQ("VORN ?", frame->readerFamily);
        ClickCancel();
    });
}

}  // namespace
}  // namespace detect_test
