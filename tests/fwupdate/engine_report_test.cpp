// Reports in each start mode: the callback kinds with a recording callback, the hand-over to
// a scripted Update page, nothing in direct mode or after a cancellation, and the error
// texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "tests/fwupdate/test_engine.h"
#include "tests/platform/temp_folder.h"
#include "xml/fw_update_error_codes.h"

namespace {

using fixture::CallbackCall;
using fixture::ShownReport;

class CallbackMode : public testing::Test {
protected:
    CallbackMode() {
        // The recorder fills calls_; packages 7 of 12 show up in the progress and start callbacks.
        fixture::RecordCallbacks(engine_, &calls_);
        engine_.currentPackage = 7;
        engine_.totalPackages = 12;
    }

    fixture::TestEngine engine_;
    std::vector<CallbackCall> calls_;
};

TEST_F(CallbackMode, EachReportKindBecomesItsCallback) {
    // This last error is what the FAILED kind reports, both as the code and in its "Error -411
    // ..." text.
    engine_.SetLastError(-411);
    const struct {
        const char* text;
        bool addNewline;
        int kind;
        std::vector<CallbackCall> expected;
    } cases[] = {
        {"abc", true, FWUPD_REPORT_PROGRESS, {{0, FWUPD_CB_TEXT, 0, 0, true, "abc\n"}}},
        {"abc", false, FWUPD_REPORT_START, {{0, FWUPD_CB_TEXT, 0, 0, true, "abc"}}},
        {nullptr, false, FWUPD_REPORT_PROGRESS, {{0, FWUPD_CB_PROGRESS, 7, 12, false, ""}}},
        {nullptr, false, FWUPD_REPORT_RESET, {}},
        {nullptr, false, FWUPD_REPORT_START, {{0, FWUPD_CB_START, 0, 12, false, ""}}},
        {nullptr, false, FWUPD_REPORT_DONE, {{0, FWUPD_CB_DONE, 0, 0, false, ""}}},
        {nullptr,
         false,
         FWUPD_REPORT_FAILED,
         {{-411, FWUPD_CB_FAILED, 0, 0, true,
           "Error -411 in Firmware Update Service: Error while upload of firmware file"}}},
        {nullptr, false, FWUPD_REPORT_TEXT, {}},
    };
    for (const auto& test : cases) {
        // The calls are cleared each time, so every case sees only its own callbacks.
        calls_.clear();
        engine_.ReportProgress(test.text, test.addNewline, test.kind);
        EXPECT_EQ(calls_, test.expected) << "kind " << test.kind;
    }
}

TEST_F(CallbackMode, TheCallersTextIsCopiedNotExtended) {
    // Exactly the room for three letters: nothing may be written behind them.
    char text[4] = "abc";
    // The "\n" is added to a copy: the four-byte array has no room for it.
    engine_.ReportProgress(text, true, FWUPD_REPORT_PROGRESS);
    EXPECT_STREQ(text, "abc");
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].text, "abc\n");
}

TEST_F(CallbackMode, ErrorsKeepTheirTextAndPassTheCode) {
    char text[] = "Port cannot be opened";
    // The text is kept in lastErrorText and goes out as a text callback with a line end, carrying
    // -1005 as its code.
    engine_.ReportError(text, -1005);
    EXPECT_EQ(engine_.lastErrorText, "Port cannot be opened");
    EXPECT_STREQ(text, "Port cannot be opened");
    EXPECT_EQ(
        calls_,
        (std::vector<CallbackCall>{{-1005, FWUPD_CB_TEXT, 0, 0, true, "Port cannot be opened\n"}}));
}

TEST_F(CallbackMode, AFailedRunEndsWithItsTextAndNothingMore) {
    // A failure gives one text callback whose code field is 0 while the text names -417; a result
    // of 0 gives nothing at all.
    engine_.ReportFinished(-417);
    EXPECT_EQ(calls_,
              (std::vector<CallbackCall>{
                  {0, FWUPD_CB_TEXT, 0, 0, true,
                   "Error -417 in Firmware Update Service: User canceled update process\n"}}));
    calls_.clear();
    engine_.ReportFinished(0);
    EXPECT_TRUE(calls_.empty());
}

class WizardMode : public testing::Test {
protected:
    WizardMode() {
        engine_.startMode = FWUPD_MODE_WIZARD;
        // The page record is shared, so the test can still read it after the engine has taken the
        // interface. page_ is built before the constructor body runs.
        engine_.mainDialog = std::make_unique<fixture::ScriptedUserInterface>(page_);
    }

    fixture::TestEngine engine_;
    std::shared_ptr<fixture::UserInterfaceRecord> page_ =
        std::make_shared<fixture::UserInterfaceRecord>();
};

TEST_F(WizardMode, ReportsReachThePageWithTheirKind) {
    char text[] = "1. Step: Start Flash Loader...";
    engine_.ReportProgress(text, false, FWUPD_REPORT_PROGRESS);
    engine_.ReportProgress("OK", true, FWUPD_REPORT_TEXT);
    engine_.ReportProgress(nullptr, false, FWUPD_REPORT_START);
    engine_.ReportProgress(nullptr, false, FWUPD_REPORT_RESET);
    // The end of a run reaches the page through ReportFinished only.
    engine_.ReportProgress(nullptr, false, FWUPD_REPORT_DONE);
    engine_.ReportProgress("ignored", true, FWUPD_REPORT_FAILED);
    // Kinds with a text arrive with true and the text; null-text kinds arrive with false and "". A
    // line end is added only where it was asked for, and DONE and FAILED are left out.
    EXPECT_EQ(page_->reports, (std::vector<ShownReport>{
                                  {true, "1. Step: Start Flash Loader...", FWUPD_REPORT_PROGRESS},
                                  {true, "OK\n", FWUPD_REPORT_TEXT},
                                  {false, "", FWUPD_REPORT_START},
                                  {false, "", FWUPD_REPORT_RESET}}));
    EXPECT_STREQ(text, "1. Step: Start Flash Loader...");
}

TEST_F(WizardMode, ACancelledRunReportsNothingMore) {
    // With the cancel set, neither the report nor the end of the run reaches the page, and the
    // caller's text stays unchanged.
    engine_.cancelRequested = true;
    char text[] = "abc";
    engine_.ReportProgress(text, true, FWUPD_REPORT_PROGRESS);
    engine_.ReportFinished(-411);
    EXPECT_TRUE(page_->reports.empty());
    EXPECT_TRUE(page_->finishedResults.empty());
    EXPECT_STREQ(text, "abc");
}

TEST_F(WizardMode, ErrorsAreOnlyKept) {
    // In the wizard, an error is only stored: the page gets nothing.
    engine_.ReportError("Reader does not answer", -120);
    EXPECT_EQ(engine_.lastErrorText, "Reader does not answer");
    EXPECT_TRUE(page_->reports.empty());
}

// The end of a run in the wizard: a failure's text is the last line of the update log and of
// the page's log view, before the end is posted; nothing reaches the log after the end.
TEST(WizardModeEnd, AFailureEndsWithItsVerdictAndTheLogTakesNoLaterLine) {
    const struct {
        const char* name;
        int result;
        bool failedFlag;
        const char* verdict;  // null: none
    } cases[] = {
        {"upload failed", FwUpdErrUpload, false,
         "Error -411 in Firmware Update Service: Error while upload of firmware file"},
        {"a reader status that failed the run", 0x84, true, "Reader status 0x84: "},
        {"the activation note of a complete run", 0x17, false, nullptr},
        {"no error", 0, false, nullptr},
    };
    for (const auto& run : cases) {
        // SCOPED_TRACE adds the case name to every failure inside this loop pass. Each case builds
        // its own engine, page and log.
        SCOPED_TRACE(run.name);
        fixture::TestEngine engine;
        engine.startMode = FWUPD_MODE_WIZARD;
        const auto page = std::make_shared<fixture::UserInterfaceRecord>();
        engine.mainDialog = std::make_unique<fixture::ScriptedUserInterface>(page);
        const TempFolder folder;
        engine.updateLogPath = folder.File("update.txt");
        engine.AppendUpdateLog("a line of the run", true);
        // The failed flag decides whether a positive result such as 0x84 counts as a failure with
        // a verdict.
        engine.runFailed = run.failedFlag;

        engine.ReportFinished(run.result);
        // What a compatibility check of the next file would add.
        engine.AppendUpdateLog("a refusal after the run", true);

        EXPECT_EQ(page->finishedResults, std::vector<int>{run.result});
        const std::string log = platform::ReadFileContents(engine.updateLogPath);
        if (run.verdict == nullptr) {
            EXPECT_TRUE(page->reports.empty());
            EXPECT_EQ(log, "a line of the run\r\n");
            continue;
        }
        ASSERT_EQ(page->reports.size(), 1u);
        const ShownReport& shown = page->reports[0];
        EXPECT_EQ(shown.kind, FWUPD_REPORT_TEXT);
        // The verdict is checked only as a prefix, because the reader status text follows it.
        EXPECT_EQ(shown.text.rfind(run.verdict, 0), 0u) << shown.text;
        ASSERT_TRUE(shown.text.ends_with("\n"));
        const std::string line = shown.text.substr(0, shown.text.size() - 1);
        // The page gets the line with "\n", the log gets it with CRLF, and the line added after
        // ReportFinished is missing from the log.
        EXPECT_EQ(log, "a line of the run\r\n" + line + "\r\n");
    }
}

TEST(DirectMode, ReportsGoNowhereButFailuresAreLogged) {
    fixture::TestEngine engine;
    engine.startMode = FWUPD_MODE_DIRECT;
    std::vector<CallbackCall> calls;
    // A callback is set, yet in direct mode not a single call may reach it.
    engine.progressCallback = fixture::RecordCallback;
    engine.callbackArgument = &calls;
    const TempFolder folder;
    engine.updateLogPath = folder.File("update.txt");

    char text[] = "abc";
    engine.ReportProgress(text, true, FWUPD_REPORT_PROGRESS);
    engine.ReportProgress(nullptr, false, FWUPD_REPORT_FAILED);
    engine.ReportError(text, -1);
    engine.ReportFinished(-400);
    EXPECT_TRUE(calls.empty());
    EXPECT_STREQ(text, "abc");
    // Only ReportFinished writes to the log; the FAILED report and ReportError leave no line
    // there.
    EXPECT_EQ(platform::ReadFileContents(engine.updateLogPath),
              "Error -400 in Firmware Update Service: Checksum error\r\n");
}

TEST(ErrorText, ComesFromTheServiceOrTheReaderObject) {
    fixture::TestEngine engine;
    QSDM_VRXReaderModule& reader = engine.Reader();
    const struct {
        int code;
        int result;
        std::string text;
    } cases[] = {
        {0, 0, "OK"},
        {-400, 0, "Error -400 in Firmware Update Service: Checksum error"},
        {-428, 0,
         "Error -428 in Firmware Update Service: Selected update file requires a newer Update "
         "Tool version"},
        {-430, -116,
         "Error -430 in Firmware Update Service: Unknown error code (-430 | 0xFFFFFE52)"},
        {-449, -116,
         "Error -449 in Firmware Update Service: Unknown error code (-449 | 0xFFFFFE3F)"},
        {-399, 0, reader.ErrorTextOf(-399)},
        {-450, 0, reader.ErrorTextOf(-450)},
        {-1001, 0, reader.ErrorTextOf(-1001)},
        // A run that a reader status ended is told by the status.
        {0x84, 0, std::string("Reader status 0x84: ") + reader.StatusTextOf(0x84)},
        {0x17, 0, std::string("Reader status 0x17: ") + reader.StatusTextOf(0x17)},
    };
    for (const auto& test : cases) {
        std::string text;
        EXPECT_EQ(engine.GetErrorText(text, test.code), test.result) << test.code;
        EXPECT_EQ(text, test.text);
    }
    // The reader's texts for these codes must differ; otherwise the cases could not tell which
    // code was passed on.
    EXPECT_NE(reader.ErrorTextOf(-1001), std::string(reader.ErrorTextOf(-450)));
}

}  // namespace
