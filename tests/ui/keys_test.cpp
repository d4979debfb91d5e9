// Tab, Escape, Enter and the mnemonic keys as the original platform handled them, and Escape,
// Enter and Tab left to the input method of a field that composes, as the desktop leaves them.
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/dialog_keys.h"
#include "tests/ui/desktop_input.h"
#include "tests/ui/gui_fixture.h"

namespace {

using example::ExampleDialog;
using example::ExamplePage;
using ui::testing::Key;
using ui::testing::PressKey;
using Events = std::vector<std::string>;

INT_PTR RunWith(ExampleDialog& dialog, ui::testing::ModalScript::Step step) {
    ui::testing::ModalScript script;
    script.Then(std::move(step));
    return dialog.DoModal();
}

TEST(DialogKeys, EnterInAFieldClicksTheDefaultButton) {
    example::RegisterTemplates();
    ExampleDialog dialog;
    dialog.number = 5;
    const INT_PTR result = RunWith(dialog, [](CDialog& running) {
        auto& self = static_cast<ExampleDialog&>(running);
        ui::testing::Type(self.numberEdit, "17");
        EXPECT_TRUE(PressKey(self.numberEdit, Key::Enter));
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(17, dialog.number);  // OK took the controls in
    EXPECT_EQ((Events{"change:5", "init", "change:17", "ok", "destroy"}), dialog.events);
}

TEST(DialogKeys, EnterOnAPushButtonClicksThatButtonAndEscapeCancels) {
    example::RegisterTemplates();
    ExampleDialog dialog;
    const INT_PTR result = RunWith(dialog, [](CDialog& running) {
        PressKey(*running.GetDlgItem(example::kOther), Key::Enter);
        PressKey(*running.GetDlgItem(example::kOther), Key::Escape);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ((Events{"change:0", "init", "other", "cancel", "destroy"}), dialog.events);
}

TEST_F(ExampleDialogTest, KeysDoNothingWhenTheirButtonIsDisabled) {
    CWnd& field = dialog->numberEdit;
    dialog->GetDlgItem(IDOK)->EnableWindow(FALSE);
    dialog->GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    EXPECT_TRUE(PressKey(field, Key::Enter));  // taken, but nothing happens
    EXPECT_TRUE(PressKey(field, Key::Escape));
    EXPECT_TRUE(dialog->events.empty());

    dialog->SetDefID(example::kOther);
    EXPECT_EQ(static_cast<DWORD>(example::kOther), dialog->GetDefID());
    PressKey(field, Key::Enter);
    EXPECT_EQ((Events{"other"}), dialog->events);
}

TEST_F(ExampleDialogTest, KeysInsideAPageGoToThePage) {
    CWnd& area = *dialog->GetDlgItem(example::kPageArea);
    ExamplePage page(&area);
    ASSERT_TRUE(page.Create(example::kPageTemplate, &area));
    page.ShowWindow(SW_SHOW);
    CWnd& pageField = *page.GetDlgItem(example::kPageEdit);
    PressKey(pageField, Key::Enter);
    EXPECT_EQ((Events{"go"}), page.events);
    // Escape inside a page cancels the page, not its dialog: the platform's dialog ending
    // hides a page that does not handle Cancel itself.
    PressKey(pageField, Key::Escape);
    EXPECT_EQ((Events{"go", "cancel"}), page.events);
    EXPECT_FALSE(page.IsWindowVisible());
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(dialog->events.empty());
}

}  // namespace

namespace {

// Keys typed on the keyboard into a list with nothing selected: each key that moves or picks
// in a list selects the focused item (the first while none is focused) and goes no further.
TEST_F(ExampleDialogTest, AKeyThatPicksInAListSelectsWhenNothingIsSelected) {
    CListCtrl& list = dialog->list;
    const desktop::Key keys[] = {{"space"}, {"Return"}, {"KP_Enter"}, {"Down"},  {"Up"},  {"Left"},
                                 {"Right"}, {"Home"},   {"End"},      {"Prior"}, {"Next"}};
    list.InsertItem(0, "one");
    for (const desktop::Key& key : keys) {
        SCOPED_TRACE(key.name);
        list.SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
        dialog->events.clear();
        ASSERT_TRUE(desktop::TypeKey(list, key));
        EXPECT_EQ((Events{"itemchanged:0:on"}), dialog->events);
    }
    // The focused item rather than the first.
    list.InsertItem(1, "two");
    list.SetItemState(0, 0, LVIS_SELECTED);
    list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    dialog->events.clear();
    ASSERT_TRUE(desktop::TypeKey(list, {"space"}));
    EXPECT_EQ((Events{"itemchanged:1:on"}), dialog->events);
}

TEST_F(ExampleDialogTest, WithASelectionTheListMovesItAndEnterIsTheDialogs) {
    CListCtrl& list = dialog->list;
    for (int item = 0; item < 3; ++item) {
        list.InsertItem(item, "item " + std::to_string(item));
    }
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dialog->events.clear();
    ASSERT_TRUE(desktop::TypeKey(list, {"Down"}));
    ASSERT_TRUE(desktop::TypeKeyHere(list, {"End"}));
    EXPECT_EQ(
        (Events{"itemchanged:0:off", "itemchanged:1:on", "itemchanged:1:off", "itemchanged:2:on"}),
        dialog->events);
    dialog->events.clear();
    ASSERT_TRUE(desktop::TypeKeyHere(list, {"Return"}));
    EXPECT_EQ((Events{"ok"}), dialog->events);
}

TEST_F(ExampleDialogTest, TheWindowManagersCloseRequestIsCancelOnlyWithASystemMenu) {
    ASSERT_TRUE(desktop::RequestClose(*dialog));
    EXPECT_EQ((Events{"cancel"}), dialog->events);
    EXPECT_TRUE(desktop::OfferOf(*dialog).close);

    // A prompt has no system menu: nothing to close it with.
    CDialog prompt;
    ASSERT_TRUE(prompt.Create(example::kPromptTemplate, nullptr));
    ui::testing::PumpUntil([&] { return prompt.IsWindowVisible() != FALSE; });
    EXPECT_FALSE(desktop::OfferOf(prompt).close);
    ASSERT_TRUE(desktop::RequestClose(prompt));
    EXPECT_TRUE(prompt.IsWindowVisible());
    prompt.DestroyWindow();
}

// Tab and Shift+Tab typed on the keyboard: the tab stops of the template that are shown and
// enabled, in template order, with those of a page shown on the page area where the area
// stands, coming round; a control that is no stop (a list clicked into) keeps its place.
TEST_F(ExampleDialogTest, TabWalksTheShownEnabledTabStopsInTemplateOrderIntoAPage) {
    CWnd& area = *dialog->GetDlgItem(example::kPageArea);
    ExamplePage page(&area);
    ASSERT_TRUE(page.Create(example::kPageTemplate, &area));
    page.ShowWindow(SW_SHOW);
    Item<CWnd>(example::kCheck).EnableWindow(FALSE);
    Item<CWnd>(example::kOther).ShowWindow(SW_HIDE);
    const auto focusedId = [] {
        CWnd* focus = CWnd::GetFocus();
        return focus != nullptr ? focus->GetDlgCtrlID() : 0;
    };
    const std::vector<int> walk = {IDOK,
                                   IDCANCEL,
                                   example::kNumberEdit,
                                   example::kNameEdit,
                                   example::kRadioOne,
                                   example::kCombo,
                                   example::kIpAddress,
                                   example::kPageEdit,
                                   example::kPageButton,
                                   IDOK};
    std::vector<int> forward = {IDOK};
    ASSERT_TRUE(desktop::TypeKey(Item<CWnd>(IDOK), {"Tab"}));
    forward.push_back(focusedId());
    while (forward.size() < walk.size()) {
        ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"Tab"}));
        forward.push_back(focusedId());
    }
    EXPECT_EQ(walk, forward);
    std::vector<int> backward = {IDOK};
    while (backward.size() < walk.size()) {
        ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"Tab", false, false, true}));
        backward.push_back(focusedId());
    }
    EXPECT_EQ(std::vector<int>(walk.rbegin(), walk.rend()), backward);

    ASSERT_TRUE(desktop::TypeKey(dialog->list, {"Tab"}));
    EXPECT_EQ(example::kIpAddress, focusedId());
    ASSERT_TRUE(desktop::TypeKey(dialog->list, {"Tab", false, false, true}));
    EXPECT_EQ(example::kCombo, focusedId());

    // A hidden page is no part of the walk.
    page.ShowWindow(SW_HIDE);
    EXPECT_EQ(&Item<CWnd>(IDOK), dialog->GetNextDlgTabItem(&Item<CWnd>(example::kIpAddress)));
    EXPECT_EQ(&Item<CWnd>(example::kIpAddress), dialog->GetNextDlgTabItem(nullptr, TRUE));
}

// A group of radio buttons is one stop of the walk, whichever of its buttons the template marks:
// Tab and Shift+Tab land on the checked one, the toolkit's arrow keys move within the group from
// there (checking as they go; at the group's end they go no further), and Tab leaves the group
// from any of its buttons.
TEST_F(ExampleDialogTest, TabIntoARadioGroupLandsOnItsCheckedButtonAndArrowsMoveWithinIt) {
    CButton& one = Item<CButton>(example::kRadioOne);  // the group's marked stop
    CButton& two = Item<CButton>(example::kRadioTwo);
    CWnd& check = Item<CWnd>(example::kCheck);
    CWnd& combo = Item<CWnd>(example::kCombo);
    two.SetCheck(BST_CHECKED);
    ASSERT_EQ(BST_UNCHECKED, one.GetCheck());
    ASSERT_TRUE(desktop::TypeKey(check, {"Tab"}));
    EXPECT_EQ(&two, CWnd::GetFocus());
    ASSERT_TRUE(desktop::TypeKey(combo, {"Tab", false, false, true}));
    EXPECT_EQ(&two, CWnd::GetFocus());
    EXPECT_TRUE(dialog->events.empty());  // landing checks nothing

    struct Move {
        const char* key;
        CButton* lands;
        Events events;
    };
    const Move moves[] = {{"Down", &two, {}},
                          {"Up", &one, {"radio:one"}},
                          {"Up", &one, {}},
                          {"Down", &two, {"radio:two"}}};
    for (const Move& move : moves) {
        SCOPED_TRACE(move.key);
        dialog->events.clear();
        ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {move.key}));
        EXPECT_EQ(move.lands, CWnd::GetFocus());
        EXPECT_EQ(BST_CHECKED, move.lands->GetCheck());
        EXPECT_EQ(move.events, dialog->events);
    }
    // Out of the group from either button, and back onto the checked one.
    ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"Tab"}));
    EXPECT_EQ(&combo, CWnd::GetFocus());
    ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"Tab", false, false, true}));
    EXPECT_EQ(&two, CWnd::GetFocus());
    ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"Up"}));
    ASSERT_EQ(&one, CWnd::GetFocus());
    ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"Tab", false, false, true}));
    EXPECT_EQ(&check, CWnd::GetFocus());
    ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {"Tab"}));
    EXPECT_EQ(&one, CWnd::GetFocus());
}

TEST(Mnemonics, TheUnderlinedCharacterFollowsTheFirstSingleAmpersand) {
    const std::pair<const char*, char> cases[] = {
        {"&Next  >", 'N'}, {"<  &Back", 'B'}, {"&log options", 'L'}, {"Fish && &Chips", 'C'},
        {"A && B", 0},     {"plain", 0},      {"end&", 0},           {"", 0},
    };
    for (const auto& [text, key] : cases) {
        EXPECT_EQ(key, ui::detail::MnemonicOf(text)) << text;
    }
}

TEST_F(ExampleDialogTest, AltWithAMnemonicClicksItsControlAndASharedOneOnlyMovesTheFocus) {
    CButton& check = Item<CButton>(example::kCheck);
    CButton& two = Item<CButton>(example::kRadioTwo);
    CWnd& ok = Item<CWnd>(IDOK);
    CWnd& other = Item<CWnd>(example::kOther);
    check.SetWindowText("&Check");
    two.SetWindowText("&Two");
    ok.SetWindowText("&OK");
    other.SetWindowText("&Other");

    EXPECT_TRUE(ui::testing::PressMnemonic(*dialog, 'c'));
    EXPECT_EQ(BST_CHECKED, check.GetCheck());
    EXPECT_EQ(1, std::count(dialog->events.begin(), dialog->events.end(), "check"));
    EXPECT_TRUE(ui::testing::PressMnemonic(*dialog, 'T'));
    EXPECT_EQ(BST_CHECKED, two.GetCheck());
    EXPECT_FALSE(ui::testing::PressMnemonic(*dialog, 'x'));  // no control has it

    // OK and Other share "O": each press moves the focus on, and neither is clicked.
    EXPECT_TRUE(ui::testing::PressMnemonic(*dialog, 'o'));
    CWnd* first = CWnd::GetFocus();
    EXPECT_TRUE(first == &ok || first == &other);
    EXPECT_TRUE(ui::testing::PressMnemonic(*dialog, 'o'));
    EXPECT_NE(first, CWnd::GetFocus());
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(0, std::count(dialog->events.begin(), dialog->events.end(), "ok"));
    EXPECT_EQ(0, std::count(dialog->events.begin(), dialog->events.end(), "other"));

    // A disabled control takes no key.
    check.EnableWindow(FALSE);
    EXPECT_FALSE(ui::testing::PressMnemonic(*dialog, 'c'));
    EXPECT_EQ(BST_CHECKED, check.GetCheck());
}

}  // namespace

namespace {

// The example dialog with its page shown on the page area, for keys typed into the fields of
// both.
class ComposingFieldTest : public ExampleDialogTest {
protected:
    void SetUp() override {
        ExampleDialogTest::SetUp();
        page = std::make_unique<ExamplePage>(&Item<CWnd>(example::kPageArea));
        ASSERT_TRUE(page->Create(example::kPageTemplate, &Item<CWnd>(example::kPageArea)));
        page->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        page.reset();
        ExampleDialogTest::TearDown();
    }

    // The text control of the field; the address's by its part (0 to 3).
    wxTextCtrl& TextOf(int id, int part = 0) {
        CWnd* control = id == example::kPageEdit ? page->GetDlgItem(id) : dialog->GetDlgItem(id);
        if (id != example::kIpAddress) {
            return *static_cast<wxTextCtrl*>(control->GetWxWindow());
        }
        std::vector<wxTextCtrl*> parts;
        for (wxWindow* child : control->GetWxWindow()->GetChildren()) {
            if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
                parts.push_back(field);
            }
        }
        return *parts.at(static_cast<std::size_t>(part));
    }
    // Gives the field the keyboard focus with the insertion point at the end of its text.
    bool FocusAtEnd(wxTextCtrl& field) {
        field.SetFocus();
        ui::testing::PumpFor(std::chrono::milliseconds(0));
        return desktop::TypeKeyHere(*dialog, {"End"});
    }
    // That the key typed into the field acted as it does with nothing composing: Tab moved the
    // focus on, Escape cancelled, Enter pressed the default button (OK, or the page's Go). The
    // dialog and the page are shown again.
    void ExpectActed(const std::string& key, wxTextCtrl& field) {
        const bool onPage = page->GetWxWindow()->IsDescendant(&field);
        const Events& heard = onPage ? page->events : dialog->events;
        if (key == "Tab") {
            EXPECT_NE(&field, wxWindow::FindFocus());
        } else {
            const std::string acted = key == "Escape" ? "cancel" : onPage ? "go" : "ok";
            EXPECT_EQ(1, std::count(heard.begin(), heard.end(), acted));
        }
        dialog->ShowWindow(SW_SHOW);
        page->ShowWindow(SW_SHOW);
    }

    std::unique_ptr<ExamplePage> page;
};

const desktop::Key kDeadAcute{"dead_acute"};

// Escape, Enter and Tab typed while a field composes ("12" and a dead acute pending) are the
// input method's, as in the desktop's own fields: the composition ends, and what the input method
// makes of it goes in as typed text does (the digit fields and the address refuse an accent); the
// focus stays in the field, and neither the dialog nor its page hears of the key. The same key
// again, with nothing composing, acts as always. Each kind of field: digits only, text, a part of
// the address, a field on a page.
TEST_F(ComposingFieldTest, EscapeEnterAndTabWhileAFieldComposesEndOnlyTheComposition) {
    struct Field {
        const char* name;
        int id;
        int part;
        bool digits;
    };
    const Field fields[] = {
        {"digits", example::kNumberEdit, 0, true},
        {"text", example::kNameEdit, 0, false},
        {"first part of the address", example::kIpAddress, 0, true},
        {"last part of the address", example::kIpAddress, 3, true},
        {"text on the page", example::kPageEdit, 0, false},
    };
    const desktop::Key keys[] = {
        {"Escape"}, {"Return"}, {"KP_Enter"}, {"Tab"}, {"Tab", false, false, true}};
    for (const Field& kind : fields) {
        for (const desktop::Key& key : keys) {
            SCOPED_TRACE(std::string(kind.name) + ", " + (key.shift ? "Shift+" : "") + key.name);
            wxTextCtrl& field = TextOf(kind.id, kind.part);
            field.ChangeValue("12");
            ASSERT_TRUE(FocusAtEnd(field));
            ASSERT_TRUE(desktop::TypeKeyHere(*dialog, kDeadAcute));
            ASSERT_EQ("12´", desktop::TextShown(field));  // the accent waits
            dialog->events.clear();
            page->events.clear();
            ASSERT_TRUE(desktop::TypeKeyHere(*dialog, key));
            EXPECT_TRUE(dialog->events.empty());
            EXPECT_TRUE(page->events.empty());
            EXPECT_TRUE(dialog->IsWindowVisible());
            EXPECT_TRUE(page->IsWindowVisible());
            EXPECT_EQ(&field, wxWindow::FindFocus());
            const std::string text = field.GetValue().utf8_string();
            EXPECT_EQ(text, desktop::TextShown(field));  // nothing pending
            EXPECT_EQ(0u, text.rfind("12", 0)) << text;
            if (kind.digits) {
                EXPECT_EQ("12", text);
            }

            ASSERT_TRUE(desktop::TypeKeyHere(*dialog, key));
            ExpectActed(key.name, field);
        }
    }
}

// A field that takes no typing lets nothing compose, on the desktop: after a dead acute the keys
// act at once, in a read-only field and in the read-only log.
TEST_F(ComposingFieldTest, InAReadOnlyFieldTheKeysActAtOnceAfterADeadKey) {
    dialog->numberEdit.SetReadOnly(TRUE);
    for (const int id : {example::kNumberEdit, example::kLog}) {
        for (const char* name : {"Escape", "Return", "Tab"}) {
            SCOPED_TRACE(std::to_string(id) + ", " + name);
            wxTextCtrl& field = TextOf(id);
            ASSERT_TRUE(FocusAtEnd(field));
            ASSERT_TRUE(desktop::TypeKeyHere(*dialog, kDeadAcute));
            dialog->events.clear();
            ASSERT_TRUE(desktop::TypeKeyHere(*dialog, {name}));
            ExpectActed(name, field);
        }
    }
}

}  // namespace
