// Dialog data exchange in both directions, with the checks of the save direction.
#include "tests/ui/gui_fixture.h"

namespace {

using Events = std::vector<std::string>;
using ui::testing::Type;

TEST_F(ExampleDialogTest, LoadingSetsControlsAndChangesTextsOnlyWhenTheyDiffer) {
    // Loading writes "abc", which the kUpperCase style shows as "ABC". Choice 1 checks kRadioTwo
    // and leaves kRadioOne unchecked.
    dialog->number = 42;
    dialog->name = "abc";
    dialog->checked = 1;
    dialog->choice = 1;
    dialog->comboIndex = 2;
    ASSERT_TRUE(dialog->UpdateData(FALSE));
    EXPECT_EQ("42", dialog->numberEdit.GetWindowText());
    EXPECT_EQ("ABC", Item<CEdit>(example::kNameEdit).GetWindowText());
    EXPECT_EQ(BST_CHECKED, Item<CButton>(example::kCheck).GetCheck());
    EXPECT_EQ(BST_CHECKED, Item<CButton>(example::kRadioTwo).GetCheck());
    EXPECT_EQ(BST_UNCHECKED, Item<CButton>(example::kRadioOne).GetCheck());
    EXPECT_EQ(2, Item<CComboBox>(example::kCombo).GetCurSel());
    EXPECT_EQ(8u, Item<CEdit>(example::kNameEdit).GetLimitText());  // from DDV_MaxChars

    // The second load repeats 42, and the text is set only when it differs, so no change is
    // recorded. Setting 43 then adds exactly one entry.
    ASSERT_TRUE(dialog->UpdateData(FALSE));  // same values: no change to report
    dialog->number = 43;
    ASSERT_TRUE(dialog->UpdateData(FALSE));
    EXPECT_EQ((Events{"change:42", "change:43"}), dialog->events);
}

TEST_F(ExampleDialogTest, SavingTakesTheControlsIntoTheMembers) {
    // The typed "key" passes through the kUpperCase field, so saving yields "KEY". The click on
    // kRadioTwo makes `choice` 1.
    Type(dialog->numberEdit, "150");
    Type(Item<CEdit>(example::kNameEdit), "key");
    ui::testing::Click(Item<CButton>(example::kCheck));
    ui::testing::Click(Item<CButton>(example::kRadioTwo));
    ui::testing::SelectEntry(Item<CComboBox>(example::kCombo), 0);
    ASSERT_TRUE(dialog->UpdateData(TRUE));
    EXPECT_EQ(150, dialog->number);
    EXPECT_EQ("KEY", dialog->name);
    EXPECT_EQ(1, dialog->checked);
    EXPECT_EQ(1, dialog->choice);
    EXPECT_EQ(0, dialog->comboIndex);
}

TEST_F(ExampleDialogTest, AFailedCheckShowsItsMessageAndStopsTheExchange) {
    struct Case {
        std::string typed;
        std::string message;
        int number;  // a parsed value is stored before its range check
    };
    // The cases run in order against one dialog. "201" parses as a byte, is stored, and then fails
    // the 0..200 range. "300" and "" fail the byte parse before storing, so `number` still holds
    // 201 from the first case.
    const Case cases[] = {
        {"201", "Please enter a whole number between 0 and 200.", 201},  // range check
        {"300", "Please enter a whole number between 0 and 255.", 201},  // beyond a byte
        {"", "Please enter a whole number between 0 and 255.", 201},     // no number at all
    };
    dialog->number = 7;
    dialog->name = "old";
    ASSERT_TRUE(dialog->UpdateData(FALSE));
    // The name field is changed to "new" so that an exchange reaching the name would be visible.
    // It never gets there.
    Item<CEdit>(example::kNameEdit).SetWindowText("new");
    for (const Case& c : cases) {
        ui::testing::MessageBoxScript boxes;
        dialog->numberEdit.SetWindowText(c.typed);
        EXPECT_FALSE(dialog->UpdateData(TRUE)) << c.typed;
        ASSERT_EQ(1u, boxes.Calls().size()) << c.typed;
        EXPECT_EQ(c.message, boxes.Calls()[0].text);
        EXPECT_EQ(MB_OK | MB_ICONEXCLAMATION, boxes.Calls()[0].type);
        EXPECT_EQ(AfxGetAppName(), boxes.Calls()[0].caption);
        EXPECT_EQ(c.number, dialog->number);
        EXPECT_EQ("old", dialog->name);  // the exchange stopped before the next member
    }

    ui::testing::MessageBoxScript boxes;
    // "9" passes the range, so the exchange reaches the name. The nine-character text exceeds
    // DDV_MaxChars' 8 and fails after being stored, like the number.
    dialog->numberEdit.SetWindowText("9");
    Item<CEdit>(example::kNameEdit).SetWindowText("123456789");  // code may exceed the limit
    EXPECT_FALSE(dialog->UpdateData(TRUE));
    ASSERT_EQ(1u, boxes.Calls().size());
    EXPECT_EQ("Please enter no more than 8 characters.", boxes.Calls()[0].text);
    EXPECT_EQ(9, dialog->number);
    EXPECT_EQ("123456789", dialog->name);
}

}  // namespace
