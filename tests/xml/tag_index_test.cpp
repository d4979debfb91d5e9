// The tag index must answer exactly as a search through every character does.
#include <gtest/gtest.h>

#include <random>

#include "xml/tag_index.h"

namespace {

// Reference answer: tries every start from max(from, 0) while it is below both limit and the text
// length, and returns the first where pattern begins, else TagIndex::kNone. Only the start is
// bounded by limit, so a match may run past it; a limit at or below from, or an empty text, gives
// kNone.
std::size_t NaiveFind(std::u16string_view text, std::u16string_view pattern, std::int64_t from,
                      std::int64_t limit) {
    for (std::int64_t i = std::max<std::int64_t>(from, 0);
         i < limit && i < static_cast<std::int64_t>(text.size()); ++i) {
        // starts_with on the rest of the text fails when pattern is longer than what remains, so a
        // partial tag at the end is no match.
        if (text.substr(static_cast<std::size_t>(i)).starts_with(pattern)) {
            return static_cast<std::size_t>(i);
        }
    }
    return TagIndex::kNone;
}

// Both forms of the text, UTF-16 and one byte per character, give the same answers.
TEST(TagIndex, AgreesWithACharacterByCharacterSearch) {
    // A fixed seed makes every round, and so any failure, repeat exactly.
    std::mt19937 random(42);
    // Only tag and entity characters plus two letters, so the patterns occur often and overlap, as
    // "<a" inside "<a/>".
    const std::u16string alphabet = u"<>/ab&";
    const std::u16string patterns[] = {u"<a", u"</a>", u"<a/>", u"<", u"<b>"};
    for (int round = 0; round < 2000; ++round) {
        // Lengths 0 to 59, so empty texts are covered.
        std::u16string text(random() % 60, u' ');
        for (char16_t& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        // Every alphabet character is below 0x80, so the byte copy holds the same characters at
        // the same positions and both indexes must give the same answers.
        const std::string bytes(text.begin(), text.end());
        TagIndex index;
        index.Build(std::u16string_view(text));
        TagIndex byteIndex;
        byteIndex.Build(std::string_view(bytes));
        // For a text of 10 characters, random() % 13 gives 0 to 12, minus 1 gives -1 to 11, so
        // negative starts and bounds past the end are both tried.
        const std::int64_t from = static_cast<std::int64_t>(random() % (text.size() + 3)) - 1;
        const std::int64_t limit = static_cast<std::int64_t>(random() % (text.size() + 3)) - 1;
        for (const std::u16string& pattern : patterns) {
            const std::size_t expected = NaiveFind(text, pattern, from, limit);
            ASSERT_EQ(index.FindTag<char16_t>(text, pattern, from, limit), expected)
                << "text " << bytes << " from " << from << " limit " << limit;
            ASSERT_EQ(byteIndex.FindTag<char>(bytes, std::string(pattern.begin(), pattern.end()),
                                              from, limit),
                      expected)
                << "text " << bytes << " from " << from << " limit " << limit;
        }
        // "/>" is searched by its own method and checked against the same reference with the same
        // bounds.
        const std::size_t slashClose = NaiveFind(text, u"/>", from, limit);
        ASSERT_EQ(index.FindSlashClose<char16_t>(text, from, limit), slashClose);
        ASSERT_EQ(byteIndex.FindSlashClose<char>(bytes, from, limit), slashClose);
        // The Next lookups take an unsigned start, so a from of -1 becomes 0; a start past the end
        // must answer as std::u16string::find does there.
        const auto start = static_cast<std::size_t>(std::max<std::int64_t>(from, 0));
        for (const TagIndex* each : {&index, &byteIndex}) {
            ASSERT_EQ(each->NextOpen(start), text.find(u'<', start));
            ASSERT_EQ(each->NextClose(start), text.find(u'>', start));
            ASSERT_EQ(each->NextAmpersand(start), text.find(u'&', start));
        }
    }
}

// A loader indexes each block it appends; the result must be the index of the whole text,
// and a later change through Edit() must still rebuild it.
TEST(TagIndex, IndexOfAppendedBlocksIsTheIndexOfTheWholeText) {
    std::mt19937 random(11);
    const std::u16string alphabet = u"<>&a/";
    for (int round = 0; round < 300; ++round) {
        // The text first gets indexed content, so the loop checks that clearing through Edit()
        // drops that older index before blocks are appended.
        IndexedText document;
        document.Edit() = u"<old>&";
        document.Index();
        std::u16string& text = document.Edit();
        text.clear();
        // Stops at 100 characters or, with one chance in eight before each block, earlier; a round
        // may append no block at all.
        while (text.size() < 100 && random() % 8 != 0) {
            // Blocks of 0 to 19 characters; an empty block must leave the index as it was.
            const std::size_t block = random() % 20;
            for (std::size_t i = 0; i < block; ++i) {
                text.push_back(alphabet[random() % alphabet.size()]);
            }
            document.IndexAppended();
        }
        TagIndex whole;
        whole.Build(std::u16string_view(text));
        // from runs up to and including the text length, the position after the last character.
        for (std::size_t from = 0; from <= text.size(); ++from) {
            ASSERT_EQ(document.Index().NextOpen(from), whole.NextOpen(from));
            ASSERT_EQ(document.Index().NextClose(from), whole.NextClose(from));
            ASSERT_EQ(document.Index().NextAmpersand(from), whole.NextAmpersand(from));
        }
    }
    // An Edit() after IndexAppended must make Index() rebuild: the old index has its '<' at 2, the
    // new text has it at 0.
    IndexedText document;
    document.Edit() = u"ab<";
    document.IndexAppended();
    document.Edit() = u"<";
    EXPECT_EQ(document.Index().NextOpen(0), 0u);
}

// Each Edit() call, whether assigning or clearing through the returned reference, must be seen by
// the next Index().
TEST(TagIndex, FollowsEveryChangeOfTheText) {
    IndexedText document;
    document.Edit() = u"<a>";
    EXPECT_EQ(document.Index().NextOpen(0), 0u);
    document.Edit() = u"x<a";
    EXPECT_EQ(document.Index().NextOpen(0), 1u);
    document.Edit().clear();
    EXPECT_EQ(document.Index().NextOpen(0), TagIndex::kNone);
}

}  // namespace
