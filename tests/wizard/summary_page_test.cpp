// The Summary page: the update plan for a table of files and readers (several controllers,
// banks, devices on the reader's bus, missing information pages), the detection lines for each
// port, and the page itself on top of the Select File page: the whole text, what it leaves in
// the engine and the frame, a file that can no longer be read, a file without updates, and
// a folder scan that is still running when the page becomes current.
#include <wx/font.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "tests/platform/test_output.h"
#include "tests/wizard/file_choice_fixture.h"
#include "wizard/pages/summary_text.h"
#include "wizard/pages/update_plan.h"

namespace {

using ui::testing::PumpUntil;

// --- The update plan -------------------------------------------------------------------------

struct PartSpec {
    // The controller type: FillFile files the part under it and, when the case gives no update
    // list, adds it to the list in the order of `parts`.
    std::uint32_t type;
    const char* version;
    // None gives a part without a bank: FillFile then sets hasBank false and bankNumber 0, and the
    // plan lines carry no "(Bank n)".
    std::optional<std::uint32_t> bank = std::nullopt;
    // Copied into controllerSubType; the "module banks by their sub-type" case gives 3 with no
    // bank and expects "(Bank 3)" in its line.
    std::uint32_t subType = 0;
};

// The reader: its type, the pages it told and what they hold.
struct ReaderSpec {
    // MakeReader puts the low byte in readerTypeLow and the next byte in readerAssembly: 41 gives
    // 41 and 0. Cases give 11, 44 and 84 to change the plan.
    std::uint32_t type = 41;
    // Each page listed here is marked as read. By default only 0x00 is; the case "RF controller
    // without page 0x00" empties the list, and every update there becomes an error line.
    std::vector<std::uint8_t> pages = {0x00};
    // Pairs of an accessor that picks a ReaderInfo field and the bytes copied to the start of that
    // field. Each case pairs PageNN with page 0xNN in `pages`.
    std::vector<std::pair<std::uint8_t* (*)(ReaderInfo&), std::vector<std::uint8_t>>> bytes = {};
};

// One row of kPlans: the file's parts, the reader, and the text, count, labels and possibility
// that PlanUpdates must give for them.
struct PlanCase {
    const char* what;
    std::vector<PartSpec> parts;
    std::vector<std::uint32_t> updateList;  // empty: the parts' types in order
    ReaderSpec reader;
    const char* text;
    // Not always the number of lines: "a part nobody flashes between two others" expects 3 with
    // labels only for 1 and 3, and "two people counter parts" expects 0.
    int count;
    // Keyed by update number, so a skipped update leaves a gap in the keys.
    std::map<int, std::string> labels;
    bool possible;
};

// Each PageNN is a plain function rather than a lambda so that it converts to the function pointer
// that ReaderSpec::bytes holds.
std::uint8_t* Page01(ReaderInfo& info) {
    return info.accFirmwareVersion;
}
std::uint8_t* Page03(ReaderInfo& info) {
    return info.decoderInfo;
}
std::uint8_t* Page05(ReaderInfo& info) {
    return info.bootFirmwareVersion;
}
std::uint8_t* Page06(ReaderInfo& info) {
    return info.keyboardControllerInfo;
}
std::uint8_t* Page09(ReaderInfo& info) {
    return info.wlanModuleInfo;
}
std::uint8_t* Page61(ReaderInfo& info) {
    return info.peripheralDeviceList;
}

// Builds the reader record that PlanUpdates compares the file with. The RF controller always
// reports 1.2.3, so every RFC line says "from version 1.2.3".
ReaderInfo MakeReader(const ReaderSpec& spec) {
    ReaderInfo info{};
    info.Reset();
    info.rfcFirmwareVersion[0] = 1;
    info.rfcFirmwareVersion[1] = 2;
    info.rfcFirmwareVersion[2] = 3;
    info.readerTypeLow = static_cast<std::uint8_t>(spec.type);
    info.readerAssembly = static_cast<std::uint8_t>(spec.type >> 8);
    // ReaderInfoPageIndex maps the page number to its slot in pageRead; a page never listed stays
    // unread.
    for (const std::uint8_t page : spec.pages) {
        info.pageRead[ReaderInfoPageIndex(page)] = 1;
    }
    // Writes the bytes from the first byte of the chosen field onward, so a case sets only as many
    // leading bytes as it needs.
    for (const auto& [field, values] : spec.bytes) {
        std::copy(values.begin(), values.end(), field(info));
    }
    return info;
}

// Turns a case into a file: one part per PartSpec, and the update list either built from the parts
// or taken whole from the case.
void FillFile(QSDM_FwUpdBase& file, const PlanCase& plan) {
    for (const PartSpec& spec : plan.parts) {
        auto part = std::make_unique<FwUpdControllerPart>();
        part->controllerType = spec.type;
        part->controllerSubType = spec.subType;
        part->hasBank = spec.bank.has_value();
        part->bankNumber = spec.bank.value_or(0);
        // ASSERT returns only from FillFile. If SetFirmwareVersion refuses a version, the failure
        // is recorded and the plan is still made from the parts added so far.
        ASSERT_EQ(0, part->SetFirmwareVersion(spec.version));
        // Two parts of one type share the key. The two-bank cases expect both to be planned, in
        // file order.
        file.Parts().emplace(spec.type, std::move(part));
        if (plan.updateList.empty()) {
            file.UpdateList().push_back(spec.type);
        }
    }
    // The given list replaces the built one, so it may name a type with no part or repeat one.
    // Three RFC entries for two RFC parts give the "multiple banks" error line.
    if (!plan.updateList.empty()) {
        file.UpdateList() = plan.updateList;
    }
}

// Short aliases so each row of kPlans stays readable.
constexpr std::uint32_t kFpga = kFwControllerFpga;
constexpr std::uint32_t kRfc = kFwControllerRfc;
constexpr std::uint32_t kAcc = kFwControllerAcc;
constexpr std::uint32_t kBl = kFwControllerBootloader;
constexpr std::uint32_t kKb = kFwControllerKeyboard;
constexpr std::uint32_t kHbn = kFwControllerHbn;
constexpr std::uint32_t kScr = kFwControllerScr;
constexpr std::uint32_t kWlan = kFwControllerWlan;
constexpr std::uint32_t kLed = kFwControllerLed;
constexpr std::uint32_t kHwn = kFwControllerHwn;

// Each row is, in order: what it shows, parts, update list, reader, expected text, count, labels
// and whether the update is possible.
const std::vector<PlanCase> kPlans = {
    {"one RF controller, no numbering",
     {{kRfc, "01.04.00"}},
     {},
     {},
     "Firmware Update of RFC from version 1.2.3 to version 01.04.00\n",
     1,
     {{1, "RFC"}},
     true},
    {"two RF controller banks in file order",
     {{kRfc, "02.00.00", 1}, {kRfc, "02.00.01", 2}},
     {},
     {},
     "Update 1: Firmware Update of RFC (Bank 1) to version 02.00.00\n"
     "Update 2: Firmware Update of RFC (Bank 2) to version 02.00.01\n",
     2,
     {{1, "RFC"}, {2, "RFC"}},
     true},
    {"more RF controller entries than parts",
     {{kRfc, "02.00.00", 1}, {kRfc, "02.00.01", 2}},
     {kRfc, kRfc, kRfc},
     {},
     "Update 1: Firmware Update of RFC (Bank 1) to version 02.00.00\n"
     "Update 2: Firmware Update of RFC (Bank 2) to version 02.00.01\n"
     "Error: Update Firmware for multiple banks not possible!\n",
     2,
     {{1, "RFC"}, {2, "RFC"}},
     false},
    {"two people counter parts",
     {{kHbn, "1.0"}, {kHbn, "1.1"}},
     {},
     {.pages = {0x00, 0x61}},
     "Error: Update Firmware for multiple banks not possible!\n",
     0,
     {},
     false},
    {"a part nobody flashes between two others",
     {{kRfc, "01.04.00"}, {kScr, "9.9.9"}, {kAcc, "03.00.01"}},
     {},
     {.pages = {0x00, 0x01}, .bytes = {{Page01, {2, 5, 0}}}},
     "Update 1: Firmware Update of RFC from version 1.2.3 to version 01.04.00\n"
     "Update 2: Update 3: Firmware Update of ACC from version 2.5.0 to version 03.00.01\n",
     3,
     {{1, "RFC"}, {3, "ACC"}},
     true},
    {"an entry without its part is left out",
     {{kRfc, "01.04.00"}},
     {kAcc, kRfc},
     {},
     "Update 1: Firmware Update of RFC from version 1.2.3 to version 01.04.00\n",
     1,
     {{1, "RFC"}},
     true},
    {"access controller with its embedded application",
     {{kAcc, "03.00.01"}},
     {},
     {.pages = {0x00, 0x01}, .bytes = {{Page01, {2, 5, 0, 1, 4, 0, 2}}}},
     "Firmware Update of ACC from version 2.5.0 to version 03.00.01\n"
     "ACC Embedded Application is version 4.0.2\n",
     1,
     {{1, "ACC"}},
     true},
    {"devices on the reader's bus counted by type",
     {{kHbn, "1.2.0"}, {kLed, "1.3.0"}, {kHwn, "1.4.0"}},
     {},
     {.pages = {0x00, 0x61}, .bytes = {{Page61, {4, 1, 10, 1, 11, 3, 20, 4, 30}}}},
     "Update 1: Firmware Update of 2 Gate People Counter Controller to version 1.2.0\n"
     "Update 2: Firmware Update of 1 Gate LED-Controller to version 1.3.0\n"
     "Update 3: Firmware Update of 1 UHF People Counter Controller to version 1.4.0\n",
     3,
     {{1, "HBN"}, {2, "LEDC"}, {3, "HWN"}},
     true},
    {"a device list longer than the record holds counts ten",
     {{kHbn, "1.2.0"}},
     {},
     {.pages = {0x00, 0x61},
      .bytes = {{Page61, {200, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1, 7, 1, 8, 1, 9, 1, 10}}}},
     "Firmware Update of 10 Gate People Counter Controller to version 1.2.0\n",
     1,
     {{1, "HBN"}},
     true},
    {"pages the reader did not tell",
     {{kFpga, "1.0.0"},
      {kAcc, "1.0.0"},
      {kBl, "1.0.0"},
      {kKb, "1.0.0"},
      {kWlan, "1.0.0"},
      {kHbn, "1.0.0"}},
     {},
     {},
     "Update 1: Error: Update FPGA-Firmware not possible!\n"
     "Update 2: Error: Update ACC-Firmware not possible!\n"
     "Update 3: Error: Update BL-Firmware not possible!\n"
     "Update 4: Error: Update Firmware of Keyboard Controller not possible!\n"
     "Update 5: Error: Update WLAN-Modul not possible!\n"
     "Update 6: Error: Update Firmware of Gate People Counter Controller not possible!\n",
     6,
     {},
     false},
    {"RF controller without page 0x00",
     {{kRfc, "1.0.0"}, {kLed, "1.0.0"}, {kHwn, "1.0.0"}},
     {},
     {.pages = {}},
     "Update 1: Error: Update RFC-Firmware not possible!\n"
     "Update 2: Error: Update Firmware of Gate LED-Controller not possible!\n"
     "Update 3: Error: Update Firmware of UHF People Counter Controller not possible!\n",
     3,
     {},
     false},
    {"FPGA of the combined readers goes with the RF controller",
     {{kFpga, "05.01.00"}},
     {},
     {.type = 44, .pages = {0x00}},
     "Firmware Update of RFC/FPGA from version 1.2.3 to version 05.01.00\n",
     1,
     {{1, "RFC/FPGA"}},
     true},
    {"FPGA of its own, in a bank",
     {{kFpga, "05.01.00", 2}},
     {},
     {.pages = {0x00, 0x03}, .bytes = {{Page03, {4, 0, 1}}}},
     "Firmware Update of FPGA (Bank 2) to version 05.01.00\n",
     1,
     {{1, "FPGA"}},
     true},
    {"bootloader start of the reader types that take it whole",
     {{kBl, "2.1.0"}},
     {},
     {.type = 84, .pages = {0x00}},
     "Start Bootloader version 2.1.0\n",
     1,
     {{1, "BL"}},
     true},
    {"bootloader and keyboard controller by major and minor",
     {{kBl, "03.04.00"}, {kKb, "2.0"}},
     {},
     {.pages = {0x00, 0x05, 0x06}, .bytes = {{Page05, {2, 1}}, {Page06, {0, 0, 1, 7}}}},
     "Update 1: Firmware Update of BL from version 2.1 to version 3.4\n"
     "Update 2: Firmware Update of Keyboard Controller from version 1.7 to version 2.0\n",
     2,
     {{1, "BL"}, {2, "KB"}},
     true},
    {"WLAN module versions of two bytes each",
     {{kWlan, "2.0.0"}},
     {},
     {.pages = {0x00, 0x09}, .bytes = {{Page09, {0x01, 0x02, 0x00, 0x03, 0x00, 0x04}}}},
     "Firmware Update of WLAN-Modul from version 258.3.4 to version 2.0.0\n",
     1,
     {{1, "WLAN"}},
     true},
    {"module banks by their sub-type",
     {{0x60011, "1.0.0", std::nullopt, 3}},
     {},
     {},
     "Firmware Update of SVE.JOTA (Bank 3) to version 1.0.0\n",
     1,
     {{1, "JOTA"}},
     true},
    {"a reader that takes only its own major version",
     {{kRfc, "02.00.00"}},
     {},
     {.type = 11},
     "Firmware Update of RFC from version 1.2.3 to version 02.00.00 not possible!\n",
     1,
     {{1, "RFC"}},
     false},
    {"the same major version on that reader",
     {{kRfc, "1.9.0"}},
     {},
     {.type = 11},
     "Firmware Update of RFC from version 1.2.3 to version 1.9.0\n",
     1,
     {{1, "RFC"}},
     true},
    {"no parts at all", {}, {}, {}, "", 0, {}, true},
};

// A fresh file per case, so parts and update lists never carry from one case to the next.
TEST(UpdatePlan, LinesCountsAndLabelsForFilesAndReaders) {
    for (const PlanCase& expected : kPlans) {
        SCOPED_TRACE(expected.what);
        QSDM_FwUpdBase file;
        FillFile(file, expected);
        // The reader is built anew for each case from its ReaderSpec; the plan is checked in all
        // four of its results.
        const UpdatePlan plan = PlanUpdates(file, MakeReader(expected.reader));
        EXPECT_EQ(expected.text, plan.text);
        EXPECT_EQ(expected.count, plan.count);
        EXPECT_EQ(expected.labels, plan.labels);
        EXPECT_EQ(expected.possible, plan.possible);
    }
}

// --- The detection lines ------------------------------------------------------------------------

TEST(DetectionSummary, NamesThePortOfEachKind) {
    // The values are the same for every port type; only portType changes in the loop below.
    DetectionSummary detection;
    detection.readerName = "RV VRX.GH410";
    // Printed in decimal as 4294967294, which the expected text checks, so the id is shown
    // unsigned and never negative.
    detection.deviceId = 0xFFFFFFFE;
    detection.portText = "COM3";
    detection.busAddress = 255;
    detection.ipAddress = "192.168.10.10";
    detection.ipPort = 10001;
    detection.folder = "/firmware";
    detection.file = "new.vorn.fw.xml";
    // Port types 0, 1 and 2 each get their own wording, and type 4 gives an empty port text after
    // the tab.
    const struct {
        std::uint32_t portType;
        const char* port;
    } kPorts[] = {{0, "COM3 with busaddress 255"},
                  {1, "USB"},
                  {2, "TCP/IP with host address 192.168.10.10 and host port 10001"},
                  {4, ""}};
    for (const auto& each : kPorts) {
        detection.portType = each.portType;
        // The text starts with a newline, and each label ends in a tab; "Reader:" is shorter and
        // has two.
        EXPECT_EQ(std::string("\nReader:\t\tRV VRX.GH410\nDevice-ID:\t4294967294"
                              "\ndetected at Port:\t") +
                      each.port + "\nselected Path:\t/firmware\nselected File:\tnew.vorn.fw.xml",
                  DescribeDetection(detection));
    }
}

// The id bytes are in place from the start; only the page mark changes what DeviceIdOf returns.
TEST(DetectionSummary, TheDeviceIdComesFromPage0x80OnlyWhenItWasRead) {
    ReaderInfo info{};
    const std::uint8_t id[4] = {0x12, 0x34, 0x56, 0x78};
    std::copy(std::begin(id), std::end(id), info.deviceInfo);
    // Page 0x80 is not marked as read, so the bytes are ignored and the id is 0.
    EXPECT_EQ(0u, DeviceIdOf(info));
    info.pageRead[ReaderInfoPageIndex(0x80)] = 1;
    // Bytes 12 34 56 78 give 0x12345678: the first byte is the most significant.
    EXPECT_EQ(0x12345678u, DeviceIdOf(info));
}

// --- The page ----------------------------------------------------------------------------------

class SummaryPageTest : public FileChoiceTest {
protected:
    // Chooses `file` on the Select File page and goes on to the Summary page.
    void ChooseAndGoOn(const std::string& file) {
        // The row is found by name in the list as it stands now; a missing file fails here with
        // its name.
        const std::vector<std::string> listed = ListedFiles();
        const auto row = std::find(listed.begin(), listed.end(), file);
        ASSERT_NE(listed.end(), row) << file;
        // ASSERTs in this helper return only from it; the calling test goes on after a failure.
        ui::testing::ClickItem(List(), static_cast<int>(row - listed.begin()));
        Click(IDC_NEXT);
        // Going on must land on the Summary page; Next is clicked from the Select File page only.
        ASSERT_EQ(WizardStep::Summary, frame->step);
    }
    std::string SummaryText() {
        return frame->summaryPage->GetDlgItem(IDC_SUMMARY_TEXT)->GetWindowText();
    }
    // The file name tells the views apart: port 2 with its own font gives
    // "summary-port-2-own-font.png".
    void SaveSummaryScreenshot(std::uint32_t portType, bool ownFont) {
        ui::testing::PumpFor(std::chrono::milliseconds(200));  // let it paint
        ui::testing::SaveScreenshot(
            *frame, vorn_test::TestOutputFile(VORN_WIZARD_TEST_OUTPUT,
                                              "summary-port-" + std::to_string(portType) +
                                                  (ownFont ? "-own-font" : "") + ".png"));
    }
};

TEST_F(SummaryPageTest, TellsWhatWasDetectedAndChosenAndHandsTheFileToTheEngine) {
    // The expected Device-ID 16909060 is 0x01020304.
    WriteFirmware(firmware, "new.vorn.fw.xml", FirmwareFor(kReaderType, 2));
    RememberFolder(firmware.Path());
    // Port type 2 gives the TCP/IP wording with this address and port, as the DescribeDetection
    // test shows.
    engine->settings.portType = 2;
    engine->settings.ipAddress = "10.0.0.7";
    engine->settings.ipPort = 10001;
    frame->readerName = "RV VRX.GH410";
    RunWizard([&] {
        GoToSelectFile();
        ChooseAndGoOn("new.vorn.fw.xml");
        EXPECT_EQ(
            "\nReader:\t\tRV VRX.GH410\nDevice-ID:\t16909060\ndetected at Port:\tTCP/IP "
            "with host address 10.0.0.7 and host port 10001\nselected Path:\t" +
                firmware.Path() +
                "\nselected File:\tnew.vorn.fw.xml\n\nThe following Updates will be "
                "performed:\nFirmware Update of RFC from version 1.2.3 to version "
                "01.04.00\n",
            SummaryText());
        EXPECT_EQ("Please press the 'Next' button.",
                  frame->summaryPage->GetDlgItem(IDC_SUMMARY_HINT)->GetWindowText());
        EXPECT_EQ("The Assistant has collected the following informations:",
                  frame->summaryPage->GetDlgItem(IDC_SUMMARY_HEADER)->GetWindowText());
        EXPECT_TRUE(NextEnabled());
        // Besides its text, the page leaves the chosen file's path, the planned count, the
        // controller index and the labels in the engine and the frame.
        EXPECT_EQ(firmware.File("new.vorn.fw.xml"), engine->firmwarePath);
        EXPECT_EQ(1, engine->plannedUpdateCount);
        EXPECT_EQ(1, engine->controllerIndex);
        EXPECT_EQ("RFC", frame->controllerLabels[1]);
        ClickCancel();
    });
}

// The values of the detection lines stand in one column whatever the port and whatever font the
// view has: its tab stops are placed for its labels (the toolkit's own stops come every few
// characters, and the labels end between them).
TEST_F(SummaryPageTest, TheDetectedValuesStandInOneColumn) {
    WriteFirmware(firmware, "new.vorn.fw.xml", FirmwareFor(kReaderType, 2));
    RememberFolder(firmware.Path());
    frame->readerName = "RV VRX.GH410";
    // The column check needs a port text for type 0, which the Detect page would have set.
    frame->portText = "COM3";  // as the Detect page leaves it
    engine->settings.ipAddress = "10.0.0.7";
    engine->settings.ipPort = 10001;
    const struct {
        std::uint32_t portType;
        std::optional<wxFontInfo> font;  // none: the page's own
    } kViews[] = {
        {0, std::nullopt},
        {1, std::nullopt},
        {2, std::nullopt},
        {2, wxFontInfo(16).Family(wxFONTFAMILY_ROMAN)},
        {0, wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)},
        {1, wxFontInfo(11).Bold()},
    };
    RunWizard([&] {
        GoToSelectFile();
        // The summary view is a wxTextCtrl under the page's own wrapper; the test reads lines and
        // coordinates from it directly.
        auto* view = static_cast<wxTextCtrl*>(frame->summaryPage->summaryView.GetWxWindow());
        for (const auto& each : kViews) {
            SCOPED_TRACE("port type " + std::to_string(each.portType) +
                         (each.font ? ", a font of its own" : ""));
            // A font set here stays on the view for the rows that follow. The rows without one
            // come first, so they see the page's own font.
            if (each.font) {
                view->SetFont(wxFont(*each.font));
            }
            // Set before going on, so the page builds its detection lines for this port type when
            // it becomes current.
            g_ConnectionSettings.portType = each.portType;
            ChooseAndGoOn("new.vorn.fw.xml");
            // Line 0 is empty; lines 1 to 5 hold the labels, their tabs and the values.
            std::vector<int> valueAt;
            for (int line = 1; line <= 5; ++line) {
                const std::string text = view->GetLineText(line).ToStdString();
                // The last tab, since "Reader:" is followed by two; the value starts just after
                // it.
                const std::size_t value = text.rfind('\t');
                ASSERT_NE(std::string::npos, value) << text;
                // The x coordinate of the value's first character is what must match across the
                // lines.
                const long position = view->XYToPosition(static_cast<long>(value + 1), line);
                valueAt.push_back(view->PositionToCoords(position).x);
            }
            for (std::size_t line = 1; line < valueAt.size(); ++line) {
                EXPECT_EQ(valueAt[0], valueAt[line]) << "line " << line + 1;
            }
            SaveSummaryScreenshot(each.portType, each.font.has_value());
            // Back to Select File, and the scan is waited for, as in the other tests, before the
            // list is read for the next view.
            Click(IDC_BACK);
            WaitForScan();
        }
        ClickCancel();
    });
}

// Three files, in name order: one removed after it was chosen, one that turns damaged, and one
// without controllers.
TEST_F(SummaryPageTest, AFileThatCannotBeReadAnyMoreOrPlansNothingKeepsNextOff) {
    WriteFirmware(firmware, "a_removed.vorn.fw.xml", FirmwareFor(kReaderType, 1));
    WriteFirmware(firmware, "b_damaged.vorn.fw.xml", FirmwareFor(kReaderType, 1));
    fwtest::GenFile empty = FirmwareFor(kReaderType, 2);
    empty.controllers.clear();
    WriteFirmware(firmware, "c_empty.vorn.fw.xml", empty);
    RememberFolder(firmware.Path());
    const std::string loadError = "\n\nError in loading the selected File!";
    RunWizard([&] {
        GoToSelectFile();
        ASSERT_EQ(3, List().GetItemCount());

        ChooseAndGoOn("a_removed.vorn.fw.xml");
        EXPECT_TRUE(NextEnabled());
        Click(IDC_BACK);
        WaitForScan();
        // The file goes after it was chosen; Next is clicked without choosing again, so the page
        // loads a file that is no longer there.
        std::filesystem::remove(firmware.File("a_removed.vorn.fw.xml"));
        Click(IDC_NEXT);
        EXPECT_TRUE(SummaryText().ends_with("a_removed.vorn.fw.xml" + loadError)) << SummaryText();
        EXPECT_FALSE(NextEnabled());
        Click(IDC_BACK);
        WaitForScan();

        ChooseAndGoOn("b_damaged.vorn.fw.xml");
        Click(IDC_BACK);
        WaitForScan();
        fwtest::GenFile damaged = FirmwareFor(kReaderType, 1);
        // Flipping the lowest bit makes the checksum disagree with the document, while the file
        // itself stays well formed.
        damaged.checksum = fwtest::DocumentChecksum(damaged) ^ 1;
        WriteFirmware(firmware, "b_damaged.vorn.fw.xml", damaged);
        Click(IDC_NEXT);
        EXPECT_TRUE(SummaryText().ends_with(loadError)) << SummaryText();
        EXPECT_FALSE(NextEnabled());
        Click(IDC_BACK);
        WaitForScan();

        // A file without controllers loads, but it plans nothing: the text ends at the heading,
        // the count is 0 and Next stays off.
        ChooseAndGoOn("c_empty.vorn.fw.xml");
        EXPECT_TRUE(SummaryText().ends_with("The following Updates will be performed:\n"))
            << SummaryText();
        EXPECT_EQ(0, engine->plannedUpdateCount);
        EXPECT_FALSE(NextEnabled());
        ClickCancel();
    });
}

// Thirty larger files keep the folder scan busy long enough for Next to be clicked while it still
// runs.
TEST_F(SummaryPageTest, TheFolderScanNoLongerUsesTheEngineOnceThePageIsCurrent) {
    fwtest::GenFile chosen = FirmwareFor(kReaderType, 1);
    chosen.controllers[0].firmwareVersion = "01.00.07";
    WriteFirmware(firmware, "a_chosen.vorn.fw.xml", chosen);
    for (int i = 0; i < 30; ++i) {
        WriteFirmware(firmware, "b_other_" + std::to_string(100 + i) + ".vorn.fw.xml",
                      FirmwareFor(kReaderType, 2, 16 * 1024));
    }
    RememberFolder(firmware.Path());
    RunWizard([&] {
        GoTo(WizardStep::SelectFile);
        // Waiting for the first row only. The "a_" name sorts before the "b_" files, so row 0 is
        // the chosen file.
        ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() > 0; }));
        ui::testing::ClickItem(List(), 0);
        // The page must become current while the scan is still running, or the test would not show
        // what it means to.
        ASSERT_TRUE(Page().ScanRuns());
        Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Summary, frame->step);
        // After the scan ends, the engine must still hold only the chosen file's part, version
        // 01.00.07, not one of the files the scan read.
        WaitForScan();
        // What the engine holds is still the chosen file's, and the text says so.
        ASSERT_EQ(1u, engine->Parts().size());
        EXPECT_EQ("01.00.07", engine->Parts().begin()->second->FirmwareVersion());
        EXPECT_TRUE(SummaryText().ends_with("to version 01.00.07\n")) << SummaryText();
        EXPECT_TRUE(NextEnabled());
        ClickCancel();
    });
}

}  // namespace
