// Typing into fields on the keyboard, keys sent through the X server: a field that refuses a
// character or a paste keeps its text and its selection as they were; the address control takes
// an address typed field by field, as the desktop's address controls do.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/desktop_input.h"
#include "tests/ui/gui_fixture.h"

namespace {

struct Selection {
    int start = 0;
    int end = 0;
    bool operator==(const Selection&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Selection& selection) {
    return out << "(" << selection.start << ", " << selection.end << ")";
}

class TypingTest : public ExampleDialogTest {
protected:
    CEdit& Field(int id) { return Item<CEdit>(id); }
    static Selection SelectionOf(CEdit& field) {
        Selection selection;
        field.GetSel(selection.start, selection.end);
        return selection;
    }
};

const desktop::Key kSelectAll{"a", false, true, false};
const desktop::Key kPaste{"v", false, true, false};

// Each refused key meets the field with a selection or an insertion point that it must keep: a
// letter or "." in the digits-only field, any character in a field that is full.
TEST_F(TypingTest, ARefusedCharacterChangesNeitherTheTextNorTheSelection) {
    struct Case {
        int field;
        const char* text;
        Selection selection;
        desktop::Key key;
    };
    const Case cases[] = {
        {example::kNumberEdit, "10599", {0, 5}, {"a"}},
        {example::kNumberEdit, "10599", {0, 5}, {"a", false, false, true}},
        {example::kNumberEdit, "10599", {0, 5}, {"1", false, false, true}},
        {example::kNumberEdit, "10599", {0, 5}, {"KP_Decimal"}},
        {example::kNumberEdit, "10599", {1, 3}, {"x"}},
        {example::kNumberEdit, "10599", {2, 2}, {"period"}},
        {example::kNumberEdit, "10599", {5, 5}, {"space"}},
        {example::kNameEdit, "ABCDEFGH", {3, 3}, {"x"}},  // full: its limit is 8
        {example::kNameEdit, "ABCDEFGH", {8, 8}, {"1"}},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(std::string(refused.text) + " " + refused.key.name);
        CEdit& field = Field(refused.field);
        field.SetWindowText(refused.text);
        ASSERT_TRUE(desktop::TypeKey(field, {"End"}));  // the focus, and no selection yet
        field.SetSel(refused.selection.start, refused.selection.end);
        ASSERT_TRUE(desktop::TypeKeyHere(field, refused.key));
        EXPECT_EQ(refused.text, field.GetWindowText());
        EXPECT_EQ(refused.selection, SelectionOf(field));
    }
}

// Ctrl+A, then a number typed with two stray letters before it: the letters go nowhere, the old
// number stays selected, and the new one replaces it.
TEST_F(TypingTest, DigitsTypedOverASelectionAfterRefusedLettersReplaceIt) {
    CEdit& field = Field(example::kNumberEdit);
    field.SetWindowText("10599");
    ASSERT_TRUE(desktop::TypeKey(field, {"End"}));
    ASSERT_TRUE(desktop::TypeKeyHere(field, kSelectAll));
    EXPECT_EQ((Selection{0, 5}), SelectionOf(field));
    ASSERT_TRUE(desktop::TypeTextHere(field, "ab"));
    EXPECT_EQ("10599", field.GetWindowText());
    EXPECT_EQ((Selection{0, 5}), SelectionOf(field));
    ASSERT_TRUE(desktop::TypeTextHere(field, "10571"));
    EXPECT_EQ("10571", field.GetWindowText());
}

TEST_F(TypingTest, ARefusedPasteChangesNeitherTheTextNorTheSelection) {
    CEdit& field = Field(example::kNumberEdit);
    field.SetWindowText("10599");
    ASSERT_TRUE(desktop::TypeKey(field, {"End"}));
    {
        wxClipboardLocker lock;
        ASSERT_FALSE(!lock);
        wxTheClipboard->SetData(new wxTextDataObject("7a"));
    }
    field.SetSel(1, 3);
    ASSERT_TRUE(desktop::TypeKeyHere(field, kPaste));
    EXPECT_EQ("10599", field.GetWindowText());
    EXPECT_EQ((Selection{1, 3}), SelectionOf(field));
    // Digits are taken.
    {
        wxClipboardLocker lock;
        wxTheClipboard->SetData(new wxTextDataObject("77"));
    }
    ASSERT_TRUE(desktop::TypeKeyHere(field, kPaste));
    EXPECT_EQ("17799", field.GetWindowText());
}

}  // namespace

namespace {

// The address control at the keyboard. Each case comes in with Tab (from the control before it
// in the walk) onto an address that shows 192.168.0.0, as the Detect page's does, or a blank
// one, and types its keys: text character by character, and keys named in angle brackets.
class AddressTypingTest : public ExampleDialogTest {
protected:
    CIPAddressCtrl& Address() { return Item<CIPAddressCtrl>(example::kIpAddress); }

    void TabIntoAddress(bool blank = false) {
        Address().SetAddress(192, 168, 0, 0);
        if (blank) {
            Address().ClearAddress();
        }
        ASSERT_TRUE(desktop::TypeKey(Item<CWnd>(example::kCombo), {"Tab"}));
    }

    static bool Type(CWnd& window, const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            const bool typed = key.size() > 2 && key.front() == '<' && key.back() == '>'
                                   ? desktop::TypeKeyHere(window, {key.substr(1, key.size() - 2)})
                                   : desktop::TypeTextHere(window, key);
            if (!typed) {
                return false;
            }
        }
        return true;
    }

    // The address as the control answers it, with the number of fields filled.
    std::string Shown() {
        BYTE fields[4] = {};
        const int filled = Address().GetAddress(fields[0], fields[1], fields[2], fields[3]);
        return std::to_string(fields[0]) + "." + std::to_string(fields[1]) + "." +
               std::to_string(fields[2]) + "." + std::to_string(fields[3]) + " (" +
               std::to_string(filled) + " filled)";
    }

    // The field of the address that has the keyboard focus: 0 to 3, or -1 for none of them.
    int FocusedField() {
        int index = 0;
        for (wxWindow* child : Address().GetWxWindow()->GetChildren()) {
            if (dynamic_cast<wxTextCtrl*>(child) == nullptr) {
                continue;
            }
            if (child == wxWindow::FindFocus()) {
                return index;
            }
            ++index;
        }
        return -1;
    }

    ui::testing::MessageBoxScript boxes;
};

TEST_F(AddressTypingTest, TypedAddressesFillTheirFourFields) {
    struct Case {
        std::vector<std::string> keys;
        const char* shown;
        bool blank = false;
    };
    const Case cases[] = {
        {{"127.0.0.1"}, "127.0.0.1 (4 filled)"},
        {{"192168001002"}, "192.168.1.2 (4 filled)"},  // a full field goes on
        {{"10.20.30.40"}, "10.20.30.40 (4 filled)"},
        {{"10", "<KP_Decimal>", "20", "<KP_Decimal>", "30", "<KP_Decimal>", "40"},
         "10.20.30.40 (4 filled)"},
        {{"1a.b2.3x.4z"}, "1.2.3.4 (4 filled)"},               // what is no digit goes nowhere
        {{"1..2"}, "1.2.0.0 (2 filled)", true},                // "." in an empty field skips none
        {{"255.255.255.2555"}, "255.255.255.255 (4 filled)"},  // nothing beyond the last field
    };
    for (const Case& typed : cases) {
        SCOPED_TRACE(typed.shown);
        TabIntoAddress(typed.blank);
        EXPECT_EQ(0, FocusedField());
        ASSERT_TRUE(Type(Address(), typed.keys));
        EXPECT_EQ(typed.shown, Shown());
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

// The arrows and Backspace cross between the fields at their ends; elsewhere they edit. Each
// case starts on a blank address.
TEST_F(AddressTypingTest, ArrowsAndBackspaceMoveBetweenTheFieldsAtTheirEnds) {
    struct Case {
        std::vector<std::string> keys;
        const char* shown;
        int focusedField;
    };
    const Case cases[] = {
        {{"1", "<Right>", "2", "<Right>", "3", "<Right>", "4"}, "1.2.3.4 (4 filled)", 3},
        {{"1.2.3.4", "<Left>", "<Left>", "9"}, "1.2.39.4 (4 filled)", 2},
        {{"12", "<Left>", "<Left>", "<Left>", "<Right>", "<Right>", "5"},
         "125.0.0.0 (1 filled)",
         0},
        {{"1.2.3.4", "<Left>", "<Left>", "<Left>", "<Left>", "<Left>", "<Left>", "<Left>"},
         "1.2.3.4 (4 filled)",
         0},
        {{"1.2.3.4", "<Left>", "<Left>", "<Left>", "<Left>", "<Right>", "<Right>", "<Right>",
          "<Right>", "<Right>", "<Right>", "<Right>"},
         "1.2.3.4 (4 filled)",
         3},
        {{"10.20.", "<BackSpace>", "<BackSpace>", "5.7.8"}, "10.25.7.8 (4 filled)", 3},
        {{"10.20.", "<BackSpace>", "<BackSpace>", "<BackSpace>", "<BackSpace>", "<BackSpace>"},
         "1.0.0.0 (1 filled)",
         0},
    };
    for (const Case& typed : cases) {
        SCOPED_TRACE(typed.shown);
        TabIntoAddress(true);
        ASSERT_TRUE(Type(Address(), typed.keys));
        EXPECT_EQ(typed.shown, Shown());
        EXPECT_EQ(typed.focusedField, FocusedField());
    }
}

// A number above 255 becomes 255 as it is typed, and the user is told so.
TEST_F(AddressTypingTest, ANumberAbove255Becomes255AndTheUserIsTold) {
    TabIntoAddress();
    ASSERT_TRUE(Type(Address(), {"300.1.2.3"}));
    EXPECT_EQ("255.1.2.3 (4 filled)", Shown());
    TabIntoAddress();
    ASSERT_TRUE(Type(Address(), {"10.256.1"}));
    EXPECT_EQ("10.255.1.0 (4 filled)", Shown());
    const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
    ASSERT_EQ(2u, calls.size());
    for (const auto& [call, typed] : {std::pair{calls[0], "300"}, {calls[1], "256"}}) {
        EXPECT_EQ(0u, call.text.find(std::string(typed) + " is too large")) << call.text;
        EXPECT_NE(std::string::npos, call.text.find("0 to 255")) << call.text;
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), call.type);
    }
}

// A paste gives a field only what it could hold.
TEST_F(AddressTypingTest, APasteThatAFieldCannotHoldIsRefused) {
    const std::pair<const char*, const char*> pastes[] = {
        {"300", "192.168.0.0 (4 filled)"},
        {"1.2", "192.168.0.0 (4 filled)"},
        {"1234", "192.168.0.0 (4 filled)"},
        {"77", "77.168.0.0 (4 filled)"},
    };
    for (const auto& [pasted, shown] : pastes) {
        SCOPED_TRACE(pasted);
        TabIntoAddress();  // the first field's text selected
        {
            wxClipboardLocker lock;
            ASSERT_FALSE(!lock);
            wxTheClipboard->SetData(new wxTextDataObject(pasted));
        }
        ASSERT_TRUE(desktop::TypeKeyHere(Address(), kPaste));
        EXPECT_EQ(shown, Shown());
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

// The control is one stop of the Tab walk, wherever in it the keyboard is.
TEST_F(AddressTypingTest, TabLeavesTheControlFromAnyFieldAndComesBackToItsFirst) {
    TabIntoAddress();
    ASSERT_TRUE(Type(Address(), {"10.20.30"}));
    ASSERT_EQ(2, FocusedField());
    ASSERT_TRUE(desktop::TypeKeyHere(Address(), {"Tab"}));
    EXPECT_EQ(&Item<CWnd>(example::kOther), CWnd::GetFocus());
    ASSERT_TRUE(desktop::TypeKeyHere(Address(), {"Tab", false, false, true}));
    EXPECT_EQ(0, FocusedField());
    ASSERT_TRUE(desktop::TypeKeyHere(Address(), {"Tab", false, false, true}));
    EXPECT_EQ(&Item<CWnd>(example::kCombo), CWnd::GetFocus());
}

}  // namespace
