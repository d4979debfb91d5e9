// The Update page when it becomes current and while a run reports: a check box and label per
// planned update (one to four; other counts and unreadable files are refused with their
// messages), the hints for the handheld readers, and the worker's reports moving the
// counters, the progress bar, the controller boxes and the log view.
#include <string>
#include <vector>

#include "tests/wizard/update_page_fixture.h"
#include "wizard/pages/handheld_hints.h"

namespace {

constexpr char kNoControllerInfo[] = "No Controller info in map";
constexpr char kOpeningFailed[] = "The opening of the firmware file failed";

struct PlanCase {
    int count;
    const char* message;  // null: the plan is shown
};

TEST_F(UpdatePageTest, ShowsABoxAndLabelForEachOfOneToFourPlannedUpdates) {
    const std::vector<std::string> labels = {"RFC", "FPGA", "ACC", "BL", "KB"};
    const std::vector<PlanCase> cases = {
        {0, kNoControllerInfo}, {1, nullptr}, {2, nullptr},
        {3, nullptr},           {4, nullptr}, {5, kNoControllerInfo},
    };
    RunWizard([&] {
        for (const PlanCase& plan : cases) {
            SCOPED_TRACE("planned updates: " + std::to_string(plan.count));
            ChooseFile({labels.begin(), labels.begin() + plan.count});
            const std::size_t messagesBefore = MessageTexts().size();
            ShowUpdatePage();
            const std::vector<std::string> messages = MessageTexts();
            if (plan.message != nullptr) {
                EXPECT_EQ(0, RowsShown());
                EXPECT_FALSE(Enabled(IDC_START_UPDATE));
                ASSERT_EQ(messagesBefore + 1, messages.size());
                EXPECT_EQ(plan.message, messages.back());
                continue;
            }
            EXPECT_EQ(messagesBefore, messages.size());
            EXPECT_EQ(plan.count, RowsShown());
            for (int row = 0; row < plan.count; ++row) {
                EXPECT_EQ(labels[row], Text(IDC_CONTROLLER_LABEL_FIRST + row));
                EXPECT_FALSE(Enabled(IDC_CONTROLLER_CHECK_FIRST + row));
            }
            EXPECT_TRUE(CheckedRows().empty());
            EXPECT_TRUE(Enabled(IDC_START_UPDATE));
            EXPECT_FALSE(FrameButtonEnabled(IDC_NEXT));
            EXPECT_EQ("Next Reader", Control(IDC_NEXT).GetWindowText());
            EXPECT_EQ("0", Text(IDC_PACKAGE_CURRENT));
            EXPECT_EQ("0", Text(IDC_PACKAGE_TOTAL));
            EXPECT_EQ("", LogText());
        }
        ClickCancel();
    });
}

// A file that cannot be read is refused with the reason the engine gives, also one whose
// header verifies while an image is damaged; the next activation reads the file again.
TEST_F(UpdatePageTest, AFileThatCannotBeReadIsRefusedWithItsReasonAndReadAgainNextTime) {
    fwtest::GenFile damaged;
    damaged.readerType = kReaderType;
    fwtest::GenController rfc;
    rfc.data = fwtest::PatternBytes(256, 7);
    rfc.checksum = fwtest::ReferenceCrc16(0xFFFF, rfc.data.data(), rfc.data.size()) ^ 0x0001;
    damaged.controllers = {rfc};
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"no firmware file", "<not a firmware file/>",
         "Error -427 in Firmware Update Service: firmware file is not supported. One or more "
         "required criteria checks failed"},
        {"a damaged image", fwtest::GenerateFirmwareFile(damaged),
         "Error -400 in Firmware Update Service: Checksum error"},
    };
    RunWizard([&] {
        for (const auto& file : cases) {
            SCOPED_TRACE(file.name);
            ChooseFile({"RFC"});
            firmware.Write("chosen.vorn.fw.xml", file.text);
            const std::size_t messagesBefore = MessageTexts().size();
            ShowUpdatePage();
            ASSERT_EQ(messagesBefore + 1, MessageTexts().size());
            EXPECT_EQ(std::string(kOpeningFailed) + "\n" + file.reason, MessageTexts().back());
            EXPECT_EQ(0, RowsShown());
            EXPECT_FALSE(Enabled(IDC_START_UPDATE));

            ChooseFile({"RFC"});
            ShowUpdatePage();
            EXPECT_EQ(messagesBefore + 1, MessageTexts().size());
            EXPECT_EQ(1, RowsShown());
            EXPECT_TRUE(Enabled(IDC_START_UPDATE));
        }
        ClickCancel();
    });
    EXPECT_EQ(AfxGetAppName(), messageBoxes.Calls()[0].caption);
}

TEST_F(UpdatePageTest, RepeatOptionAndCounterAreShownOnlyWithTheFramesRepeatOption) {
    for (const bool repeatOption : {false, true}) {
        MakeFrame(repeatOption);
        RunWizard([&] {
            EXPECT_EQ(repeatOption, Shown(IDC_REPEAT));
            EXPECT_EQ(repeatOption, Shown(IDC_REPEAT_COUNT));
            ClickCancel();
        });
    }
}

struct HintCase {
    HandheldHintFacts facts;
    const char* expected;  // the hint's start, null for none
};

TEST(HandheldHints, FollowTheReaderTypeThePlanAndTheBluetoothBit) {
    constexpr char kA[] =
        "For your Information:\n\nThe Handheld-Reader TBJ-B with Bluetooth interface\n"
        "needs a special action to start the update process:\n\n";
    constexpr char kB[] =
        "For your Information:\n\nThe Handheld-Reader TBJ needs\n"
        "a special action to finish the update process:\n\n"
        "When all data packets have been transfered to the Reader\n";
    constexpr char kC[] =
        "For your Information:\n\nThe Handheld-Reader TBJ needs\n"
        "a special action to finish the update process:\n\n"
        "After the update is finished you have to press the\nPower-On button at the Reader.";
    const std::vector<HintCase> cases = {
        {{62, "TBJ", true, 0x20, true, false}, kA},
        {{63, "TBJ", true, 0xFF, true, true}, kA},
        {{62, "TBJ", false, 0x20, true, false}, nullptr},  // page 0x10 not read
        {{63, "TBJ", true, 0xDF, true, false}, nullptr},   // no Bluetooth interface
        {{63, "TBJ", true, 0x20, false, true}, nullptr},   // no RF-controller update
        {{64, "TBJ", false, 0, true, false}, kB},
        {{64, "TBJ", false, 0, true, true}, kB},
        {{64, "TBJ", false, 0, false, true}, kC},
        {{64, "TBJ", false, 0, false, false}, nullptr},
        {{55, "TBJ", true, 0x20, true, true}, nullptr},
    };
    for (const HintCase& hint : cases) {
        SCOPED_TRACE("reader type " + std::to_string(hint.facts.readerType));
        const std::string text = HandheldHint(hint.facts);
        if (hint.expected == nullptr) {
            EXPECT_EQ("", text);
        } else {
            EXPECT_EQ(0u, text.find(hint.expected)) << text;
        }
    }
    EXPECT_EQ(std::string(kC).size(), HandheldHint(cases[7].facts).size());

    const std::vector<std::string> planned = {"ACC", "rfc"};
    EXPECT_TRUE(IsUpdatePlanned(planned, "RFC"));
    EXPECT_FALSE(IsUpdatePlanned(planned, "BL"));
    EXPECT_FALSE(IsUpdatePlanned({}, "RFC"));
}

TEST_F(UpdatePageTest, AHandheldReaderGetsItsHintAfterThePlanIsShown) {
    scripted.SetTypeCode(64);
    const std::string model = scripted.GetReaderTypeName();
    RunWizard([&] {
        ChooseFile({"ACC", "bl"});
        ShowUpdatePage();
        EXPECT_EQ(2, RowsShown());
        ClickCancel();
    });
    HandheldHintFacts facts;
    facts.readerType = 64;
    facts.modelName = model;
    facts.blPlanned = true;
    EXPECT_EQ(std::vector<std::string>{HandheldHint(facts)}, MessageTexts());
}

// What the page shows after one report.
struct ReportStep {
    const char* text;
    int kind;
    int controllerIndex;
    int currentPackage;
    int totalPackages;
    // Expected:
    std::string current;
    std::string total;
    int barPosition;
    int barEnd;
    std::vector<int> checkedRows;
};

TEST_F(UpdatePageTest, ReportsMoveTheCountersTheBarTheBoxesAndTheLog) {
    const std::vector<ReportStep> steps = {
        {"Update 1:\n", FWUPD_REPORT_PROGRESS, 1, 0, 0, "0", "0", 0, 100, {1}},
        {"Upload\n", FWUPD_REPORT_START, 1, 5, 40, "0", "40", 0, 40, {1}},
        {nullptr, FWUPD_REPORT_PROGRESS, 1, 12, 40, "12", "40", 12, 40, {1}},
        {nullptr, FWUPD_REPORT_RESET, 1, 12, 40, "0", "0", 0, 40, {1}},
        {"Update 2:\n", FWUPD_REPORT_PROGRESS, 2, 0, 40, "0", "0", 0, 40, {1, 2}},
        // No box beyond the four, none for index 0; the counters move all the same.
        {nullptr, FWUPD_REPORT_PROGRESS, 5, 7, 40, "7", "0", 7, 40, {1, 2}},
        {nullptr, FWUPD_REPORT_PROGRESS, 0, 9, 40, "9", "0", 9, 40, {1, 2}},
        // Totals beyond 16 bits: the bar's range is 32 bits wide.
        {"Reset\n", FWUPD_REPORT_START, 4, 3, 90000, "0", "90000", 0, 90000, {1, 2}},
        {nullptr,
         FWUPD_REPORT_PROGRESS,
         4,
         89999,
         90000,
         "89999",
         "90000",
         89999,
         90000,
         {1, 2, 4}},
        // Kinds that the page does not act on leave only their text.
        {"note\n", FWUPD_REPORT_TEXT, 3, 1, 90000, "89999", "90000", 89999, 90000, {1, 2, 4}},
    };
    RunWizard([&] {
        ChooseFile({"RFC", "ACC", "BL", "KB"});
        ShowUpdatePage();
        std::string log;
        for (const ReportStep& step : steps) {
            SCOPED_TRACE(std::string("kind ") + std::to_string(step.kind) + " index " +
                         std::to_string(step.controllerIndex));
            Report(step.text, step.kind, step.controllerIndex, step.currentPackage,
                   step.totalPackages);
            if (step.text != nullptr) {
                log += step.text;
            }
            EXPECT_EQ(step.current, Text(IDC_PACKAGE_CURRENT));
            EXPECT_EQ(step.total, Text(IDC_PACKAGE_TOTAL));
            int lower = -1;
            int upper = -1;
            Page().progressBar.GetRange(lower, upper);
            EXPECT_EQ(0, lower);
            EXPECT_EQ(step.barEnd, upper);
            EXPECT_EQ(step.barPosition, Page().progressBar.GetPos());
            EXPECT_EQ(step.checkedRows, CheckedRows());
            EXPECT_EQ(log, LogText());
            // The page took each report: its members follow the fields, and the worker found
            // the event reset for the next one.
            EXPECT_EQ(std::stoul(step.current), Page().packageCurrent);
            EXPECT_EQ(std::stoul(step.total), Page().packageTotal);
            EXPECT_FALSE(engine->reportEvent.Wait(0));
        }
        // A reset and a start put the engine's package number back, for the next phase.
        Report(nullptr, FWUPD_REPORT_RESET, 4, 55, 60);
        EXPECT_EQ(0, engine->currentPackage);
        Report(nullptr, FWUPD_REPORT_START, 4, 9, 60);
        EXPECT_EQ(0, engine->currentPackage);
        ClickCancel();
    });
}

}  // namespace
