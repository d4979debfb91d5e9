// Entities, the stored byte form of documents and decimal texts.
#include <gtest/gtest.h>

#include "xml/byte_text.h"
#include "xml/decimal_text.h"
#include "xml/xml_entities.h"

namespace {

// Each entity is decoded once, so "&amp;lt;" becomes "&lt;" and not "<"; numeric references,
// unknown names, a lone '&' and a name without ';' stay as they are.
TEST(XmlEntities, DecodeRunsOncePerValue) {
    struct Case {
        std::u16string_view stored;
        std::u16string_view decoded;
    };
    const Case cases[] = {
        {u"a &lt; b &gt; c", u"a < b > c"},
        {u"&amp;&quot;&apos;", u"&\"'"},
        // Written from a value that held the entity name literally: it must stay literal.
        {u"&amp;lt;", u"&lt;"},
        {u"&amp;amp;", u"&amp;"},
        {u"&#60; &unknown; & lone", u"&#60; &unknown; & lone"},
        {u"tail &", u"tail &"},
        {u"&lt", u"&lt"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeEntities(c.stored), c.decoded)
            << std::string(c.stored.begin(), c.stored.end());
    }
}

// The values include text that already looks like an entity and printf directives; the escaped
// form must hold none of the four quoted characters and decode back to the value.
TEST(XmlEntities, EscapeAndDecodeRoundTrip) {
    const std::u16string values[] = {u"<tag attr=\"x\">", u"&lt; literally", u"it's & that's",
                                     u"100 %d %s %n", u"&amp;&amp;;"};
    for (const std::u16string& value : values) {
        std::u16string escaped;
        AppendEscaped(value, escaped);
        // '&' is not checked, as the entities themselves begin with it.
        EXPECT_EQ(escaped.find_first_of(u"<>\"'"), std::u16string::npos);
        EXPECT_EQ(DecodeEntities(escaped), value);
    }
}

// AppendStoredForm appends to what bytes already holds, writes each line feed as CR LF and each
// character up to 0xFF as one byte; a character above 0xFF makes it return false and append
// nothing at all.
TEST(StoredForm, LineFeedsBecomeCrLfAndWideCharactersAreRefused) {
    std::string bytes = "x";
    EXPECT_TRUE(AppendStoredForm(u"a\nb\xFF", bytes));
    EXPECT_EQ(bytes, "xa\r\nb\xFF");
    EXPECT_FALSE(AppendStoredForm(u"ok\x0100", bytes));
    EXPECT_EQ(bytes, "xa\r\nb\xFF") << "a refused text adds nothing";
}

// A CR directly followed by LF becomes one line feed even when the pair is split over two Feed
// calls; any other CR is kept, so "\r\r\n" gives "\r\n".
TEST(StoredForm, DecoderTurnsCrLfIntoLineFeedAcrossBlocks) {
    struct Case {
        std::vector<std::string> blocks;
        std::u16string text;
    };
    const Case cases[] = {
        {{"a\r\nb\nc"}, u"a\nb\nc"},
        {{"a\r", "\nb"}, u"a\nb"},
        {{"a\r", "b\r"}, u"a\rb\r"},
        {{"\r\r\n"}, u"\r\n"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        StoredTextDecoder decoder(out);
        for (const std::string& block : c.blocks) {
            decoder.Feed(block);
        }
        // The case ending in "\r" expects that CR in the output once Finish has run.
        decoder.Finish();
        EXPECT_EQ(out, c.text);
    }
    // A zero byte is an ordinary character and is in the output after Feed alone, without Finish.
    std::u16string withZero;
    StoredTextDecoder decoder(withZero);
    decoder.Feed(std::string_view("a\0b", 3));
    EXPECT_EQ(withZero, std::u16string(u"a\0b", 3));
}

// Each byte widens as an unsigned value, 0xFF to U+00FF; narrowing keeps only the low byte, so
// U+0142 gives 'B'.
TEST(ByteText, WidenAndNarrowKeepTheLowByte) {
    EXPECT_EQ(WidenBytes("\x01\xFF"), std::u16string(u"\x01\xFF"));
    EXPECT_EQ(NarrowLowBytes(u"A\x0142\xFF"), std::string("AB\xFF"));
}

// Major in the high byte, minor in the low byte: "1.3" gives 0x0103, and "1.259" also gives 0x0103
// since 259 - 256 = 3. Leading blanks and trailing words are ignored, a missing part counts as 0,
// and text without a number gives 0.
TEST(DecimalText, VersionsAndNumbers) {
    EXPECT_EQ(ScanMajorMinor("1.3"), 0x0103u);
    EXPECT_EQ(ScanMajorMinor("1.259"), 0x0103u);
    EXPECT_EQ(ScanMajorMinor(" 2.0 trailing"), 0x0200u);
    EXPECT_EQ(ScanMajorMinor("8"), 0x0800u);
    EXPECT_EQ(ScanMajorMinor("x.y"), 0u);
    EXPECT_EQ(ScanThreePartVersion("05.02.00"), 0x050200u);
    EXPECT_EQ(ScanThreePartVersion("1.2"), 0x010200u);

    // ScanDottedNumbers returns how many numbers it read; values wrap modulo 2^32, so "-1" gives
    // 0xFFFFFFFF.
    std::array<std::uint32_t, 1> number{};
    EXPECT_EQ(ScanDottedNumbers("-1", number), 1);
    EXPECT_EQ(number[0], 0xFFFFFFFFu);
    EXPECT_EQ(ScanDottedNumbers("99999999999999999999", number), 1) << "wraps, never overflows";
    EXPECT_EQ(ScanDottedNumbers("abc", number), 0);
}

}  // namespace
