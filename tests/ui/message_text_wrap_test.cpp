// Breaking a message's lines: measured here in characters, so that a line of ten characters is
// ten wide.
#include "platform/ui/message_text_wrap.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

int CharacterCount(std::wstring_view text) {
    return static_cast<int>(text.size());
}

TEST(MessageTextWrap, BreaksAtSpacesOrWhereAWordMust) {
    const struct {
        const wchar_t* line;
        std::vector<std::wstring> lines;
    } kCases[] = {
        // What fits stays as written, with its own spaces.
        {L"fits   ", {L"fits   "}},
        {L"0123456789", {L"0123456789"}},
        {L"", {L""}},
        // The last space that lets the most fit; the spaces at the break go.
        {L"one two three four", {L"one two", L"three four"}},
        {L"one two   three four", {L"one two", L"three four"}},
        {L"abcdefghij klm", {L"abcdefghij", L"klm"}},
        // A word longer than a line breaks after as much as fits.
        {L"/folder/and/a/file.txt", {L"/folder/an", L"d/a/file.t", L"xt"}},
        {L"see /folder/and/a/file.txt", {L"see", L"/folder/an", L"d/a/file.t", L"xt"}},
        // Spaces before the first word are not a place to break.
        {L"   abcdefghijkl", {L"   abcdefg", L"hijkl"}},
        // All the spaces at a break go with it.
        {L"abcdefghij     x", {L"abcdefghij", L"x"}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(std::string(entry.line, entry.line + std::wcslen(entry.line)));
        EXPECT_EQ(entry.lines, ui::WrapLine(entry.line, 10, CharacterCount));
    }
}

TEST(MessageTextWrap, KeepsTheTextsOwnLineBreaksAndBreaksOnlyTheLongLines) {
    EXPECT_EQ(L"short  \r\n\none two\nthree four\nend",
              ui::WrapText(L"short  \r\n\none two three four\nend", 10, CharacterCount));
    // No room for even one character: each line still shows one.
    EXPECT_EQ(L"a\nb\nc", ui::WrapText(L"abc", 0, CharacterCount));
}

}  // namespace
