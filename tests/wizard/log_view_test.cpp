// The log view as the Update page uses it: texts appended through its private message arrive
// whole and in order, also when longer than one stream buffer or holding bytes of another
// encoding (shown replaced); a range is deleted; text is
// loaded from a source; it shows no text cursor; and each append scrolls one line more than it has
// line feeds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/test_actions.h"
#include "platform/ui/toolkit_calls.h"
#include "tests/ui/example_dialog.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/log_view/log_view.h"

namespace {

class LogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        example::RegisterTemplates();
        dialog = std::make_unique<example::ExampleDialog>();
        ASSERT_TRUE(dialog->Create(example::kExampleTemplate));
        ASSERT_TRUE(view.SubclassDlgItem(example::kLog, dialog.get()));
    }
    void TearDown() override {
        dialog.reset();
        ui::testing::PumpFor(std::chrono::milliseconds(5));
    }

    void Append(const char* text, LPARAM noScroll = 0) {
        view.SendMessage(WM_FWUPD_LOG_APPEND, reinterpret_cast<WPARAM>(text), noScroll);
    }

    std::unique_ptr<example::ExampleDialog> dialog;
    QSDM_FwUpdRichEditCtrl view;
};

TEST_F(LogViewTest, AppendsAtTheEndInOrderAndKeepsLongTextsWhole) {
    Append("Start of update\n");
    Append(nullptr);  // nothing to add
    Append("no line end", 1);
    view.SendMessage(WM_FWUPD_LOG_APPEND_ALT, reinterpret_cast<WPARAM>(" and more\n"), 0);
    std::string longText;
    for (int line = 0; longText.size() <= 3 * CRichEditCtrl::kStreamBufferSize; ++line) {
        longText += "package " + std::to_string(line) + " written\n";
    }
    Append(longText.c_str());
    EXPECT_EQ("Start of update\nno line end and more\n" + longText, view.GetWindowText());
}

TEST_F(LogViewTest, ShowsALineWithAByteOfAnotherEncodingWholeWithTheByteReplaced) {
    Append("Start of update\n");
    // A reader's result text in Latin-1 ("Fehler: \xE4ltere Version").
    Append("Fehler: \xE4ltere Version\n");
    // A UTF-8 letter that the stream hands over in two pieces stays one letter.
    std::string split(CRichEditCtrl::kStreamBufferSize - 2, '.');
    split += "\xC3\xA4 and \xFF\n";
    Append(split.c_str());
    EXPECT_EQ("Start of update\nFehler: \xEF\xBF\xBDltere Version\n" +
                  split.substr(0, split.size() - 2) + "\xEF\xBF\xBD\n",
              view.GetWindowText());
}

TEST_F(LogViewTest, IsAViewToReadWithoutATextCursor) {
    Append("Start of update\n");
    EXPECT_FALSE(ui::testing::TextCursorShown(view));
}

TEST_F(LogViewTest, DeletesARangeOrEverythingAndLeavesTheViewWritable) {
    Append("first line\nsecond line\n");
    view.SendMessage(WM_FWUPD_LOG_CLEAR, 0, 6);
    EXPECT_EQ("line\nsecond line\n", view.GetWindowText());
    view.SendMessage(WM_FWUPD_LOG_CLEAR, 0, -1);
    EXPECT_EQ("", view.GetWindowText());
    EXPECT_FALSE(view.IsReadOnly());
    Append("after the repeat hint\n");
    EXPECT_EQ("after the repeat hint\n", view.GetWindowText());
}

TEST_F(LogViewTest, LoadsTheTextThatASourceHandsOut) {
    class TextSource : public LogTextSource {
    public:
        long Read(char* buffer, long size) override {
            const long piece = std::min<long>(size, static_cast<long>(text.size() - position));
            text.copy(buffer, static_cast<std::size_t>(piece), position);
            position += static_cast<std::size_t>(piece);
            return piece;
        }
        std::string text = std::string(5000, 'x') + "\nend";
        std::size_t position = 0;
    } source;
    view.SendMessage(WM_FWUPD_LOG_LOAD, reinterpret_cast<WPARAM>(&source), 0);
    EXPECT_EQ(source.text, view.GetWindowText());
    view.SendMessage(WM_FWUPD_LOG_LOAD, 0, 0);  // no source: the stream fails, nothing changes
    EXPECT_EQ(source.text, view.GetWindowText());
}

TEST(LogViewScroll, ScrollsOneLineMoreThanTheTextHasLineFeeds) {
    EXPECT_EQ(1, QSDM_FwUpdRichEditCtrl::LinesToScroll(""));
    EXPECT_EQ(1, QSDM_FwUpdRichEditCtrl::LinesToScroll("one line without end"));
    EXPECT_EQ(2, QSDM_FwUpdRichEditCtrl::LinesToScroll("one line\n"));
    EXPECT_EQ(3, QSDM_FwUpdRichEditCtrl::LinesToScroll("first\nsecond\n"));
}

}  // namespace
