// A reader that demands a login: the authentication dialog during a detection (the right key,
// a wrong key, Cancel), what the wizard keeps of the accepted key and what it wipes, and the
// dialog's own rules for the key type, the key's length and its characters, also for text
// dropped on the key field or composed in it, and Escape, Enter and Tab left to the input method
// while it composes there.
#include <wx/textctrl.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "datamodel/hex_text.h"
#include "platform/ascii.h"
#include "tests/ui/desktop_input.h"
#include "tests/ui/foreign_drop.h"
#include "tests/wizard/detect_page_fixture.h"
#include "wizard/dialogs/reader_authent_dialog.h"
#include "wizard/resources/reader_authent_template.h"

namespace detect_test {
namespace {

constexpr char kKeyField[] = "03 10 50 03 32 00 00";

class ReaderAuthentTest : public DetectPageTest {
protected:
    static CWnd& Item(CDialog& dialog, int id) { return *dialog.GetDlgItem(id); }
    static std::string KeyFieldText(CDialog& dialog) {
        return Item(dialog, IDC_AUTHENT_KEY).GetWindowText();
    }
    static void TypeKey(CDialog& dialog, const std::string& key) {
        ui::testing::Type(Item(dialog, IDC_AUTHENT_KEY), key);
        ui::testing::LeaveField(Item(dialog, IDC_AUTHENT_KEY));
    }
    static void SelectKeyType(CDialog& dialog, int keyType) {
        ui::testing::SelectEntry(Item(dialog, IDC_AUTHENT_KEY_TYPE), keyType);
    }
    static void ClickLogin(CDialog& dialog) { ui::testing::Click(Item(dialog, IDC_AUTHENT_LOGIN)); }
    static void CancelDialog(CDialog& dialog) { ui::testing::Click(Item(dialog, IDCANCEL)); }

    // The 32 key bytes that the reader object's request fields hold, as text.
    std::string RequestKey() {
        std::string digits;
        reader.GetDataById(kKeyField, &digits);
        return digits;
    }

    // A locked reader on TCP/IP with `key` (bytes from the text).
    const sim::Simulator& StartLockedReader(const std::string& key) {
        sim::SimOptions options = ReaderOfType(83);
        options.loginKey = KeyBytes(key);
        return StartReader(options, Transport::kTcp);
    }
    void DetectOverTcp(const sim::Simulator& simulator) {
        SelectPort(IDC_PORT_TCP);
        SetTcpTarget(simulator);
        Detect();
    }

    // Shows the dialog with "AES 128 Bit" and its 32 digits typed into the key field, which
    // `body` is given; cancels the dialog after it. No message box comes.
    void WithAFullKeyField(const std::string& key,
                           const std::function<void(CDialog& shown, CEdit& field)>& body) {
        QSDM_FwUpdDlgReaderAuthent dialog;
        dialog.reader = &reader;
        ui::testing::ModalScript script;
        script.Then([&](CDialog& shown) {
            SelectKeyType(shown, 0);
            TypeKey(shown, key);
            body(shown, static_cast<CEdit&>(Item(shown, IDC_AUTHENT_KEY)));
            CancelDialog(shown);
        });
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_TRUE(MessageTexts().empty());
    }
};

TEST_F(ReaderAuthentTest, TheRightKeyLogsInAndIsRecordedForLaterLogins) {
    const std::string key = KeyText(32, 0xA0);
    const sim::Simulator& simulator = StartLockedReader(key);
    RunWizard([&] {
        OpenDetectPage();
        Dialogs().Then([&](CDialog& dialog) {
            // A masked key field, empty, for an AES 256 key.
            EXPECT_TRUE(Item(dialog, IDC_AUTHENT_KEY).GetWxWindow()->HasFlag(wxTE_PASSWORD));
            EXPECT_EQ("AES 256 Bit", Item(dialog, IDC_AUTHENT_KEY_TYPE).GetWindowText());
            EXPECT_EQ("32", Item(dialog, IDC_AUTHENT_KEY_LENGTH).GetWindowText());
            EXPECT_EQ("", KeyFieldText(dialog));
            // Typed in lower case; Enter in the field logs in with what it holds.
            ui::testing::Type(Item(dialog, IDC_AUTHENT_KEY), platform::ToLowerAscii(key));
            ui::testing::PressKey(Item(dialog, IDC_AUTHENT_KEY), ui::testing::Key::Enter);
        });
        DetectOverTcp(simulator);
        EXPECT_TRUE(simulator.LoggedIn());
        EXPECT_EQ(std::vector<std::string>{"RV KDR14.xx | VORN Desktop Reader | 65537 | 2.1.0"},
                  Rows());
        EXPECT_TRUE(NextEnabled());
        EXPECT_TRUE(g_ConnectionSettings.authUsed);
        EXPECT_EQ(2, g_ConnectionSettings.authKeyType);
        EXPECT_EQ(key, g_ConnectionSettings.authKey);
        // The key does not stay in the reader object's request fields.
        EXPECT_EQ(std::string(64, '0'), RequestKey());
        EXPECT_TRUE(MessageTexts().empty());
        // The key reaches no file of the wizard.
        EXPECT_EQ(std::string::npos, SettingsText().find(key));
        ClickCancel();
    });
}

TEST_F(ReaderAuthentTest, AWrongKeyIsRefusedAndTheDialogStaysUntilCancel) {
    const std::string key = KeyText(32, 0x10);
    const sim::Simulator& simulator = StartLockedReader(key);
    RunWizard([&] {
        OpenDetectPage();
        Dialogs().Then([&](CDialog& dialog) {
            TypeKey(dialog, KeyText(32, 0x11));
            ClickLogin(dialog);
            EXPECT_TRUE(dialog.IsWindowVisible());
            CancelDialog(dialog);
        });
        DetectOverTcp(simulator);
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ(0u, texts[0].find("Statusbyte:...0x13\n\n")) << texts[0];
        EXPECT_EQ("No Reader detected", texts[1]);
        EXPECT_FALSE(simulator.LoggedIn());
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(NextEnabled());
        EXPECT_FALSE(g_ConnectionSettings.authUsed);
        ClickCancel();
    });
}

TEST_F(ReaderAuthentTest, CancelEndsTheDetectionAndTheNextReaderGetsNoKeyOffered) {
    const std::string key = KeyText(16, 0x40);
    sim::SimOptions options = ReaderOfType(83);
    options.loginKey = KeyBytes(key);
    const sim::Simulator& simulator = StartReader(options, Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        Dialogs().Then([&](CDialog& dialog) { CancelDialog(dialog); });
        DetectOverTcp(simulator);
        EXPECT_EQ(std::vector<std::string>{"No Reader detected"}, MessageTexts());
        EXPECT_FALSE(NextEnabled());

        // An AES 128 key logs in; the next showing starts empty again.
        Dialogs().Then([&](CDialog& dialog) {
            SelectKeyType(dialog, 0);
            EXPECT_EQ("16", Item(dialog, IDC_AUTHENT_KEY_LENGTH).GetWindowText());
            TypeKey(dialog, key);
            ClickLogin(dialog);
        });
        Detect();
        EXPECT_TRUE(NextEnabled());
        EXPECT_EQ(0, g_ConnectionSettings.authKeyType);
        EXPECT_EQ(key, g_ConnectionSettings.authKey);

        QSDM_FwUpdDlgReaderAuthent again;
        again.reader = &reader;
        Dialogs().Then([&](CDialog& dialog) {
            EXPECT_EQ("", KeyFieldText(dialog));
            EXPECT_EQ("AES 256 Bit", Item(dialog, IDC_AUTHENT_KEY_TYPE).GetWindowText());
            CancelDialog(dialog);
        });
        EXPECT_EQ(IDCANCEL, again.DoModal());
        ClickCancel();
    });
}

// The dialog on a reader object without a connection.
TEST_F(ReaderAuthentTest, KeyTypeLengthAndCharactersAreCheckedBeforeAnythingIsSent) {
    const std::string key = KeyText(32, 0x01);
    RunWizard([&] {
        // Work posted while the wizard's own script step runs waits for the queue's next
        // wake-up; a pump gives it one, so that the dialog below gets its step.
        ui::testing::PumpFor(std::chrono::milliseconds(1));
        QSDM_FwUpdDlgReaderAuthent dialog;
        dialog.reader = &reader;
        Dialogs().Then([&](CDialog& shown) {
            // Shorter key types cut the key; a longer one shows the stored digits again.
            TypeKey(shown, key);
            SelectKeyType(shown, 0);
            EXPECT_EQ(key.substr(0, 32), KeyFieldText(shown));
            EXPECT_EQ("16", Item(shown, IDC_AUTHENT_KEY_LENGTH).GetWindowText());
            SelectKeyType(shown, 1);
            EXPECT_EQ(key.substr(0, 48), KeyFieldText(shown));
            SelectKeyType(shown, 2);
            EXPECT_EQ(key, KeyFieldText(shown));

            // What the reader object is asked to send, and whether it is.
            TypeKey(shown, "");
            ClickLogin(shown);
            TypeKey(shown, key.substr(0, 31));
            ClickLogin(shown);
            TypeKey(shown, key.substr(0, 30) + "XY" + key.substr(32));
            ClickLogin(shown);
            TypeKey(shown, key);
            ClickLogin(shown);
            EXPECT_TRUE(shown.IsWindowVisible());
            CancelDialog(shown);
        });
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(5u, texts.size());
        EXPECT_EQ("Key has not enough chars.\n64 chars expected to build a valid authent key",
                  texts[0]);
        EXPECT_EQ("Key length must be even number of chars", texts[1]);
        EXPECT_EQ("No Hex String", texts[2]);  // while typed
        EXPECT_EQ("No Hex String", texts[3]);  // and again at the login
        EXPECT_EQ(MB_ICONEXCLAMATION, boxes.Calls()[2].type & MB_ICONMASK);
        // No port: the error with its hint.
        EXPECT_EQ(std::string("Errorcode:...-111") + reader.ErrorTextOf(-111) +
                      "\n\nUndefined Communication Mode",
                  texts[4]);
        ClickCancel();
    });
}

// The key field holds no more than the key type's digits: a key typed on the keyboard into a
// full field goes nowhere, and the insertion point stays where the user put it.
TEST_F(ReaderAuthentTest, AFullKeyFieldRefusesAFurtherKeyAndKeepsItsInsertionPoint) {
    const std::string key = KeyText(16, 0x10);
    WithAFullKeyField(key, [&](CDialog& shown, CEdit& field) {
        ASSERT_TRUE(desktop::TypeKey(field, {"Home"}));
        for (int step = 0; step < 3; ++step) {
            ASSERT_TRUE(desktop::TypeKeyHere(field, {"Right"}));
        }
        ASSERT_TRUE(desktop::TypeTextHere(field, "b"));
        EXPECT_EQ(key, KeyFieldText(shown));
        int start = -1;
        int end = -1;
        field.GetSel(start, end);
        EXPECT_EQ(3, start);
        EXPECT_EQ(3, end);
    });
}

// A full key field, and text it cannot take: "abc" dragged from another program's text field
// and moved there stays in that program, and a dead acute followed by "e" leaves no accent
// pending, so that Ctrl+A and a new key replace the key as typed.
TEST_F(ReaderAuthentTest, AFullKeyFieldLeavesWhatItRefusesWhereItCameFrom) {
    const std::string key = KeyText(16, 0x10);
    WithAFullKeyField(key, [&](CDialog& shown, CEdit& field) {
        auto& text = *static_cast<wxTextCtrl*>(field.GetWxWindow());
        const desktop::Spot middle{text.GetSize().x / 2, text.GetSize().y / 2};
        for (const bool move : {true, false}) {
            SCOPED_TRACE(move ? "moved" : "copied");
            const desktop::ForeignDropEnd end =
                desktop::DropFromAnotherClient(text, middle, "abc", move);
            ui::testing::PumpFor(std::chrono::milliseconds(0));
            desktop::ExpectDropEnd(end, false, move);
            EXPECT_EQ(key, KeyFieldText(shown));
        }

        ASSERT_TRUE(desktop::TypeKey(field, {"End"}));
        ASSERT_TRUE(desktop::TypeKeyHere(field, {"dead_acute"}));
        ASSERT_TRUE(desktop::TypeTextHere(field, "e"));
        EXPECT_EQ(key, KeyFieldText(shown));
        // The field masks its characters: it shows one for each, and nothing else.
        EXPECT_EQ(key.size(), wxString::FromUTF8(desktop::TextShown(text)).length());
        ASSERT_TRUE(desktop::TypeKeyHere(field, {"a", false, true, false}));
        ASSERT_TRUE(desktop::TypeTextHere(field, "ab12"));
        EXPECT_EQ("AB12", KeyFieldText(shown));
    });
}

// A full key field and a dead acute pending: Escape, Enter and Tab end only the composition,
// whose accent the full field refuses. The dialog stays with the focus in the key field, which
// shows a mask character for each of its own characters and nothing else, and no login is tried
// (Enter would press Login). Escape then, with nothing composing, ends the dialog as Cancel does.
TEST_F(ReaderAuthentTest, EscapeEnterAndTabWhileTheKeyComposesEndOnlyTheComposition) {
    const std::string key = KeyText(16, 0x10);
    WithAFullKeyField(key, [&](CDialog& shown, CEdit& field) {
        auto& text = *static_cast<wxTextCtrl*>(field.GetWxWindow());
        const desktop::Key keys[] = {{"Escape"}, {"Return"}, {"Tab"}, {"Tab", false, false, true}};
        for (const desktop::Key& pressed : keys) {
            SCOPED_TRACE(std::string(pressed.shift ? "Shift+" : "") + pressed.name);
            ASSERT_TRUE(desktop::TypeKey(field, {"End"}));
            ASSERT_TRUE(desktop::TypeKeyHere(field, {"dead_acute"}));
            ASSERT_TRUE(desktop::TypeKeyHere(field, pressed));
            ASSERT_TRUE(shown.IsWindowVisible());
            EXPECT_EQ(&text, wxWindow::FindFocus());
            EXPECT_EQ(key, KeyFieldText(shown));
            EXPECT_EQ(key.size(), wxString::FromUTF8(desktop::TextShown(text)).length());
            EXPECT_TRUE(MessageTexts().empty());
        }
        ASSERT_TRUE(desktop::TypeKeyHere(field, {"Escape"}));
        EXPECT_FALSE(shown.IsWindowVisible());
    });
}

}  // namespace
}  // namespace detect_test
