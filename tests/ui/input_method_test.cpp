// Keys typed into a text field whose input method runs in a process of its own and answers
// later: XIM, served by IBus (scripts/with-input-method starts it on a display of its own). The
// server sends back each key it does not take, and the text it makes as a key with no key value;
// each key reaches it once, so that after a dead key Escape, Enter, Tab and a letter do what they
// do in a desktop field under the same server, and no stream of keys follows them.
#include <wx/textctrl.h>
#include <wx/window.h>

#include <memory>
#include <string>

#include "tests/ui/desktop_input.h"
#include "tests/ui/gui_fixture.h"
#include "tests/ui/input_method_desktop.h"

namespace {

using desktop::kDeadAcute;
using desktop::kNoKey;
using desktop::kShift;

// The example dialog with its page, whose field takes any text and composes through XIM; shown
// afresh for each case, so that none begins with what another left in the field or the server.
class XimField {
public:
    XimField() {
        example::RegisterTemplates();
        dialog.Create(example::kExampleTemplate);
        dialog.ShowWindow(SW_SHOW);
        CWnd& area = *dialog.GetDlgItem(example::kPageArea);
        page = std::make_unique<example::ExamplePage>(&area);
        page->Create(example::kPageTemplate, &area);
        page->ShowWindow(SW_SHOW);
        field = static_cast<wxTextCtrl*>(page->GetDlgItem(example::kPageEdit)->GetWxWindow());
        desktop::UseInputMethod(*field, "xim");
        field->SetFocus();
        ui::testing::PumpFor(std::chrono::milliseconds(0));
    }
    ~XimField() {
        page.reset();
        dialog.DestroyWindow();
        ui::testing::PumpFor(std::chrono::milliseconds(5));
    }
    XimField(const XimField&) = delete;
    XimField& operator=(const XimField&) = delete;

    example::ExampleDialog dialog;
    std::unique_ptr<example::ExamplePage> page;
    wxTextCtrl* field = nullptr;
};

class XimTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = desktop::InputMethodName();
        if (server_.empty()) {
            GTEST_SKIP()
                << "no XIM server named in XMODIFIERS: run under scripts/with-input-method";
        }
        ASSERT_TRUE(ui::testing::PumpUntil([this] { return desktop::XimServerRuns(server_); },
                                           std::chrono::seconds(60)))
            << "the XIM server " << server_ << " did not come up";
        ASSERT_TRUE(keys.Watching());
        // The server shows what it composes in a window of its own, rather than in the field
        // through calls back into the program: those come on the server's own time, and one
        // that comes while the field asks the server something (as it does when it loses the
        // focus or goes) leaves the field waiting for the server for ever, in a desktop field
        // too.
        desktop::ComposeInField(false);
    }

    // Types the key and waits until the XIM server has answered it, and every key before it: it
    // answers in order, and sends back a Shift typed after them, so that each Shift typed so far
    // has then reached the program twice, pressed and let go.
    bool TypeAndWaitForTheAnswer(XimField& at, const desktop::Key& key) {
        shiftsTyped_ += key.name == "Shift_L" ? 1 : 0;
        if (!desktop::TypeKeyHere(at.dialog, key) ||
            !desktop::TypeKeyHere(at.dialog, {"Shift_L"})) {
            return false;
        }
        ++shiftsTyped_;
        return ui::testing::PumpUntil([this] {
            return keys.Presses(kShift) >= 2 * shiftsTyped_ &&
                   keys.Releases(kShift) >= 2 * shiftsTyped_;
        });
    }

    desktop::KeyEventCount keys;

private:
    std::string server_;
    int shiftsTyped_ = 0;
};

// "12", a dead acute, and a key: the text that a desktop field under the same server holds after
// it, and whether a key with no key value carried the server's text (the server ends the
// composition on the key, and puts in the accent, or the accented letter; Escape drops it). The
// key is the server's: the focus stays, and neither the dialog nor its page hears of it. Then,
// with nothing composing, the program hears of no further key: a round trip through the server
// brings back the Shift sent through it, and nothing else.
TEST_F(XimTest, AfterADeadKeyEachKeyReachesTheServerOnceAndEndsOnlyTheComposition) {
    const struct {
        desktop::Key key;
        const char* text;
        bool textCame;
    } kCases[] = {
        {{"Tab"}, "12´", true},
        {{"Return"}, "12´", true},
        {{"e"}, "12é", true},
        {{"Escape"}, "12", false},
    };
    for (const auto& typed : kCases) {
        SCOPED_TRACE(typed.key.name);
        XimField at;
        const int deadKeys = keys.Presses(kDeadAcute);
        ASSERT_TRUE(TypeAndWaitForTheAnswer(at, {"1"}));
        ASSERT_TRUE(TypeAndWaitForTheAnswer(at, {"2"}));
        ASSERT_TRUE(TypeAndWaitForTheAnswer(at, {"dead_acute"}));
        ASSERT_EQ(1, keys.Presses(kDeadAcute) - deadKeys) << "the server sent the dead key back";
        ASSERT_EQ("12", at.field->GetValue().utf8_string());  // the accent waits
        at.dialog.events.clear();
        const int before = keys.Presses(kNoKey);

        ASSERT_TRUE(TypeAndWaitForTheAnswer(at, typed.key));
        EXPECT_TRUE(ui::testing::PumpUntil([&] {
            return at.field->GetValue().utf8_string() == typed.text;
        })) << at.field->GetValue().utf8_string();
        // The text comes as a key with no key value, which XIM's own bookkeeping (one mark for
        // whatever it sent back last) may send to the server and back once more.
        const int keysWithoutValue = keys.Presses(kNoKey) - before;
        if (typed.textCame) {
            EXPECT_TRUE(keysWithoutValue == 1 || keysWithoutValue == 2) << keysWithoutValue;
        } else {
            EXPECT_EQ(0, keysWithoutValue);
        }
        EXPECT_EQ(at.field, wxWindow::FindFocus());
        EXPECT_TRUE(at.dialog.events.empty());
        EXPECT_TRUE(at.page->events.empty());

        const int settled = keys.Presses(kNoKey);
        ASSERT_TRUE(TypeAndWaitForTheAnswer(at, {"Shift_L"}));
        EXPECT_EQ(settled, keys.Presses(kNoKey));
    }
}

// Keys that the server sends back untouched (an arrow, Home, Backspace) reach it once too, and
// then act in the field as always.
TEST_F(XimTest, AKeyTheServerSendsBackActsOnceInTheField) {
    XimField at;
    at.field->ChangeValue("abc");
    at.field->SetInsertionPointEnd();
    ASSERT_TRUE(TypeAndWaitForTheAnswer(at, {"Left"}));
    EXPECT_EQ(2, at.field->GetInsertionPoint());
    ASSERT_TRUE(TypeAndWaitForTheAnswer(at, {"BackSpace"}));
    EXPECT_EQ("ac", at.field->GetValue().utf8_string());
    ASSERT_TRUE(TypeAndWaitForTheAnswer(at, {"Home"}));
    EXPECT_EQ(0, at.field->GetInsertionPoint());
    EXPECT_EQ(0, keys.Presses(kNoKey));
}

}  // namespace
