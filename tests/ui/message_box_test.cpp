// Message boxes as the toolkit shows them: wide enough for the title bar to show the caption
// whole, answered by their buttons; a long line breaks within a comfortable width and a text
// taller than the screen scrolls, while a short message looks as the toolkit's own box does. A
// screenshot of each is kept with the test run.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

// The generic dialog's header needs the base class first.
#include <wx/generic/msgdlgg.h>

#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_peer.h"
#include "tests/platform/test_output.h"
#include "tests/ui/shown_message_box.h"

namespace {

using shown_box::OpenBox;
using shown_box::Printed;

std::string Screenshot(const std::string& name) {
    return vorn_test::TestOutputFile(VORN_UI_TEST_OUTPUT, name + ".png");
}

// `count` words of the sentence's kind, one line: about seven characters a word.
std::string LongSentence(int count) {
    std::string text;
    for (int word = 0; word < count; ++word) {
        text += (word > 0 ? " " : "") + std::string(word % 3 == 0 ? "reader" : "firmware");
    }
    return text;
}

// The lines of `text` that hold something: the toolkit draws an empty line as a gap.
std::vector<std::string> LinesWithText(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) {
            lines.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return lines;
}

struct Measured {
    bool found = false;
    int boxWidth = 0;
    int titleWidth = 0;
    int lineHeight = 0;
};

TEST(MessageBoxes, AreWideEnoughForTheTitleBarToShowTheCaptionWhole) {
    const struct {
        const char* caption;
        const char* text;
        UINT type;
        int answer;
    } kBoxes[] = {
        {"VORNFlashWizard", "No Reader detected", MB_OK, IDOK},
        {"VORNFlashWizard", "No Reader detected", MB_OK | MB_ICONEXCLAMATION, IDOK},
        {"VORN Firmware Update Wizard  -  Version 8.2.0", "Restart?", MB_YESNO | MB_ICONQUESTION,
         IDNO},
        {"Info", "The Reader signals EEPROM-Error\n", MB_OKCANCEL, IDCANCEL},
    };
    int index = 0;
    for (const auto& box : kBoxes) {
        SCOPED_TRACE(box.caption);
        const std::string screenshot = vorn_test::TestOutputFile(
            VORN_UI_TEST_OUTPUT, "message-box-" + std::to_string(index++) + ".png");
        Measured measured;
        const ui::testing::ModalsShownForReal real;
        // Runs inside the box's modal loop.
        ui::Post([&] {
            wxDialog* dialog = nullptr;
            if (!ui::testing::PumpUntil(
                    [&] { return (dialog = OpenBox(box.caption)) != nullptr; })) {
                return;
            }
            measured.found = true;
            measured.boxWidth = dialog->GetSize().x;
            // The desktop draws the caption in the bold face of its interface font.
            const wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
            dialog->GetTextExtent(dialog->GetTitle(), &measured.titleWidth, &measured.lineHeight,
                                  nullptr, nullptr, &bold);
            ui::testing::PumpFor(std::chrono::milliseconds(200));  // let it paint
            ui::testing::SaveScreenshot(*dialog, screenshot);
            const int wxAnswer = box.answer == IDNO       ? wxID_NO
                                 : box.answer == IDCANCEL ? wxID_CANCEL
                                                          : wxID_OK;
            dialog->EndModal(wxAnswer);
        });
        EXPECT_EQ(box.answer, MessageBox(nullptr, box.text, box.caption, box.type));
        ASSERT_TRUE(measured.found);
        // Beside the caption, the title bar's buttons: at least a line's height each, up to
        // three at either end of a caption that stands in the middle.
        EXPECT_GE(measured.boxWidth, measured.titleWidth + 6 * measured.lineHeight)
            << "title " << measured.titleWidth << ", line " << measured.lineHeight;
    }
}

// A box that the program ends before the user answers: it goes from the screen and answers what
// the program gave, as if the user had.
TEST(MessageBoxes, AnEndableBoxEndsWithTheAnswerTheProgramGives) {
    EndableMessageBox box;
    const ui::testing::ModalsShownForReal real;
    box.End(IDOK);  // none shown: nothing happens
    EXPECT_FALSE(box.IsShown());
    bool foundOpen = false;
    bool shownMeanwhile = false;
    ui::Post([&] {
        foundOpen = ui::testing::PumpUntil([] { return OpenBox("Info") != nullptr; });
        shownMeanwhile = box.IsShown();
        box.End(IDNO);
        box.End(IDYES);  // ended already: changes nothing
    });
    EXPECT_EQ(IDNO, box.Show(nullptr, "The update has ended.", "Info", MB_YESNO));
    EXPECT_TRUE(foundOpen);
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_FALSE(box.IsShown());
    EXPECT_TRUE(ui::testing::PumpUntil([] { return OpenBox("Info") == nullptr; }));
}

}  // namespace

namespace {

// A line too long for a box breaks, at its spaces or, in a word longer than a line, where it
// must; the box stays narrower than the screen, at a comfortable line length, and shows every
// character of its text.
TEST(MessageBoxes, ALongLineBreaksWithinAComfortableWidthAndShowsEveryCharacter) {
    const std::string path = "/" + std::string(120, 'd') + "/" + std::string(140, 'e') + ".txt";
    const struct {
        const char* name;
        std::string text;
        UINT type;
    } kTexts[] = {
        {"sentence", LongSentence(40), MB_OK | MB_ICONEXCLAMATION},
        {"path", "The log file lies in the folder\n" + path, MB_OK},
        {"sentence-and-path", LongSentence(30) + "\n\n" + path + " " + LongSentence(5),
         MB_OKCANCEL | MB_ICONQUESTION},
    };
    for (const auto& entry : kTexts) {
        SCOPED_TRACE(entry.name);
        const shown_box::ShownBox shown =
            shown_box::Show(entry.text, "VORNFlashWizard", entry.type,
                            Screenshot(std::string("long-") + entry.name));
        ASSERT_TRUE(shown.found);
        EXPECT_EQ("", shown.hidden);
        EXPECT_EQ(Printed(entry.text), Printed(shown.lines));
        EXPECT_GT(shown.lines.size(), LinesWithText(entry.text).size());
        EXPECT_TRUE(shown.screen.Contains(shown.box))
            << "box " << shown.box.width << " wide, screen " << shown.screen.width;
        EXPECT_LT(shown.box.width, shown.screen.width * 3 / 4);
        // A comfortable line: no wider than about a hundred characters.
        EXPECT_LE(shown.widestLine, 100 * shown.averageCharWidth);
        EXPECT_FALSE(shown.scrolls);
    }
}

// A long line of characters that are each made of several code points (a flag of two regional
// indicators, a woman and a laptop joined by a zero-width joiner, a letter with its accents)
// breaks only between two of them, as a folder name of such characters must.
TEST(MessageBoxes, ALongLineBreaksOnlyBetweenTheCharactersTheUserSees) {
    const struct {
        const char* name;
        std::vector<std::string> characters;
    } kTexts[] = {
        {"flags", {"🇩🇪", "🇫🇷", "🇯🇵"}},
        {"joined", {"👩‍💻"}},
        {"accented", {"e\u0301\u0323", "a\u0308"}},
    };
    for (const auto& entry : kTexts) {
        SCOPED_TRACE(entry.name);
        std::string text;
        for (int index = 0; index < 150; ++index) {
            text += entry.characters[index % entry.characters.size()];
        }
        const shown_box::ShownBox shown = shown_box::Show(
            text, "VORNFlashWizard", MB_OK, Screenshot(std::string("clusters-") + entry.name));
        ASSERT_TRUE(shown.found);
        EXPECT_EQ("", shown.hidden);
        EXPECT_GT(shown.lines.size(), 1u);
        EXPECT_TRUE(shown.screen.Contains(shown.box));
        // Each line is made of whole characters, the next ones of the text, and together the
        // lines are the text.
        std::string joined;
        std::size_t next = 0;
        for (const std::string& line : shown.lines) {
            std::size_t at = 0;
            for (; at < line.size(); ++next) {
                const std::string& character = entry.characters[next % entry.characters.size()];
                if (line.compare(at, character.size(), character) != 0) {
                    break;
                }
                at += character.size();
            }
            EXPECT_EQ(line.size(), at) << "a line breaks inside a character: \"" << line << "\"";
            joined += line;
        }
        EXPECT_EQ(text, joined);
    }
}

// Texts of about 5 KB of English and Hebrew words, each with one combining mark (an acute)
// written after a space that follows a Hebrew word, at one of many places along the text: the
// box shows each, keeps the space and its mark together and shows every character.
TEST(MessageBoxes, ASpaceThatCarriesAMarkAfterAHebrewWordShowsWhole) {
    const std::vector<std::string> kWords = {"reader", "firmware", "שלום", "update", "קובץ",
                                             "file",   "מסד",      "of",   "נתונים", "folder"};
    std::string words;
    for (std::size_t word = 0; words.size() < 5000; ++word) {
        words += (word > 0 ? " " : "") + kWords[(word * 7) % kWords.size()];
    }
    std::vector<std::size_t> afterHebrew;  // the spaces that follow a Hebrew letter
    for (std::size_t at = 1; at + 1 < words.size(); ++at) {
        if (words[at] == ' ' && static_cast<unsigned char>(words[at - 1]) >= 0x80) {
            afterHebrew.push_back(at);
        }
    }
    const std::string kMark = "\u0301";
    for (std::size_t place = 0; place < afterHebrew.size(); place += afterHebrew.size() / 24) {
        const std::size_t space = afterHebrew[place];
        SCOPED_TRACE("the mark after byte " + std::to_string(space));
        const std::string text = words.substr(0, space + 1) + kMark + words.substr(space + 1);
        const shown_box::ShownBox shown = shown_box::Show(text, "VORNFlashWizard", MB_OK);
        ASSERT_TRUE(shown.found);
        EXPECT_EQ("", shown.hidden);
        EXPECT_EQ(Printed(text), Printed(shown.lines));
        for (const std::string& line : shown.lines) {
            EXPECT_NE(0u, line.rfind(kMark, 0)) << "a line opens with the mark alone";
        }
    }
}

// The toolkit's own box for a text, with an extended message below it (none when empty),
// measured while it is open: its size, and where each of its labels stands.
struct ToolkitBox {
    wxSize size;
    std::vector<int> labelTops;
};
ToolkitBox ToolkitBoxOf(const std::string& text, const std::string& extendedMessage,
                        const std::string& caption, long style) {
    wxGenericMessageDialog box(nullptr, ui::detail::FromUtf8(text), ui::detail::FromUtf8(caption),
                               style);
    box.SetExtendedMessage(ui::detail::FromUtf8(extendedMessage));
    ToolkitBox measured;
    ui::Post([&] {
        if (ui::testing::PumpUntil([&] { return box.IsShownOnScreen(); })) {
            measured.size = box.GetSize();
            for (wxWindow* child : box.GetChildren()) {
                if (dynamic_cast<wxStaticText*>(child) != nullptr) {
                    measured.labelTops.push_back(shown_box::TopInBox(*child));
                }
            }
        }
        box.EndModal(wxID_OK);
    });
    box.ShowModal();
    return measured;
}

// A message that fits is drawn line by line as written, its own line breaks, spaces and empty
// lines all, the ones that open it too, in a box of the size the toolkit's own box has for it,
// with each line where the toolkit's box has it. So is a box with an extended message, which
// only a box made directly has.
TEST(MessageBoxes, AShortMessageKeepsTheLookOfTheToolkitsBox) {
    const struct {
        const char* name;
        std::string text;
        std::string extendedMessage;
        UINT type;
        long style;
    } kTexts[] = {
        {"one-line", "The connection to the Reader failed.\nError in Modul TCP/IP: no answer", "",
         MB_OK, wxOK},
        {"trailing-spaces",
         "The update of the RV VRX.GHW430 Reader cannot   \r\nbe done via serial port.   \r\n\n"
         "Please connect the Reader via USB or TCP/IP   \r\nand start the update process "
         "again.   \r\n",
         "", MB_OK | MB_ICONEXCLAMATION, wxOK | wxICON_EXCLAMATION},
        {"long-own-lines",
         "Do you really want to cancel the update process?\n"
         "If you cancel the update process, then the reader is damaged and the update can't be "
         "repeated.\n"
         "In this case you must get in contact with your distributor\n",
         "", MB_YESNO | MB_ICONQUESTION, wxYES_NO | wxICON_QUESTION},
        {"empty-line-first",
         "\n               I M P O R T A N T   N O T E !!\n\n"
         "The update of the RV VRX.GHW410 Reader cannot be done   \n"
         "using this version of the VORNFlashWizzard.  \n\n"
         "The update must be done with version 05.01.05 of the   \nVORNFlashWizard.  \n",
         "", MB_OK, wxOK},
        {"empty-lines-first", "\n\nNo Reader detected\n\nsecond", "", MB_OK, wxOK},
        {"only-empty-lines", "\n\n\n", "", MB_OK | MB_ICONINFORMATION, wxOK | wxICON_INFORMATION},
        {"extended", "The Reader signals EEPROM-Error",
         "\nPlease repeat the update.\n\nIf the error stays, contact your distributor.", MB_OK,
         wxOK},
    };
    for (const auto& entry : kTexts) {
        SCOPED_TRACE(entry.name);
        const std::string screenshot = Screenshot(std::string("short-") + entry.name);
        const shown_box::ShownBox shown =
            entry.extendedMessage.empty()
                ? shown_box::Show(entry.text, "Info", entry.type, screenshot)
                : shown_box::ShowDirectly(entry.text, entry.extendedMessage, "Info", entry.style,
                                          screenshot);
        ASSERT_TRUE(shown.found);
        std::vector<std::string> lines = LinesWithText(entry.text);
        for (const std::string& line : LinesWithText(entry.extendedMessage)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, shown.lines);
        EXPECT_EQ("", shown.hidden);
        EXPECT_FALSE(shown.scrolls);
        const ToolkitBox toolkit =
            ToolkitBoxOf(entry.text, entry.extendedMessage, "Info", entry.style);
        EXPECT_EQ(toolkit.size, shown.box.GetSize());
        EXPECT_EQ(toolkit.labelTops, shown.labelTops);
    }
}

// An extended message (below the message, in a plainer face than the message then has) breaks
// within a comfortable width as the message does, and scrolls, with the message, where the two
// are taller than the screen; the message breaks in the face it then has.
TEST(MessageBoxes, AnExtendedMessageBreaksAndScrollsAsTheMessageDoes) {
    std::string tall;
    for (int line = 1; line <= 150; ++line) {
        tall += "Line " + std::to_string(line) + " of the report\n";
    }
    const struct {
        const char* name;
        std::string text;
        std::string extendedMessage;
        bool scrolls;
    } kTexts[] = {
        {"long", "The update has failed.", LongSentence(60), false},
        {"both-long", LongSentence(30), LongSentence(60), false},
        {"tall", "The update has failed.", tall + LongSentence(60), true},
        {"tall-message", tall + LongSentence(40), "Please repeat the update.", true},
    };
    for (const auto& entry : kTexts) {
        SCOPED_TRACE(entry.name);
        const shown_box::ShownBox shown = shown_box::ShowDirectly(
            entry.text, entry.extendedMessage, "VORNFlashWizard", wxOK | wxICON_EXCLAMATION,
            Screenshot(std::string("extended-") + entry.name));
        ASSERT_TRUE(shown.found);
        EXPECT_EQ("", shown.hidden);
        EXPECT_EQ(Printed(entry.text + entry.extendedMessage), Printed(shown.lines));
        EXPECT_GT(shown.lines.size(),
                  LinesWithText(entry.text + "\n" + entry.extendedMessage).size());
        EXPECT_TRUE(shown.screen.Contains(shown.box))
            << "box " << shown.box.width << "x" << shown.box.height << ", screen "
            << shown.screen.width << "x" << shown.screen.height;
        // A comfortable line in its own font, which is larger for the message.
        EXPECT_LE(shown.widestLineChars, 100);
        EXPECT_EQ(entry.scrolls, shown.scrolls);
    }
}

// A line broken in a long name of the other direction reads, on every line, in the direction
// its paragraph has unbroken (the label lays out each line as a paragraph of its own): a
// left-to-right message stays left to right, a right-to-left one right to left; and the text
// stays whole.
TEST(MessageBoxes, EveryLineOfABrokenParagraphReadsInItsParagraphsDirection) {
    const std::string hebrewName = shown_box::Repeated("שלום", 30);
    const std::string arabicName = shown_box::Repeated("مرحبا", 20);
    const std::string hebrewSentence = shown_box::Repeated("לא ניתן לקרוא את קובץ מסד הנתונים ", 4);
    const struct {
        const char* name;
        std::string text;
        bool rightToLeft;
    } kTexts[] = {
        {"ltr-hebrew-name",
         "Database file /home/" + hebrewName +
             "/abc/xml-database/PrimeSet_ReaderMasterDatabase.xml cannot be read.\nThe file "
             "does not exist.",
         false},
        {"ltr-arabic-names",
         "The files lie in the folder /srv/" + arabicName + " " + arabicName + " " + arabicName +
             "/logs and can be opened there.",
         false},
        {"rtl-ltr-parts",
         hebrewSentence + "/srv/firmware-updates/" + std::string(90, 'x') +
             "/PrimeSet_ReaderMasterDatabase.xml " + hebrewSentence +
             "RV KDR14.xx firmware update " + hebrewSentence,
         true},
    };
    for (const auto& entry : kTexts) {
        SCOPED_TRACE(entry.name);
        const shown_box::ShownBox shown =
            shown_box::Show(entry.text, "VORNFlashWizard", MB_OK,
                            Screenshot(std::string("direction-") + entry.name));
        ASSERT_TRUE(shown.found);
        EXPECT_EQ("", shown.hidden);
        EXPECT_GT(shown.lines.size(), LinesWithText(entry.text).size());
        EXPECT_EQ(Printed(entry.text), Printed(shown.lines));
        ASSERT_EQ(shown.lines.size(), shown.rightToLeft.size());
        for (std::size_t line = 0; line < shown.lines.size(); ++line) {
            EXPECT_EQ(entry.rightToLeft, shown.rightToLeft[line])
                << "\"" << shown.lines[line] << "\"";
        }
    }
}

// White space at the end of a line never makes the box wider than it is for the line without
// it, nor pushes a word that fits beside the others onto a line of its own: such a box shows the
// lines the text without that white space gives, also where it is tens of thousands of tabs,
// at its end or opening it. White space that fits stays as written.
TEST(MessageBoxes, WhiteSpaceAtALinesEndNeitherWidensTheBoxNorMovesAWord) {
    const std::string second = "\nThe Reader did not answer.";
    const struct {
        const char* name;
        std::string text;
        std::string shownAs;
    } kTexts[] = {
        {"tabs", "Error -412" + std::string(30, '\t') + second, "Error -412" + second},
        {"many-tabs", "Error -412" + std::string(300, '\t') + second, "Error -412" + second},
        {"tens-of-thousands-of-tabs", "Error -412" + std::string(65536, '\t') + second,
         "Error -412" + second},
        {"tabs-opening-a-line", std::string(65536, '\t') + "Error -412" + second,
         "Error -412" + second},
        {"spaces", "Error -412" + std::string(300, ' ') + second, "Error -412" + second},
        {"spaces-at-the-end", "Error -412" + std::string(300, ' '), "Error -412"},
        {"broken-line", LongSentence(40) + std::string(200, ' ') + "\t\t" + second,
         LongSentence(40) + second},
        {"fits", "Error -412\t\t" + second, "Error -412\t\t" + second},
    };
    for (const auto& entry : kTexts) {
        SCOPED_TRACE(entry.name);
        const shown_box::ShownBox shown = shown_box::Show(
            entry.text, "VORNFlashWizard", MB_OK, Screenshot(std::string("white-") + entry.name));
        const shown_box::ShownBox without =
            shown_box::Show(entry.shownAs, "VORNFlashWizard", MB_OK);
        ASSERT_TRUE(shown.found);
        ASSERT_TRUE(without.found);
        EXPECT_EQ(without.lines, shown.lines);
        EXPECT_EQ(without.box.GetSize(), shown.box.GetSize());
        EXPECT_EQ("", shown.hidden);
    }
}

// A text taller than the screen scrolls inside the box, which stays on the screen; every line
// can be scrolled into view, the last one too.
TEST(MessageBoxes, ATextTallerThanTheScreenScrollsInABoxThatStaysOnIt) {
    std::string tall;
    for (int line = 1; line <= 150; ++line) {
        tall += "Line " + std::to_string(line) + " of the report\n";
    }
    const std::string wideAndTall = tall + LongSentence(60);
    for (const std::string& text : {tall, wideAndTall}) {
        const shown_box::ShownBox shown =
            shown_box::Show(text, "VORNFlashWizard", MB_OK | MB_ICONINFORMATION,
                            Screenshot(text == tall ? "tall" : "tall-and-wide"));
        ASSERT_TRUE(shown.found);
        EXPECT_TRUE(shown.scrolls);
        EXPECT_EQ("", shown.hidden);
        EXPECT_EQ(Printed(text), Printed(shown.lines));
        EXPECT_TRUE(shown.screen.Contains(shown.box))
            << "box " << shown.box.height << " high, screen " << shown.screen.height;
        EXPECT_EQ("Line 150 of the report", shown.lines[149]);
        // As wide as its lines, whose widest is at most a comfortable line.
        EXPECT_LT(shown.box.width, shown.widestLine + 200);
    }
}

}  // namespace
