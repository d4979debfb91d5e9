// Fixture of the frame tests: the wizard frame over an engine and the reader object, run
// modally as the engine runs it, with a test body that acts in place of the user inside the
// modal loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "platform/ui/framework.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_thread.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "tests/platform/temp_folder.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/pages/detect_page.h"
#include "wizard/pages/select_file_page.h"
#include "wizard/pages/summary_page.h"
#include "wizard/pages/update_page.h"
#include "wizard/pages/welcome_page.h"
#include "wizard/resources/frame_template.h"
#include "wizard/resources/wizard_resources.h"
#include "wizard/settings/shared_settings.h"

class WizardFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterWizardResources();
        g_ConnectionSettings = ConnectionSettings{};
        engine = std::make_unique<QSDM_FwUpdModule>(&reader);
        engine->logDirectory = logFolder.Path();
        // The Detect page reads the master database 200 ms after it became current; a test
        // that stays there meanwhile finds it, and no message box waits for an answer.
        engine->settings.databaseFolder = VORN_SHIPPED_DATABASE_FOLDER;
        frame =
            std::make_unique<QSDM_FwUpdMainDialog>(IDD_FWUPD_MAIN, engine.get(), &reader, false);
        frame->SetWorkingDirectory(logFolder.Path());
    }
    void TearDown() override {
        frame.reset();
        engine.reset();
        ui::testing::PumpFor(std::chrono::milliseconds(5));
    }

    // Runs the wizard modally; `body` acts inside the modal loop and ends the wizard. Should
    // it not (a failed assertion), the wizard is cancelled so that the test goes on. Dialogs
    // that the wizard runs modally meanwhile take the steps that `body` queues in Dialogs().
    INT_PTR RunWizard(const std::function<void()>& body) {
        dialogs = std::make_unique<ui::testing::ModalScript>();
        dialogs->Then([this, &body](CDialog&) {
            body();
            if (!closeRequested) {
                frame->EndDialog(IDCANCEL);
            }
        });
        const INT_PTR result = frame->DoModal();
        dialogs.reset();
        return result;
    }
    ui::testing::ModalScript& Dialogs() { return *dialogs; }

    CWnd& Control(int id) {
        CWnd* control = frame->GetDlgItem(id);
        EXPECT_NE(nullptr, control) << "control " << id;
        return *control;
    }
    void Click(int id) { ui::testing::Click(Control(id)); }
    void ClickCancel() {
        closeRequested = true;
        Click(IDC_CANCEL_FINISH);
    }
    void PressEscape() {
        closeRequested = true;
        ui::testing::PressKey(Control(IDC_NEXT), ui::testing::Key::Escape);
    }

    // The rows of the Detect page's reader list, each as its four cells joined by " | ".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        CListCtrl& list = frame->detectPage->readerList;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            rows.push_back(list.GetItemText(row, 0) + " | " + list.GetItemText(row, 1) + " | " +
                           list.GetItemText(row, 2) + " | " + list.GetItemText(row, 3));
        }
        return rows;
    }

    // Runs what the UI thread has queued so far (and what that queues in turn, in order).
    static void HandleWhatIsQueued() {
        bool reached = false;
        ui::Post([&reached] { reached = true; });
        ASSERT_TRUE(ui::testing::PumpUntil([&reached] { return reached; }));
    }

    // Message boxes are answered OK unless a test scripts its own (the pages tell the user
    // things, such as a firmware file that cannot be read, on their way).
    ui::testing::MessageBoxScript messageBoxes;
    TempFolder logFolder;
    QSDM_VRXReaderModule reader;
    std::unique_ptr<QSDM_FwUpdModule> engine;
    std::unique_ptr<QSDM_FwUpdMainDialog> frame;
    std::unique_ptr<ui::testing::ModalScript> dialogs;
    bool closeRequested = false;
};
