// Typing into fields on the keyboard, keys sent through the X server: a field that refuses a
// character or a paste keeps its text and its selection as they were.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <string>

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
