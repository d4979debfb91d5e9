// Fixture of the GUI tests: the example dialog, made modeless and shown for each test and
// destroyed after it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/test_actions.h"
#include "platform/ui/test_hooks.h"
#include "tests/ui/example_dialog.h"

// Where a control stands in its dialog's client area, in pixels.
inline CRect RectInDialog(CWnd& dialog, CWnd& control) {
    CRect rect;
    control.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

class ExampleDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        example::RegisterTemplates();
        dialog = std::make_unique<example::ExampleDialog>();
        ASSERT_TRUE(dialog->Create(example::kExampleTemplate));
        dialog->ShowWindow(SW_SHOW);
        dialog->events.clear();
    }
    void TearDown() override {
        dialog.reset();
        ui::testing::PumpFor(std::chrono::milliseconds(5));
    }

    template <class Control>
    Control& Item(int id) {
        CWnd* control = dialog->GetDlgItem(id);
        EXPECT_NE(nullptr, control) << "control " << id;
        return *static_cast<Control*>(control);
    }

    std::unique_ptr<example::ExampleDialog> dialog;
};
