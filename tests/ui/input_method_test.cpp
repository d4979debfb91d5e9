// Keys typed into a text field whose input method runs in a process of its own and answers
// later: XIM, served by IBus (scripts/with-input-method starts it on a display of its own). The
// server sends back each key it does not take, and the text it makes as a key with no key value;
// each key reaches it once, so that after a dead key Escape, Enter, Tab and a letter do what they
// do in a desktop field under the same server, and no stream of keys follows them.
// GoogleTest before Xlib, whose macro None would break GoogleTest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "tests/ui/desktop_input.h"
#include "tests/ui/gui_fixture.h"

namespace {

template <class Function>
Function Loaded(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// The start of a key event, as the toolkit lays it out.
struct KeyEventStart {
    int type;
    void* window;
    signed char sendEvent;
    unsigned time;
    unsigned state;
    unsigned keyValue;
};

// Key values, as the toolkit names them.
constexpr unsigned kNoKey = 0;       // an input method's own key: XIM's text, or a key it emptied
constexpr unsigned kShift = 0xffe1;  // GDK_KEY_Shift_L
constexpr unsigned kDeadAcute = 0xfe51;  // GDK_KEY_dead_acute

// Counts the key events that reach the program while it lives, by key value, as the toolkit
// takes them from the display: before anything else sees them.
class KeyEventCount {
public:
    KeyEventCount() {
        static const auto install =
            Loaded<unsigned (*)(int (*)(void*, void*, void*), void*)>("gtk_key_snooper_install");
        if (install != nullptr) {
            id_ = install(&Seen, &counts_);
        }
    }
    ~KeyEventCount() {
        static const auto remove = Loaded<void (*)(unsigned)>("gtk_key_snooper_remove");
        if (id_ != 0 && remove != nullptr) {
            remove(id_);
        }
    }
    KeyEventCount(const KeyEventCount&) = delete;
    KeyEventCount& operator=(const KeyEventCount&) = delete;

    bool Watching() const { return id_ != 0; }
    int Presses(unsigned keyValue) const { return Count(counts_.presses, keyValue); }
    int Releases(unsigned keyValue) const { return Count(counts_.releases, keyValue); }

private:
    struct Counts {
        std::map<unsigned, int> presses;
        std::map<unsigned, int> releases;
    };

    static int Count(const std::map<unsigned, int>& counts, unsigned keyValue) {
        const auto found = counts.find(keyValue);
        return found != counts.end() ? found->second : 0;
    }
    static int Seen(void* /*widget*/, void* event, void* counts) {
        constexpr int kKeyPress = 8;  // GDK_KEY_PRESS
        const auto& key = *static_cast<const KeyEventStart*>(event);
        auto& counted = *static_cast<Counts*>(counts);
        ++(key.type == kKeyPress ? counted.presses : counted.releases)[key.keyValue];
        return 0;  // the key goes on as always
    }

    Counts counts_;
    unsigned id_ = 0;
};

// The XIM server that XMODIFIERS names ("@im=ibus"), or nothing.
std::string XimServer() {
    const char* modifiers = std::getenv("XMODIFIERS");
    const std::string prefix = "@im=";
    const std::string given = modifiers != nullptr ? modifiers : "";
    return given.rfind(prefix, 0) == 0 ? given.substr(prefix.size()) : std::string();
}

// Whether the XIM server has come up on the program's display: it owns a selection by its name.
bool XimServerRuns(const std::string& server) {
    static const auto displayOf = Loaded<Display* (*)()>("gdk_x11_get_default_xdisplay");
    Display* display = displayOf != nullptr ? displayOf() : nullptr;
    return display != nullptr &&
           XGetSelectionOwner(display,
                              XInternAtom(display, ("@server=" + server).c_str(), False)) != None;
}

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
        static const auto setProperty =
            Loaded<void (*)(void*, const char*, const char*, void*)>("g_object_set");
        setProperty(field->GetConnectWidget(), "im-module", "xim", nullptr);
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
        server_ = XimServer();
        if (server_.empty()) {
            GTEST_SKIP()
                << "no XIM server named in XMODIFIERS: run under scripts/with-input-method";
        }
        ASSERT_TRUE(ui::testing::PumpUntil([this] { return XimServerRuns(server_); },
                                           std::chrono::seconds(60)))
            << "the XIM server " << server_ << " did not come up";
        ASSERT_TRUE(keys.Watching());
        // The server shows what it composes in a window of its own, rather than in the field
        // through calls back into the program: those come on the server's own time, and one
        // that comes while the field asks the server something (as it does when it loses the
        // focus or goes) leaves the field waiting for the server for ever, in a desktop field
        // too.
        static const auto settings = Loaded<void* (*)()>("gtk_settings_get_default");
        static const auto setProperty =
            Loaded<void (*)(void*, const char*, int, void*)>("g_object_set");
        constexpr int kPreeditNothing = 0;  // GTK_IM_PREEDIT_NOTHING
        setProperty(settings(), "gtk-im-preedit-style", kPreeditNothing, nullptr);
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

    KeyEventCount keys;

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
