// The Detect page's number fields and address beyond the keyboard alone: text dropped from
// another application that a field refuses stays there, also when it was moved; a digit dragged
// within a field is judged on what the move leaves; and a dead key followed by a key that makes
// a character the field refuses leaves nothing pending, so that what is typed next reaches the
// field, and the settings file, as typed; Escape, Enter and Tab while a dead key is pending end
// only the composition.
#include <wx/textctrl.h>
#include <wx/window.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/desktop_input.h"
#include "tests/ui/foreign_drop.h"
#include "tests/wizard/detect_page_fixture.h"

namespace detect_test {
namespace {

const desktop::Key kSelectAll{"a", false, true, false};
const desktop::Key kDeadAcute{"dead_acute"};

// A field of the page: an edit by its ID, or the address's first field (kAddressField).
constexpr int kAddressField = 0;

class DetectFieldsTest : public DetectPageTest {
protected:
    wxTextCtrl& FieldText(int id) {
        if (id != kAddressField) {
            return *static_cast<wxTextCtrl*>(PageControl(id).GetWxWindow());
        }
        for (wxWindow* child : Page().ipAddressCtrl.GetWxWindow()->GetChildren()) {
            if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
                return *field;
            }
        }
        throw std::logic_error("the address has no fields");
    }
    // The port type under which the field takes input.
    static int PortTypeOf(int id) { return id == IDC_BUS_ADDRESS ? IDC_PORT_COM : IDC_PORT_TCP; }
    std::string Address() {
        BYTE fields[4] = {};
        Page().ipAddressCtrl.GetAddress(fields[0], fields[1], fields[2], fields[3]);
        return std::to_string(fields[0]) + "." + std::to_string(fields[1]) + "." +
               std::to_string(fields[2]) + "." + std::to_string(fields[3]);
    }
    // Puts a text into the field as the program does; the address keeps 0.0.1 behind it.
    void SetField(int id, const std::string& text) {
        if (id == kAddressField) {
            Page().ipAddressCtrl.SetAddress(0, 0, 0, 1);
            FieldText(id).ChangeValue(text);
        } else {
            PageControl(id).SetWindowText(text);
        }
    }
    // Under the port type that the field takes input in, the field with `text` and a dead acute
    // pending at its end; answers the control that holds the field.
    CWnd& ComposeAtEnd(int id, const std::string& text) {
        SelectPort(PortTypeOf(id));
        SetField(id, text);
        CWnd& control = PageControl(id == kAddressField ? IDC_IP_ADDRESS : id);
        EXPECT_TRUE(desktop::TypeKey(control, {"End"}));
        EXPECT_TRUE(desktop::TypeKeyHere(control, kDeadAcute));
        return control;
    }
    std::string BusAddressSetting() {
        const std::string settings = SettingsText();
        const std::size_t key = settings.find("BusAdr=");
        return key == std::string::npos
                   ? std::string()
                   : settings.substr(key + 7, settings.find('\n', key) - key - 7);
    }
};

// "abc" dragged from another program's text field, moved or copied, onto the port and the bus
// address: each field keeps its number, the other program keeps its text, and no range message
// comes. Digits dropped at a field's end go in there, and a move of them is deleted at its
// source.
TEST_F(DetectFieldsTest, TextThatAFieldRefusesStaysWithTheProgramItWasDraggedFrom) {
    const desktop::FieldDrop cases[] = {
        {IDC_TCP_PORT, "10001", "abc", true, nullptr},
        {IDC_TCP_PORT, "10001", "abc", false, nullptr},
        {IDC_TCP_PORT, "1000", "1", true, "10001"},
        {IDC_BUS_ADDRESS, "255", "abc", true, nullptr},
        {IDC_BUS_ADDRESS, "255", "1 ", true, nullptr},
        {IDC_BUS_ADDRESS, "1", "2", true, "12"},
    };
    RunWizard([&] {
        OpenDetectPage();
        for (const desktop::FieldDrop& drop : cases) {
            SCOPED_TRACE(drop.Name());
            SelectPort(PortTypeOf(drop.field));
            SetField(drop.field, drop.text);
            wxTextCtrl& field = FieldText(drop.field);
            const desktop::ForeignDropEnd end = desktop::DropFromAnotherClient(
                field, {field.GetSize().x - 2, field.GetSize().y / 2}, drop.dropped, drop.move);
            ui::testing::PumpFor(std::chrono::milliseconds(0));
            desktop::ExpectDropEnd(end, drop.Taken(), drop.move);
            const std::string left = drop.Kept();
            EXPECT_EQ(left, PageControl(drop.field).GetWindowText());
            if (drop.field == IDC_BUS_ADDRESS) {
                EXPECT_EQ(left, BusAddressSetting());
            }
        }
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

// A digit dragged to the end of its field: the bus address 52 becomes 25 with no range message
// about a 525 between, and the address's 26 becomes 62, not 255 with a message about 262.
TEST_F(DetectFieldsTest, ADigitMovedWithinAFieldIsJudgedOnWhatTheMoveLeaves) {
    struct Case {
        int field;
        const char* text;
        const char* left;
    };
    const Case cases[] = {
        {IDC_BUS_ADDRESS, "52", "25"},
        {IDC_TCP_PORT, "10001", "00011"},
        {kAddressField, "26", "62"},
        {kAddressField, "52", "25"},
    };
    RunWizard([&] {
        OpenDetectPage();
        for (const Case& move : cases) {
            SCOPED_TRACE(std::string(move.text) + " leaves " + move.left);
            SelectPort(PortTypeOf(move.field));
            SetField(move.field, move.text);
            wxTextCtrl& field = FieldText(move.field);
            field.SetFocus();
            ui::testing::PumpFor(std::chrono::milliseconds(0));
            field.SetSelection(0, 1);
            EXPECT_EQ(desktop::DragEnd::kDropped,
                      desktop::DragMouse(field, desktop::CharacterSpot(field, 0), field,
                                         {field.GetSize().x - 2, field.GetSize().y / 2}, false));
            ui::testing::PumpFor(std::chrono::milliseconds(0));
            EXPECT_EQ(move.left, field.GetValue().ToStdString());
            if (move.field == IDC_BUS_ADDRESS) {
                EXPECT_EQ(move.left, BusAddressSetting());
            }
        }
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

// At the end of a field, a dead acute and then "e": the field refuses the "é" and shows exactly
// its number, with no accent left pending, after Tab too. Back in the field, Ctrl+A selects the
// number and what is typed replaces it: the address that Detect would search is 9.0.0.1, not
// 127.9.0.1, and the port 10472, not 104710472.
TEST_F(DetectFieldsTest, ARefusedComposedCharacterLeavesNothingPending) {
    struct Case {
        int field;
        const char* text;
        const char* typedAfter;
        const char* left;  // the address, or the field's text
    };
    const Case cases[] = {
        {kAddressField, "127", "9", "9.0.0.1"},
        {IDC_TCP_PORT, "10471", "10472", "10472"},
        {IDC_BUS_ADDRESS, "147", "12", "12"},
    };
    RunWizard([&] {
        OpenDetectPage();
        for (const Case& typed : cases) {
            SCOPED_TRACE(std::string(typed.text) + ", then " + typed.typedAfter);
            CWnd& control = ComposeAtEnd(typed.field, typed.text);
            wxTextCtrl& field = FieldText(typed.field);
            ASSERT_TRUE(desktop::TypeTextHere(control, "e"));
            EXPECT_EQ(typed.text, field.GetValue().ToStdString());
            EXPECT_EQ(typed.text, desktop::TextShown(field));
            ASSERT_TRUE(desktop::TypeKeyHere(control, {"Tab"}));
            EXPECT_EQ(typed.text, desktop::TextShown(field));
            // Back at the field's end.
            ASSERT_TRUE(desktop::TypeKey(control, {"End"}));
            ASSERT_TRUE(desktop::TypeKeyHere(control, kSelectAll));
            ASSERT_TRUE(desktop::TypeTextHere(control, typed.typedAfter));
            EXPECT_EQ(typed.left, typed.field == kAddressField
                                      ? Address()
                                      : PageControl(typed.field).GetWindowText());
            if (typed.field == IDC_BUS_ADDRESS) {
                EXPECT_EQ(typed.left, BusAddressSetting());
            }
        }
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

// In each field of the page, a number and a dead acute pending: Escape, Enter and Tab end only
// the composition, which the field refuses to take an accent from. The wizard stays on the page
// with the focus in the field, which shows its number with nothing pending, and no search starts
// (Enter would press Detect; the address leads to this machine all the same). Escape then, with
// nothing composing, ends the wizard as Cancel does.
TEST_F(DetectFieldsTest, EscapeEnterAndTabWhileAFieldComposesEndOnlyTheComposition) {
    struct Case {
        int field;
        const char* text;
    };
    const Case cases[] = {
        {kAddressField, "127"},
        {IDC_TCP_PORT, "12"},
        {IDC_BUS_ADDRESS, "12"},
    };
    const desktop::Key keys[] = {{"Escape"}, {"Return"}, {"Tab"}, {"Tab", false, false, true}};
    RunWizard([&] {
        OpenDetectPage();
        for (const Case& typed : cases) {
            for (const desktop::Key& key : keys) {
                SCOPED_TRACE(std::to_string(typed.field) + ", " + (key.shift ? "Shift+" : "") +
                             key.name);
                Page().ipAddressCtrl.SetAddress(127, 0, 0, 1);
                CWnd& control = ComposeAtEnd(typed.field, typed.text);
                wxTextCtrl& field = FieldText(typed.field);
                ASSERT_TRUE(desktop::TypeKeyHere(control, key));
                ASSERT_TRUE(frame->IsWindowVisible());
                EXPECT_EQ(WizardStep::Detect, frame->step);
                EXPECT_FALSE(Page().SearchRuns());
                EXPECT_EQ(&field, wxWindow::FindFocus());
                EXPECT_EQ(typed.text, field.GetValue().ToStdString());
                EXPECT_EQ(typed.text, desktop::TextShown(field));
            }
        }
        EXPECT_TRUE(MessageTexts().empty());
        ASSERT_TRUE(desktop::TypeKeyHere(PageControl(IDC_BUS_ADDRESS), {"Escape"}));
        closeRequested = !frame->IsWindowVisible();
        EXPECT_TRUE(closeRequested) << "the wizard is still open";
    });
}

}  // namespace
}  // namespace detect_test
