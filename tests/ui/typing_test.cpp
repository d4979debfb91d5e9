// Typing into fields on the keyboard, keys sent through the X server: a field that refuses a
// character, a paste, a drop or an input method's character keeps its text and its selection as
// they were (and a drag's source its text), and leaves no composition pending; a move within a
// field is judged on what it leaves there. The address control takes an address typed field by
// field, as the desktop's address controls do, and keeps its rules for what is pasted or dropped
// on it, with the mouse or from another application.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/desktop_input.h"
#include "tests/ui/foreign_drop.h"
#include "tests/ui/gui_fixture.h"

namespace desktop {

std::ostream& operator<<(std::ostream& out, DragEnd end) {
    switch (end) {
        case DragEnd::kNone:
            return out << "no drag";
        case DragEnd::kDropped:
            return out << "dropped";
        case DragEnd::kFailed:
            return out << "failed";
    }
    return out;
}

}  // namespace desktop

namespace {

struct Selection {
    int start = 0;
    int end = 0;
    bool operator==(const Selection&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Selection& selection) {
    return out << "(" << selection.start << ", " << selection.end << ")";
}

// Where in a field the mouse points: the middle of its text, its left end or its right end.
enum class Point { kMiddle, kStart, kEnd };

desktop::Spot SpotIn(const wxWindow& field, Point point) {
    const wxSize size = field.GetSize();
    const int x = point == Point::kMiddle ? size.x / 2 : point == Point::kStart ? 2 : size.x - 2;
    return {x, size.y / 2};
}

// Drags the field's characters `dragged` with the mouse, from the first of them, to a point of
// the same field (a move, as a drag within one field is).
desktop::DragEnd MoveWithin(wxTextCtrl& field, Selection dragged, Point to) {
    field.SetFocus();
    ui::testing::PumpFor(std::chrono::milliseconds(0));
    field.SetSelection(dragged.start, dragged.end);
    return desktop::DragMouse(field, desktop::CharacterSpot(field, dragged.start), field,
                              SpotIn(field, to), false);
}

const desktop::Key kSelectAll{"a", false, true, false};
const desktop::Key kPaste{"v", false, true, false};
const desktop::Key kDeadAcute{"dead_acute"};

// Types the keys into the field with the keyboard, one at a time or all sent together.
bool TypeKeys(CWnd& window, const std::vector<desktop::Key>& keys, bool together) {
    if (together) {
        return desktop::TypeKeysTogether(window, keys);
    }
    return std::all_of(keys.begin(), keys.end(), [&window](const desktop::Key& key) {
        return desktop::TypeKeyHere(window, key);
    });
}

class TypingTest : public ExampleDialogTest {
protected:
    CEdit& Field(int id) { return Item<CEdit>(id); }
    wxTextCtrl& TextOf(int id) { return *static_cast<wxTextCtrl*>(Field(id).GetWxWindow()); }
    static Selection SelectionOf(CEdit& field) {
        Selection selection;
        field.GetSel(selection.start, selection.end);
        return selection;
    }
    // The texts that the number field's change handler saw.
    std::vector<std::string> NumberChanges() {
        std::vector<std::string> changes;
        for (const std::string& event : dialog->events) {
            if (event.rfind("change:", 0) == 0) {
                changes.push_back(event.substr(7));
            }
        }
        return changes;
    }
};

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

// Text dragged from another application onto a field, as a move or as a copy: what the field
// refuses (a letter in the digits-only field, text beyond the other field's 8 characters) stays
// there whole, and the application is asked to delete only a move that was taken.
TEST_F(TypingTest, AFieldThatRefusesTextFromAnotherApplicationLeavesItThere) {
    const desktop::FieldDrop cases[] = {
        {example::kNumberEdit, "10599", "abc", true, nullptr},
        {example::kNumberEdit, "10599", "abc", false, nullptr},
        {example::kNumberEdit, "10599", "7a", true, nullptr},
        {example::kNumberEdit, "", "77", true, "77"},
        {example::kNumberEdit, "", "77", false, "77"},
        {example::kNameEdit, "ABCDEFGH", "abc", true, nullptr},
        {example::kNameEdit, "ABCDEF", "abc", true, nullptr},
        {example::kNameEdit, "", "abc", true, "ABC"},
    };
    for (const desktop::FieldDrop& drop : cases) {
        SCOPED_TRACE(drop.Name());
        CEdit& field = Field(drop.field);
        field.SetWindowText(drop.text);
        field.SetSel(0, 0);
        dialog->events.clear();
        wxTextCtrl& text = TextOf(drop.field);
        const desktop::ForeignDropEnd end = desktop::DropFromAnotherClient(
            text, SpotIn(text, Point::kMiddle), drop.dropped, drop.move);
        ui::testing::PumpFor(std::chrono::milliseconds(0));
        desktop::ExpectDropEnd(end, drop.Taken(), drop.move);
        EXPECT_EQ(drop.Kept(), field.GetWindowText());
        if (drop.field == example::kNumberEdit) {
            EXPECT_EQ(
                drop.Taken() ? std::vector<std::string>{drop.left} : std::vector<std::string>{},
                NumberChanges());
        }
    }
}

// Characters dragged with the mouse to another place of the same field: the field judges what
// the move leaves in it, which here it takes, also where the text alone would not fit beside
// what it moves past (the digits field limited to 5 characters, the full 8 of the other), and
// the program hears of one change only.
TEST_F(TypingTest, AMoveWithinAFieldIsJudgedOnWhatItLeaves) {
    struct Case {
        int field;
        const char* text;
        Selection dragged;
        Point to;
        const char* left;
    };
    const Case cases[] = {
        {example::kNumberEdit, "10599", {0, 1}, Point::kEnd, "05991"},
        {example::kNumberEdit, "10599", {3, 5}, Point::kStart, "99105"},
        {example::kNameEdit, "ABCDEFGH", {0, 1}, Point::kEnd, "BCDEFGHA"},
        {example::kNameEdit, "ABCDEFGH", {6, 8}, Point::kStart, "GHABCDEF"},
    };
    Field(example::kNumberEdit).SetLimitText(5);
    for (const Case& move : cases) {
        SCOPED_TRACE(std::string(move.text) + " leaves " + move.left);
        Field(move.field).SetWindowText(move.text);
        dialog->events.clear();
        EXPECT_EQ(desktop::DragEnd::kDropped,
                  MoveWithin(TextOf(move.field), move.dragged, move.to));
        ui::testing::PumpFor(std::chrono::milliseconds(0));
        EXPECT_EQ(move.left, Field(move.field).GetWindowText());
        if (move.field == example::kNumberEdit) {
            EXPECT_EQ(std::vector<std::string>{move.left}, NumberChanges());
        }
    }
}

// A dead key, and then a key that makes with it a character the field refuses ("é" or "´9" in
// the digits field, anything in the full field): the composition ends there, and the field
// shows exactly its text and keeps its selection; the program hears of no change. The next keys
// act as in a field where nothing was composed: Ctrl+A selects the whole text, and what is typed
// then replaces it. So also when the dead key and the next arrive together.
TEST_F(TypingTest, ARefusedComposedCharacterLeavesNothingPending) {
    struct Case {
        int field;
        const char* text;
        Selection selected;
        const char* completing;
        const char* typedAfter;
    };
    const Case cases[] = {
        {example::kNumberEdit, "10471", {5, 5}, "e", "10472"},
        {example::kNumberEdit, "10471", {0, 5}, "e", "10472"},
        {example::kNumberEdit, "10471", {5, 5}, "9", "10472"},
        {example::kNameEdit, "ABCDEFGH", {8, 8}, "e", "XY"},
        // Longer than its limit, as the program may set it: none of it goes.
        {example::kNameEdit, "ABCDEFGHIJ", {9, 10}, "e", "XY"},
    };
    for (const bool together : {false, true}) {
        for (const Case& typed : cases) {
            SCOPED_TRACE(std::string(typed.text) + ", dead acute and " + typed.completing +
                         (together ? ", together" : ""));
            CEdit& field = Field(typed.field);
            field.SetWindowText(typed.text);
            ASSERT_TRUE(desktop::TypeKey(field, {"End"}));
            field.SetSel(typed.selected.start, typed.selected.end);
            dialog->events.clear();
            ASSERT_TRUE(TypeKeys(field, {kDeadAcute, {typed.completing}}, together));
            EXPECT_EQ(typed.text, field.GetWindowText());
            EXPECT_EQ(typed.text, desktop::TextShown(TextOf(typed.field)));
            EXPECT_EQ(typed.selected, SelectionOf(field));
            EXPECT_TRUE(NumberChanges().empty());
            ASSERT_TRUE(desktop::TypeKeyHere(field, kSelectAll));
            EXPECT_EQ((Selection{0, static_cast<int>(std::string(typed.text).size())}),
                      SelectionOf(field));
            ASSERT_TRUE(desktop::TypeTextHere(field, typed.typedAfter));
            EXPECT_EQ(typed.typedAfter, field.GetWindowText());
        }
    }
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

    // The address's four fields, first to last.
    std::vector<wxTextCtrl*> Fields() {
        std::vector<wxTextCtrl*> fields;
        for (wxWindow* child : Address().GetWxWindow()->GetChildren()) {
            if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
                fields.push_back(field);
            }
        }
        return fields;
    }

    // The field of the address that has the keyboard focus: 0 to 3, or -1 for none of them.
    int FocusedField() {
        const std::vector<wxTextCtrl*> fields = Fields();
        const auto focused = std::find(fields.begin(), fields.end(), wxWindow::FindFocus());
        return focused != fields.end() ? static_cast<int>(focused - fields.begin()) : -1;
    }

    // What the fields show, and the selection of one of them.
    struct FieldsSeen {
        std::string texts;
        Selection selection;
        bool operator==(const FieldsSeen&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const FieldsSeen& seen) {
            return out << seen.texts << " " << seen.selection;
        }
    };
    FieldsSeen Seen(int index) {
        FieldsSeen seen;
        for (wxTextCtrl* field : Fields()) {
            seen.texts += "[" + field->GetValue().ToStdString() + "]";
        }
        long from = 0;
        long to = 0;
        Fields()[index]->GetSelection(&from, &to);
        seen.selection = {static_cast<int>(from), static_cast<int>(to)};
        return seen;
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

// What the fields show of an address "a.b.c.d (n filled)": each the number it reads as.
std::string TextsOf(const std::string& shown) {
    std::string texts = "[";
    for (const char character : shown.substr(0, shown.find(' '))) {
        texts += character == '.' ? std::string("][") : std::string(1, character);
    }
    return texts + "]";
}

enum class Paste { kCtrlV, kShiftInsert, kMiddleClick };

// Each way of pasting into the first field keeps the rules of typing: digits only, and a number
// above 255 becomes 255 and the user is told. A whole dotted address fills the four fields, with
// what surrounds it on the line left out; anything else is refused as a whole and leaves the
// fields and the selection as they were. Ctrl+V and Shift+Insert paste over the first field's
// selected 192 of 192.168.0.0; a middle click pastes into it emptied (the primary selection is
// the desktop's one selection, so the field's own is gone once another text is offered).
TEST_F(AddressTypingTest, EveryWayOfPastingKeepsTheRulesOfTyping) {
    struct Case {
        const char* pasted;
        const char* shown;  // nothing: refused
        const char* told = nullptr;
        int lands = 0;  // the field with the keyboard afterwards
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1 (4 filled)", nullptr, 3},
        {" 10.20.30.40 \n", "10.20.30.40 (4 filled)", nullptr, 3},
        {"192.168.001.002", "192.168.1.2 (4 filled)", nullptr, 3},
        {"300.1.2.3", "255.1.2.3 (4 filled)", "300 is too large", 3},
        {"1.999.3.256", "1.255.3.255 (4 filled)", "999 and 256 are too large", 3},
        {"77", "77.168.0.0 (4 filled)"},
        {"\t8\n", "8.168.0.0 (4 filled)"},
        {"300", "255.168.0.0 (4 filled)", "300 is too large"},
        {"999", "255.168.0.0 (4 filled)", "999 is too large"},
        {"abc", nullptr},
        {"-1", nullptr},
        {"1.2.3", nullptr},
        {"1.2", nullptr},
        {"1234", nullptr},
        {"1.2.3.4.5", nullptr},
        {"1.2..4", nullptr},
        {"1. 2.3.4", nullptr},
        {"1.2.3.4x", nullptr},
        {"1.2.3.1000", nullptr},
        {"\xd9\xa1\xd9\xa2", nullptr},  // Arabic-Indic digits: no digits of an address
        {" ", nullptr},
    };
    const std::pair<Paste, const char*> ways[] = {{Paste::kCtrlV, "Ctrl+V"},
                                                  {Paste::kShiftInsert, "Shift+Insert"},
                                                  {Paste::kMiddleClick, "middle click"}};
    for (const auto& [way, wayName] : ways) {
        for (const Case& paste : cases) {
            SCOPED_TRACE(std::string(wayName) + " of \"" + paste.pasted + "\"");
            TabIntoAddress();
            wxTextCtrl& first = *Fields()[0];
            if (way == Paste::kMiddleClick) {
                first.ChangeValue(wxString());
            }
            ASSERT_TRUE(desktop::OfferText(paste.pasted, way == Paste::kMiddleClick));
            const FieldsSeen before = Seen(0);
            const Selection selected =
                way == Paste::kMiddleClick ? Selection{0, 0} : Selection{0, 3};
            ASSERT_EQ(selected, before.selection);
            const std::size_t boxesBefore = boxes.Calls().size();
            switch (way) {
                case Paste::kCtrlV:
                    ASSERT_TRUE(desktop::TypeKeyHere(Address(), kPaste));
                    break;
                case Paste::kShiftInsert:
                    ASSERT_TRUE(desktop::TypeKeyHere(Address(), {"Insert", false, false, true}));
                    break;
                case Paste::kMiddleClick: {
                    // Each click a few pixels from the one before, which would make a double
                    // click of it.
                    const wxSize size = first.GetSize();
                    const int x = (&paste - cases) % 2 == 0 ? size.x / 4 : size.x * 3 / 4;
                    ASSERT_TRUE(desktop::ClickMouse(first, 2, desktop::Spot{x, size.y / 2}));
                    break;
                }
            }
            ui::testing::PumpFor(std::chrono::milliseconds(0));  // what the paste left for later
            if (paste.shown != nullptr) {
                EXPECT_EQ(paste.shown, Shown());
                EXPECT_EQ(TextsOf(paste.shown), Seen(0).texts);
            } else {
                EXPECT_EQ(before, Seen(0));
            }
            EXPECT_EQ(paste.lands, FocusedField());
            const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
            EXPECT_EQ(boxesBefore + (paste.told != nullptr ? 1 : 0), calls.size());
            if (paste.told != nullptr && calls.size() > boxesBefore) {
                EXPECT_EQ(0u, calls.back().text.find(paste.told)) << calls.back().text;
                EXPECT_NE(std::string::npos, calls.back().text.find("0 to 255"));
            }
        }
    }
}

// A dead key pressed twice makes the input method put in its accent ("^"), which no key event
// brings: it is refused like a pasted one, and the field keeps the text and the selection that
// the input method deleted first.
TEST_F(AddressTypingTest, TextFromTheInputMethodKeepsTheRules) {
    TabIntoAddress();
    ASSERT_TRUE(Type(Address(), {"."}));  // on to the second field, its 168 selected
    ASSERT_EQ(1, FocusedField());
    const FieldsSeen before = Seen(1);
    ASSERT_EQ((Selection{0, 3}), before.selection);
    ASSERT_TRUE(Type(Address(), {"<dead_circumflex>", "<dead_circumflex>"}));
    ui::testing::PumpFor(std::chrono::milliseconds(0));
    EXPECT_EQ(before, Seen(1));
    EXPECT_TRUE(boxes.Calls().empty());
}

// Keys typed while the program is busy reach it together, before it turns to anything else.
// Each case leaves what its keys leave when they are handled one at a time. A dead key pressed
// twice makes the input method put in "^", which is refused: only what that text's own change
// took away comes back, never an edit before it (Backspace, a typed digit) nor one after it.
TEST_F(AddressTypingTest, KeysThatArriveTogetherLeaveWhatTheyLeaveOneAtATime) {
    const desktop::Key backspace{"BackSpace"};
    const desktop::Key dead{"dead_circumflex"};
    struct Case {
        std::vector<std::string> first;  // typed one at a time, on 192.168.0.0 with 192 selected
        std::vector<desktop::Key> keys;
        int field;
        FieldsSeen left;
    };
    const Case cases[] = {
        {{"<End>"}, {backspace, dead, dead}, 0, {"[19][168][0][0]", {2, 2}}},
        {{}, {backspace, dead, dead}, 0, {"[][168][0][0]", {0, 0}}},
        {{}, {{"7"}, dead, dead}, 0, {"[7][168][0][0]", {1, 1}}},
        {{"."}, {dead, dead, {"5"}}, 1, {"[192][5][0][0]", {1, 1}}},
    };
    for (const bool together : {false, true}) {
        for (const Case& typed : cases) {
            SCOPED_TRACE(std::string(together ? "together: " : "one at a time: ") +
                         typed.left.texts);
            TabIntoAddress();
            ASSERT_TRUE(Type(Address(), typed.first));
            if (together) {
                ASSERT_TRUE(desktop::TypeKeysTogether(Address(), typed.keys));
            } else {
                for (const desktop::Key& key : typed.keys) {
                    ASSERT_TRUE(desktop::TypeKeyHere(Address(), key));
                }
            }
            ui::testing::PumpFor(std::chrono::milliseconds(0));
            EXPECT_EQ(typed.left, Seen(typed.field));
            EXPECT_EQ(typed.field, FocusedField());
        }
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

// Selected text dragged with the mouse and dropped on another field: what the field refuses
// stays where it was, also when it was moved (with Shift), and the drag's source learns that the
// drop failed, moved or copied. What the field takes moves.
TEST_F(AddressTypingTest, AFieldThatRefusesADropLeavesItsSourceAsItWas) {
    struct Case {
        std::array<const char*, 4> texts;
        int from;
        Selection dragged;
        int onto;
        Point at;
        bool shift;
        const char* left;
        desktop::DragEnd end;
    };
    using enum Point;
    using enum desktop::DragEnd;
    const Case cases[] = {
        {{"192", "168", "0", "0"}, 1, {0, 3}, 0, kMiddle, true, "[192][168][0][0]", kFailed},
        {{"192", "168", "0", "0"}, 1, {0, 3}, 0, kMiddle, false, "[192][168][0][0]", kFailed},
        {{"", "7", "0", "0"}, 1, {0, 1}, 0, kMiddle, true, "[7][][0][0]", kDropped},
    };
    for (const Case& drag : cases) {
        SCOPED_TRACE(std::string(drag.texts[drag.from]) + " from field " +
                     std::to_string(drag.from) + (drag.shift ? " with Shift" : "") + " leaves " +
                     drag.left);
        const std::vector<wxTextCtrl*> fields = Fields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            fields[i]->ChangeValue(drag.texts[i]);
            fields[i]->SetInsertionPoint(0);
        }
        wxTextCtrl& source = *fields[drag.from];
        source.SetFocus();
        ui::testing::PumpFor(std::chrono::milliseconds(0));
        source.SetSelection(drag.dragged.start, drag.dragged.end);
        wxTextCtrl& target = *fields[drag.onto];
        EXPECT_EQ(drag.end, desktop::DragMouse(source, SpotIn(source, kMiddle), target,
                                               SpotIn(target, drag.at), drag.shift));
        ui::testing::PumpFor(std::chrono::milliseconds(0));
        EXPECT_EQ(drag.left, Seen(0).texts);
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

// Text dragged from another application onto the first field, as a move or as a copy: the
// control takes it as it takes pasted text, and the application hears whether it was taken and
// is asked to delete it only where a move was taken; what is refused stays there.
TEST_F(AddressTypingTest, TextDroppedFromAnotherApplicationIsTakenOrLeftThereWhole) {
    struct Case {
        const char* first;  // the first field's text; the others hold 168.0.0
        const char* dropped;
        bool move;
        const char* left;  // nothing: the field as it was, the text refused
        const char* told = nullptr;
    };
    const Case cases[] = {
        {"192", "168", true, nullptr},
        {"192", "168", false, nullptr},
        {"192", "abc", true, nullptr},
        {"", "1.2.3", true, nullptr},
        {"", "7", true, "[7][168][0][0]"},
        {"", " 5\n", true, "[5][168][0][0]"},
        {"192", "10.20.30.40", true, "[10][20][30][40]"},
        {"192", "10.20.30.40", false, "[10][20][30][40]"},
        {"", "300", true, "[255][168][0][0]", "300 is too large"},
    };
    for (const Case& drop : cases) {
        SCOPED_TRACE(std::string("\"") + drop.dropped + "\" onto [" + drop.first + "]" +
                     (drop.move ? ", moved" : ", copied"));
        Address().SetAddress(192, 168, 0, 0);
        wxTextCtrl& first = *Fields()[0];
        first.ChangeValue(drop.first);
        first.SetInsertionPoint(0);
        const std::string before = Seen(0).texts;
        const std::size_t boxesBefore = boxes.Calls().size();
        const desktop::ForeignDropEnd end = desktop::DropFromAnotherClient(
            first, SpotIn(first, Point::kMiddle), drop.dropped, drop.move);
        ui::testing::PumpFor(std::chrono::milliseconds(0));
        const bool taken = drop.left != nullptr;
        desktop::ExpectDropEnd(end, taken, drop.move);
        EXPECT_EQ(taken ? std::string(drop.left) : before, Seen(0).texts);
        const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
        ASSERT_EQ(boxesBefore + (drop.told != nullptr ? 1 : 0), calls.size());
        if (drop.told != nullptr) {
            EXPECT_EQ(0u, calls.back().text.find(drop.told)) << calls.back().text;
        }
    }
}

// A digit dragged with the mouse to another place of its field: the field takes what the move
// leaves there, judged as a typed number: above 255 it becomes 255, and the user is told.
TEST_F(AddressTypingTest, AMoveWithinAFieldIsJudgedOnWhatItLeaves) {
    struct Case {
        const char* text;  // the first field's; the others hold 168.0.0
        Selection dragged;
        Point to;
        const char* left;
        const char* told = nullptr;
    };
    const Case cases[] = {
        {"26", {0, 1}, Point::kEnd, "[62][168][0][0]"},
        {"52", {0, 1}, Point::kEnd, "[25][168][0][0]"},
        {"99", {0, 1}, Point::kEnd, "[99][168][0][0]"},
        {"19", {0, 1}, Point::kEnd, "[91][168][0][0]"},
        {"192", {1, 2}, Point::kEnd, "[129][168][0][0]"},
        {"62", {1, 2}, Point::kStart, "[26][168][0][0]"},
        {"250", {0, 1}, Point::kEnd, "[255][168][0][0]", "502 is too large"},
    };
    for (const Case& move : cases) {
        SCOPED_TRACE(std::string(move.text) + " leaves " + move.left);
        Address().SetAddress(192, 168, 0, 0);
        wxTextCtrl& first = *Fields()[0];
        first.ChangeValue(move.text);
        const std::size_t boxesBefore = boxes.Calls().size();
        EXPECT_EQ(desktop::DragEnd::kDropped, MoveWithin(first, move.dragged, move.to));
        ui::testing::PumpFor(std::chrono::milliseconds(0));
        EXPECT_EQ(move.left, Seen(0).texts);
        const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
        ASSERT_EQ(boxesBefore + (move.told != nullptr ? 1 : 0), calls.size());
        if (move.told != nullptr) {
            EXPECT_EQ(0u, calls.back().text.find(move.told)) << calls.back().text;
        }
    }
}

// A dead key at the end of the first field's 127, and then a key that makes with it a character
// that no field takes ("é", "´9", "´."): the composition ends there, the field shows exactly its
// text, and the next keys act as in a field where nothing was composed: Ctrl+A selects the 127,
// and a 9 replaces it. So also when the dead key and the next arrive together.
TEST_F(AddressTypingTest, ARefusedComposedCharacterLeavesNothingPending) {
    for (const bool together : {false, true}) {
        for (const char* completing : {"e", "9", "period"}) {
            SCOPED_TRACE(std::string("dead acute and ") + completing +
                         (together ? ", together" : ""));
            Address().SetAddress(127, 0, 0, 1);
            ASSERT_TRUE(desktop::TypeKey(Item<CWnd>(example::kCombo), {"Tab"}));
            ASSERT_TRUE(desktop::TypeKeyHere(Address(), {"End"}));
            ASSERT_TRUE(TypeKeys(Address(), {kDeadAcute, {completing}}, together));
            EXPECT_EQ((FieldsSeen{"[127][0][0][1]", {3, 3}}), Seen(0));
            EXPECT_EQ("127", desktop::TextShown(*Fields()[0]));
            ASSERT_TRUE(desktop::TypeKeyHere(Address(), kSelectAll));
            EXPECT_EQ((FieldsSeen{"[127][0][0][1]", {0, 3}}), Seen(0));
            EXPECT_EQ(0, FocusedField());
            ASSERT_TRUE(Type(Address(), {"9"}));
            EXPECT_EQ("9.0.0.1 (4 filled)", Shown());
        }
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
