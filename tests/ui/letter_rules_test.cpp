// The framework's letter rules in every locale that users run, set as the program sets it (the
// characters only): an upper-case field makes ASCII letters upper case and leaves every other
// character as it is, Alt with a mnemonic's letter reaches its control whatever the case of
// either, and a combo box finds an entry without regard to the case of its ASCII letters.
#include <clocale>
#include <string>

#include "platform/ui/dialog_keys.h"
#include "tests/platform/user_locale.h"
#include "tests/ui/desktop_input.h"
#include "tests/ui/gui_fixture.h"

namespace {

using LetterRulesTest = vorn_test::InUserLocale<ExampleDialogTest, LC_CTYPE>;

TEST_P(LetterRulesTest, AnUpperCaseFieldChangesOnlyAsciiLetters) {
    ASSERT_TRUE(locale_.Set());
    CEdit& name = Item<CEdit>(example::kNameEdit);
    ui::testing::Type(name, "fix");
    EXPECT_EQ("FIX", name.GetWindowText());
    name.SetWindowText("i\xC4\xB1 \xC3\xA4\xC3\xA9");  // "iı äé"
    EXPECT_EQ("I\xC4\xB1 \xC3\xA4\xC3\xA9", name.GetWindowText());
}

TEST_P(LetterRulesTest, AltWithTheLetterOfAMnemonicReachesItsControl) {
    ASSERT_TRUE(locale_.Set());
    EXPECT_EQ('I', ui::detail::MnemonicOf("&info"));
    EXPECT_EQ('I', ui::detail::MnemonicOf("&Info"));
    // A group box's mnemonic moves the focus on to the control after it. The toolkit's own
    // mnemonics would leave it where it is: only the dialog's handling of the key moves it.
    CWnd* group = dialog->GetDlgItem(IDC_STATIC);
    ASSERT_NE(nullptr, group);
    for (const char* label : {"&Info", "&info"}) {
        SCOPED_TRACE(label);
        group->SetWindowText(label);
        Item<CWnd>(example::kNameEdit).SetFocus();
        ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"i", /*alt=*/true}));
        EXPECT_EQ(&Item<CWnd>(example::kCombo), CWnd::GetFocus());
    }
}

TEST_P(LetterRulesTest, AComboBoxFindsAnEntryWithoutRegardToTheCaseOfAsciiLetters) {
    ASSERT_TRUE(locale_.Set());
    CComboBox& combo = Item<CComboBox>(example::kCombo);
    const int info = combo.AddString("Info");
    EXPECT_EQ(info, combo.FindStringExact(-1, "INFO"));
    EXPECT_EQ(info, combo.FindStringExact(-1, "info"));
    EXPECT_EQ(CB_ERR, combo.FindStringExact(-1, "\xC4\xB0NFO"));  // "İNFO"
}

INSTANTIATE_TEST_SUITE_P(Locales, LetterRulesTest, ::testing::ValuesIn(vorn_test::kUserLocales),
                         vorn_test::LocaleTestName);

}  // namespace
