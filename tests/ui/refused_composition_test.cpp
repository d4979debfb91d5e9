// A character that an input method composes (a dead key, then a key that ends the composition)
// and that a field's rule refuses: the digits-only field, the field that is full, a part of the
// address control. The field keeps its text, its insertion point and its selection and shows no
// composition left over, the program hears of no change, also where the character was typed over
// the selection, and it goes on answering. Under the desktop's input method that
// scripts/with-input-method starts: through its module for the toolkit (IBus's, or Fcitx 5's
// with --fcitx), which hands the character over after the key, and through IBus's XIM server,
// with the composition shown in the field as desktops have it. A field that put back its
// selection there asked the server to start afresh while the server was still handing the
// character over, and the two waited for each other for good.
#include <wx/textctrl.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "tests/ui/desktop_input.h"
#include "tests/ui/gui_fixture.h"
#include "tests/ui/input_method_desktop.h"

namespace {

using desktop::kDeadAcute;
using desktop::kNoKey;
using desktop::kShift;

// How the fields reach the desktop's input method.
enum class Way { kModule, kXim };

struct Selection {
    long from = 0;
    long to = 0;
    bool operator==(const Selection&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Selection& selection) {
    return out << "(" << selection.from << ", " << selection.to << ")";
}

class RefusedCompositionTest : public ExampleDialogTest, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override {
        inputMethod_ = desktop::InputMethodName();
        if (inputMethod_.empty()) {
            GTEST_SKIP() << "no input method named in XMODIFIERS: run under "
                            "scripts/with-input-method";
        }
        ASSERT_TRUE(ui::testing::PumpUntil([this] { return desktop::XimServerRuns(inputMethod_); },
                                           std::chrono::seconds(60)))
            << "the XIM server " << inputMethod_ << " did not come up";
        ASSERT_TRUE(keys_.Watching());
        ASSERT_TRUE(handed_.Watching());
        desktop::ComposeInField(true);
        ExampleDialogTest::SetUp();
    }

    // The digits-only field, the field whose 8 characters are its limit, the address's first part.
    enum class Rule { kDigits, kLimit, kAddressPart };
    wxTextCtrl& FieldWith(Rule rule) {
        switch (rule) {
            case Rule::kDigits:
                return TextOf(*dialog->GetDlgItem(example::kNumberEdit));
            case Rule::kLimit:
                return TextOf(*dialog->GetDlgItem(example::kNameEdit));
            case Rule::kAddressPart:
                break;
        }
        CWnd& address = *dialog->GetDlgItem(example::kIpAddress);
        for (wxWindow* child : address.GetWxWindow()->GetChildren()) {
            if (auto* part = dynamic_cast<wxTextCtrl*>(child)) {
                return *part;
            }
        }
        ADD_FAILURE() << "the address control has no parts";
        return FieldWith(Rule::kDigits);
    }

    // Gives the field the keyboard, with its input method reached the way of the test.
    void Prepare(wxTextCtrl& field, const std::string& text, Selection selected) {
        desktop::UseInputMethod(field, GetParam() == Way::kXim ? "xim" : inputMethod_);
        field.ChangeValue(wxString::FromUTF8(text));
        field.SetFocus();
        field.SetSelection(selected.from, selected.to);
        ui::testing::PumpFor(std::chrono::milliseconds(0));
        dialog->events.clear();
    }

    // Types the key and waits until the input method has answered it, and every key before it:
    // it answers keys in order, and sends back a Shift typed after them (XIM as a key of its own,
    // the modules marked as untaken). What it shows or hands over in answer to a key may come
    // later.
    bool TypeAndWaitForTheAnswer(const desktop::Key& key) {
        const int shiftsBack = ShiftsBack();
        if (!desktop::TypeKeyHere(*dialog, key) || !desktop::TypeKeyHere(*dialog, {"Shift_L"})) {
            return false;
        }
        ++shiftsTyped_;
        return ui::testing::PumpUntil([&] { return ShiftsBack() > shiftsBack; });
    }

    const std::string& InputMethod() const { return inputMethod_; }

    static bool Composing(wxTextCtrl& field) {
        return desktop::TextShown(field) != field.GetValue().utf8_string();
    }

    static Selection SelectionOf(const wxTextCtrl& field) {
        Selection selection;
        field.GetSelection(&selection.from, &selection.to);
        return selection;
    }

    // Types a dead key until the input method composes with it. XIM answers at once; a module
    // takes a field's keys once it has reached its input method and set the field up there, and
    // until then sends them back untaken, or drops them (IBus's, as it starts). Each time the key
    // came back, or for one dropped a while passed, it is typed again.
    void BeginComposing(wxTextCtrl& field) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!Composing(field) && std::chrono::steady_clock::now() < giveUp) {
            const int sentBack = keys_.SentBack(kDeadAcute);
            ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"dead_acute"}));
            ui::testing::PumpUntil(
                [&] { return Composing(field) || keys_.SentBack(kDeadAcute) > sentBack; });
        }
        ASSERT_TRUE(Composing(field)) << "the input method " << inputMethod_ << " takes no keys";
    }

    desktop::KeyEventCount keys_;
    desktop::HandedTextCount handed_;

private:
    static wxTextCtrl& TextOf(CWnd& control) {
        return *static_cast<wxTextCtrl*>(control.GetWxWindow());
    }

    int ShiftsBack() const {
        return GetParam() == Way::kXim ? keys_.Presses(kShift) - shiftsTyped_
                                       : keys_.SentBack(kShift);
    }

    std::string inputMethod_;
    int shiftsTyped_ = 0;
};

TEST_P(RefusedCompositionTest, TheFieldStaysAsItWasAndTheProgramHearsNothing) {
    struct Case {
        const char* name;
        Rule rule;
        const char* text;
        Selection selected;
        const char* completing;
    };
    const Case cases[] = {
        {"digits field", Rule::kDigits, "12", {2, 2}, "e"},
        {"digits field, over its selection", Rule::kDigits, "10471", {0, 5}, "e"},
        {"digits field, the accent put in at Tab", Rule::kDigits, "12", {2, 2}, "Tab"},
        {"full field", Rule::kLimit, "ABCDEFGH", {8, 8}, "e"},
        {"address part", Rule::kAddressPart, "12", {2, 2}, "e"},
        {"address part, over its selection", Rule::kAddressPart, "192", {0, 3}, "e"},
    };
    for (const Case& typed : cases) {
        // IBus's XIM server hands the accent over at Tab and keeps the Tab; the modules pass the
        // Tab on to the dialog after the accent.
        if (std::string(typed.completing) == "Tab" && GetParam() == Way::kModule) {
            continue;
        }
        // Through XIM, one field: GTK's XIM module asks the server things that it must answer at
        // once (where the field is, as a dialog lays its fields out anew), and a server in the
        // midst of showing a composition in the field answers late and waits for the program
        // itself: the module then waits for it for good, in a desktop field too. The digits
        // field keeps the keyboard from its first case to the end.
        if (GetParam() == Way::kXim && typed.rule != Rule::kDigits) {
            continue;
        }
        SCOPED_TRACE(std::string(typed.name) + ": dead acute and " + typed.completing);
        wxTextCtrl& field = FieldWith(typed.rule);
        Prepare(field, typed.text, typed.selected);
        const desktop::HangGuard guard(std::string(typed.name) + ": dead acute and " +
                                       typed.completing);
        BeginComposing(field);
        const int handed = handed_.Count();

        ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {typed.completing}));
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return handed_.Count() > handed; }));
        const int keysWithoutValue = keys_.Presses(kNoKey);
        // The composition shown in the field may end only once the input method has heard of a
        // later key: seen through XIM on a busy machine, with text the field takes as well. A
        // round trip through the input method, then the composition is over.
        ASSERT_TRUE(TypeAndWaitForTheAnswer({"Shift_L"}));
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return !Composing(field); }))
            << "the field still shows '" << desktop::TextShown(field) << "'";
        EXPECT_EQ(typed.text, field.GetValue().utf8_string());
        EXPECT_EQ(typed.text, desktop::TextShown(field));
        EXPECT_EQ(typed.selected, SelectionOf(field));
        EXPECT_EQ(&field, wxWindow::FindFocus());
        EXPECT_EQ(std::vector<std::string>{}, dialog->events);
        // Nothing more comes: round trips through the input method bring back the Shifts sent
        // through it, and no key that carries text.
        ASSERT_TRUE(TypeAndWaitForTheAnswer({"Shift_L"}));
        EXPECT_EQ(keysWithoutValue, keys_.Presses(kNoKey));
        EXPECT_EQ(std::vector<std::string>{}, dialog->events);
    }
}

INSTANTIATE_TEST_SUITE_P(, RefusedCompositionTest, ::testing::Values(Way::kModule, Way::kXim),
                         [](const ::testing::TestParamInfo<Way>& way) {
                             return way.param == Way::kXim ? "Xim" : "Module";
                         });

}  // namespace
