// Fixture of the Update page tests: the wizard frame over an engine on a reader object whose
// commands a test scripts (fixture::ScriptedReader: reader type, port handle, statuses),
// flash procedures that record their calls and do what a test tells them, the engine
// reporting to the frame as in wizard mode, a chosen firmware file made by the test
// generator, and short forms of making the Update page current, reporting from a worker and
// reading the page's controls.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "tests/fwupdate/recording_procedures.h"
#include "tests/fwupdate/test_engine.h"
#include "tests/wizard/wizard_fixture.h"
#include "tests/xml/firmware_file_generator.h"
#include "wizard/resources/summary_template.h"
#include "wizard/resources/update_template.h"

// Hands the engine's calls on to the frame that the fixture owns: the engine reports to its
// user interface only while it holds one.
class FrameOfTest final : public FwUpdUserInterface {
public:
    explicit FrameOfTest(QSDM_FwUpdMainDialog& frame) : frame_(frame) {}
    void SendProgressToPage(const char* text, int kind) override {
        frame_.SendProgressToPage(text, kind);
    }
    void PostUpdateFinished(int result) override { frame_.PostUpdateFinished(result); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        frame_.ShowMessage(text, caption);
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        return frame_.AskYesNo(text, caption);
    }
    std::unique_ptr<FwUpdPrompt> ShowPrompt(int templateId) override {
        return frame_.ShowPrompt(templateId);
    }
    void Beep(unsigned, unsigned) override {}

private:
    QSDM_FwUpdMainDialog& frame_;
};

class UpdatePageTest : public WizardFrameTest {
protected:
    // A reader type whose RF-controller part is flashed without decoding and whose closing
    // phase reads no update result: the recorded procedure alone makes the run.
    static constexpr std::uint32_t kReaderType = 102;
    static constexpr FlashProcedureId kProcedure = FlashProcedureId::kUpdateRfc_DoorWise;

    void SetUp() override {
        WizardFrameTest::SetUp();
        scripted.SetTypeCode(kReaderType);
        MakeFrame(false);
    }
    void TearDown() override {
        // A run that a failed test left going must not outlive the frame it reports to.
        engine->cancelRequested = true;
        if (engine->workerThread) {
            // Pumped, as the worker may be handing a report to the page.
            EXPECT_TRUE(
                ui::testing::PumpUntil([this] { return engine->workerThread->HasEnded(); }));
        }
        frame.reset();
        engine.reset();
        WizardFrameTest::TearDown();
    }

    // Makes the engine and the frame again over the scripted reader.
    void MakeFrame(bool repeatOption) {
        frame.reset();
        engine = std::make_unique<QSDM_FwUpdModule>(&scripted);
        engine->logDirectory = logFolder.Path();
        engine->flashProcedures = fixture::ProcedureRecorder::Table();
        engine->startMode = FWUPD_MODE_WIZARD;
        frame = std::make_unique<QSDM_FwUpdMainDialog>(IDD_FWUPD_MAIN, engine.get(), &scripted,
                                                       repeatOption);
        frame->SetWorkingDirectory(logFolder.Path());
        engine->mainDialog = std::make_unique<FrameOfTest>(*frame);
    }

    // A firmware file with one RF-controller part for the reader, chosen with the planned
    // updates of these labels.
    void ChooseFile(const std::vector<std::string>& labels) {
        fwtest::GenFile file;
        file.readerType = kReaderType;
        fwtest::GenController rfc;
        rfc.data = fwtest::PatternBytes(256, 7);
        file.controllers = {rfc};
        firmware.Write("chosen.vorn.fw.xml", fwtest::GenerateFirmwareFile(file));
        engine->firmwarePath = firmware.File("chosen.vorn.fw.xml");
        engine->plannedUpdateCount = static_cast<int>(labels.size());
        for (std::size_t slot = 0; slot < labels.size(); ++slot) {
            frame->SetControllerLabel(static_cast<int>(slot) + 1, labels[slot]);
        }
    }

    // Makes the Update page current as Next on the Summary page does.
    void ShowUpdatePage() {
        frame->currentPage->ShowWindow(SW_HIDE);
        frame->step = WizardStep::Summary;
        frame->currentPage = frame->summaryPage.get();
        frame->EnableNextButton(TRUE);
        Click(IDC_NEXT);
    }

    // One report of the update worker, with the engine's counters as the worker leaves them;
    // returns once the page has taken it.
    void Report(const char* text, int kind, int controllerIndex = 0, int currentPackage = 0,
                int totalPackages = 0) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            engine->controllerIndex = controllerIndex;
            engine->currentPackage = currentPackage;
            engine->totalPackages = totalPackages;
            frame->SendProgressToPage(text, kind);
            done = true;
        });
        EXPECT_TRUE(ui::testing::PumpUntil([&] { return done.load(); }));
        worker.join();
    }

    // Runs the UI until the end of the current run has been handled and the wizard can be
    // finished (a Repeat restart keeps "Finish" disabled).
    void WaitForTheEndOfTheRun() {
        EXPECT_TRUE(ui::testing::PumpUntil([this] {
            return Control(IDC_CANCEL_FINISH).GetWindowText() == "Finish" &&
                   FrameButtonEnabled(IDC_CANCEL_FINISH);
        }));
    }

    QSDM_FwUpdDlgProcessUpd& Page() { return *frame->updatePage; }
    CWnd& PageItem(int id) {
        CWnd* control = Page().GetDlgItem(id);
        EXPECT_NE(nullptr, control) << "control " << id;
        return *control;
    }
    void ClickOnPage(int id) { ui::testing::Click(PageItem(id)); }
    bool Shown(int id) { return PageItem(id).IsWindowVisible() != FALSE; }
    bool Enabled(int id) { return PageItem(id).IsWindowEnabled() != FALSE; }
    bool FrameButtonEnabled(int id) { return Control(id).IsWindowEnabled() != FALSE; }
    bool FrameButtonShown(int id) { return Control(id).IsWindowVisible() != FALSE; }
    std::string Text(int id) { return PageItem(id).GetWindowText(); }
    std::string LogText() { return Page().logView.GetWindowText(); }
    // Rows whose check box and label are both shown.
    int RowsShown() {
        int rows = 0;
        for (int row = 0; row < kControllerRows; ++row) {
            rows +=
                Shown(IDC_CONTROLLER_CHECK_FIRST + row) && Shown(IDC_CONTROLLER_LABEL_FIRST + row);
        }
        return rows;
    }
    std::vector<int> CheckedRows() {
        std::vector<int> rows;
        for (int row = 0; row < kControllerRows; ++row) {
            if (Page().controllerChecks[row].GetCheck() == BST_CHECKED) {
                rows.push_back(row + 1);
            }
        }
        return rows;
    }
    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const ui::testing::MessageBoxCall& call : messageBoxes.Calls()) {
            texts.push_back(call.text);
        }
        return texts;
    }

    fixture::ScriptedReader scripted;
    fixture::ProcedureRecorder procedures;
    TempFolder firmware;
};
