// Breaking a message's lines, laid out by the toolkit's text layout without a display: in a
// monospaced font, so that a line of ten letters is ten letters wide, and with characters that
// the user sees as one but that are made of several code points (flags, joined emoji, accents,
// variation selectors), which must never be torn apart.
#include "platform/ui/message_text_wrap.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether a space or a tab stands at byte `at` of the text as white space: nothing follows it
// that makes one character with it (a combining mark, a joiner).
bool IsWhiteAt(const std::string& text, std::size_t at) {
    if (text[at] != ' ' && text[at] != '\t') {
        return false;
    }
    if (at + 1 == text.size()) {
        return true;
    }
    const char* const next = text.data() + at + 1;
    PangoLogAttr places[3];
    pango_default_break(text.data() + at,
                        static_cast<int>(g_utf8_next_char(next) - text.data() - at), nullptr,
                        places, 3);
    return places[1].is_char_break;
}

struct Release {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Layout = std::unique_ptr<PangoLayout, Release>;

class MessageTextWrap : public ::testing::Test {
protected:
    MessageTextWrap()
        : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
        PangoFontDescription* font = pango_font_description_from_string("Monospace 10");
        pango_context_set_font_description(context_.get(), font);
        pango_font_description_free(font);
    }

    // The layout warns of what it was given wrong (a text that is no UTF-8, say).
    void SetUp() override { seen_ = Complaints().size(); }
    void TearDown() override {
        const std::vector<std::string> now(Complaints().begin() + seen_, Complaints().end());
        EXPECT_EQ(std::vector<std::string>(), now) << "the layout complained";
    }

    Layout NewLayout() const { return Layout(pango_layout_new(context_.get())); }

    // The width of a text on one line, in pixels (a part of one counts whole).
    int Width(const std::string& text) const {
        const Layout layout = NewLayout();
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
        int width = 0;
        pango_layout_get_size(layout.get(), &width, nullptr);
        return static_cast<int>(std::ceil(static_cast<double>(width) / PANGO_SCALE));
    }

    int LettersWide(int letters) const { return Width(std::string(letters, 'x')); }

    std::string Wrap(const std::string& text, int maxWidth) const {
        const Layout layout = NewLayout();
        return ui::WrapText(*layout, text, maxWidth);
    }

    // Where one layout of the whole text, at that width, starts a line because the one before
    // is full: past the white space there, in bytes of the text. No line ends inside the parts
    // [start, end) of the text in `keptWhole`.
    std::vector<std::size_t> BreaksOfOneLayout(
        const std::string& text, int maxWidth,
        const std::vector<std::pair<std::size_t, std::size_t>>& keptWhole = {}) const {
        const Layout layout = NewLayout();
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
        for (const auto& [start, end] : keptWhole) {
            PangoAttribute* whole = pango_attr_allow_breaks_new(FALSE);
            whole->start_index = static_cast<guint>(start);
            whole->end_index = static_cast<guint>(end);
            pango_attr_list_insert(attributes, whole);
        }
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
        pango_layout_set_width(layout.get(), maxWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        std::vector<std::size_t> breaks;
        for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item != nullptr;
             item = item->next) {
            const auto* line = static_cast<const PangoLayoutLine*>(item->data);
            auto start = static_cast<std::size_t>(line->start_index);
            if (line->is_paragraph_start ||
                (start >= 3 && text.compare(start - 3, 3, "\u2028") == 0)) {
                continue;  // the text's own line break
            }
            while (start < text.size() && IsWhiteAt(text, start)) {
                ++start;
            }
            breaks.push_back(start);
        }
        return breaks;
    }

private:
    std::unique_ptr<PangoContext, Release> context_;
    std::size_t seen_ = 0;

    // The warnings of the program's libraries, which still print them.
    static std::vector<std::string>& Complaints() {
        static std::vector<std::string> complaints;
        static std::once_flag writer;
        std::call_once(writer, [] {
            g_log_set_writer_func(
                [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
                    if ((level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) != 0) {
                        for (gsize index = 0; index < count; ++index) {
                            if (std::string_view(fields[index].key) == "MESSAGE") {
                                complaints.emplace_back(
                                    static_cast<const char*>(fields[index].value));
                            }
                        }
                    }
                    return g_log_writer_default(level, fields, count, nullptr);
                },
                nullptr, nullptr);
        });
        return complaints;
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

TEST_F(MessageTextWrap, BreaksAtSpacesOrWhereTheLineBreakingRulesAllow) {
    const struct {
        std::string line;
        std::vector<std::string> lines;
    } kCases[] = {
        // What fits stays as written, with its own spaces.
        {"fits   ", {"fits   "}},
        {"0123456789", {"0123456789"}},
        {"", {""}},
        // The last space that lets the most fit; the spaces at the break go.
        {"one two three four", {"one two", "three four"}},
        {"one two   three four", {"one two", "three four"}},
        {"abcdefghij klm", {"abcdefghij", "klm"}},
        // A path breaks after a slash; a word longer than a line after as much as fits.
        {"/folder/and/a/file.txt", {"/folder/", "and/a/", "file.txt"}},
        {"see abcdefghijklmnopqrstuvwxyz", {"see", "abcdefghij", "klmnopqrst", "uvwxyz"}},
        // A slash stays with the space before it.
        {"see /folder/and/a/file.txt", {"see /", "folder/", "and/a/", "file.txt"}},
        // Spaces before the first word are not a place to break, unless they are wider than a
        // line themselves.
        {"   abcdefghijkl", {"   abcdefg", "hijkl"}},
        {"\tabcdefghijklm", {"\tab", "cdefghijkl", "m"}},  // the tab takes eight letters' room
        {std::string(12, ' ') + "abcd", {"abcd"}},
        {"\t\tabcd efgh", {"abcd efgh"}},
        {std::string(65536, '\t') + "abcd", {"abcd"}},
        // All the spaces at a break go with it.
        {"abcdefghij     x", {"abcdefghij", "x"}},
        {"abcdefghij" + std::string(25, ' ') + "x", {"abcdefghij", "x"}},
        // White space that ends a line goes where it would not fit, and moves no word.
        {"abcd efgh" + std::string(30, ' '), {"abcd efgh"}},
        {"abcd efgh\t\t\t", {"abcd efgh"}},
        {"one two three four" + std::string(30, ' '), {"one two", "three four"}},
        {"abcd efgh" + std::string(65536, '\t'), {"abcd efgh"}},
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.line);
        EXPECT_EQ(entry.lines, Lines(Wrap(entry.line, LettersWide(10))));
    }
}

TEST_F(MessageTextWrap, KeepsTheTextsOwnLineBreaksAndBreaksOnlyTheLongLines) {
    const int tenLetters = LettersWide(10);
    EXPECT_EQ("short  \r\n\none two\nthree four\nend",
              Wrap("short  \r\n\none two three four\nend", tenLetters));
    // White space too wide to show between a CR and an LF leaves them two line breaks, rather
    // than the one they would make side by side.
    EXPECT_EQ("one\r\t\nend", Wrap("one\r" + std::string(30, '\t') + "\nend", tenLetters));
    // A line separator of the text's own is kept as it is, not taken for a break.
    EXPECT_EQ("one\u2028two three\nfour", Wrap("one\u2028two three four", tenLetters));
    // Bytes that are no UTF-8, and a null character, are shown as U+FFFD, as the label does,
    // and the rest of the text after them is kept.
    EXPECT_EQ("ab\uFFFDcd\uFFFD", Wrap(std::string("ab\0cd\xff", 6), tenLetters));
    // No room for even one character: each line still shows one.
    EXPECT_EQ("a\nb\nc", Wrap("abc", 0));
}

// One character as the user sees it: the code points that belong together.
using Cluster = std::string;

std::vector<Cluster> Letters(const std::string& ascii) {
    std::vector<Cluster> clusters;
    for (const char letter : ascii) {
        clusters.emplace_back(1, letter);
    }
    return clusters;
}

std::vector<Cluster> Repeated(const std::vector<Cluster>& clusters, int times) {
    std::vector<Cluster> repeated;
    for (int time = 0; time < times; ++time) {
        repeated.insert(repeated.end(), clusters.begin(), clusters.end());
    }
    return repeated;
}

std::vector<Cluster> Joined(std::initializer_list<std::vector<Cluster>> parts) {
    std::vector<Cluster> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

std::vector<Cluster> Word(int letters) {
    std::string word;
    for (int letter = 0; letter < letters; ++letter) {
        word += static_cast<char>('a' + letter % 26);
    }
    return Letters(word);
}

// Where the wrapped text starts a line that the text does not start, past the white space
// there, in bytes of the text; the direction marks it puts in are left aside. Fails the test
// when the wrapped text is not the text with such breaks.
std::vector<std::size_t> BreaksOf(const std::string& text, const std::string& wrapped) {
    std::vector<std::size_t> breaks;
    std::size_t at = 0;
    for (std::size_t out = 0; out < wrapped.size(); ++out) {
        const bool mark =
            wrapped.compare(out, 3, "\u200E") == 0 || wrapped.compare(out, 3, "\u200F") == 0;
        if (mark && text.compare(at, 3, wrapped, out, 3) != 0) {
            out += 2;
            continue;
        }
        if (at < text.size() && wrapped[out] == text[at]) {
            ++at;
            continue;
        }
        EXPECT_EQ('\n', wrapped[out]) << "changed at byte " << at << " of the text";
        while (at < text.size() && IsWhiteAt(text, at)) {
            ++at;
        }
        breaks.push_back(at);
    }
    while (at < text.size() && IsWhiteAt(text, at)) {  // ending the last, broken line
        ++at;
    }
    EXPECT_EQ(text.size(), at) << "characters lost";
    return breaks;
}

// Each line of a long text of such characters ends between two of them, never inside one; the
// text keeps every character (only the spaces at a break and at the text's end go), and a line
// is no wider than the box unless it holds a single character. Where a line may end between
// any two characters, each line is full: the next character would not fit beside it, also
// where the text is far longer than the part the layout is given at once.
TEST_F(MessageTextWrap, ALineNeverEndsInsideACharacterAsTheUserSeesIt) {
    const std::vector<Cluster> flags = {"🇩🇪", "🇫🇷", "🇯🇵", "🇺🇦", "🇧🇷"};
    const std::vector<Cluster> joined = {"👩‍💻", "👨‍👩‍👧‍👦",
                                         "🏳️‍🌈"};
    const std::vector<Cluster> accented = {"e\u0301", "a\u0308\u0304", "o\u0323\u0302", "n\u0303"};
    const std::vector<Cluster> varied = {"\u2764\uFE0F", "\u263A\uFE0E", "1\uFE0F\u20E3",
                                         "\u8FBB\U000E0100"};
    const std::vector<Cluster> ideographs = {"日", "本", "語", "の", "フ", "ァ", "イ", "ル", "。"};
    // Characters inside which the layout's rules for lines, or its dictionary of Thai words,
    // would allow a break.
    const std::vector<Cluster> breakable = {" \u0301",      "a\U0001F3FB",   " \u200D",
                                            "\uFFFD\u0E31", "x\u0E34\u0E48", "\u0E2F\u0E48"};
    const struct {
        const char* name;
        std::vector<Cluster> clusters;
        bool fillsEveryLine;
        // For these, one layout of the whole text that keeps them whole has lines wider than
        // the width too.
        bool linesWithinTheWidth = true;
    } kCases[] = {
        {"flags", Repeated(flags, 30), true},
        {"joined emoji", Repeated(joined, 50), true},
        {"accents", Repeated(accented, 40), true},
        {"variation selectors", Repeated(varied, 40), false},
        {"path without spaces",
         Repeated(Joined({Letters("/srv/firmware-"),
                          {"Jose\u0301"},
                          Letters("-"),
                          flags,
                          Letters("_backup-"),
                          {"👩‍💻"},
                          Letters("-"),
                          accented,
                          Letters("_")}),
                  12),
         false},
        {"ideographs", Repeated(ideographs, 30), false},
        {"characters the rules for lines would break", Repeated(breakable, 40), false, false},
        {"mixed",
         Repeated(Joined({Letters("The log "), flags, Letters(" of "), joined, Letters(" lies in "),
                          ideographs, Letters(" /home/"), accented, varied, Letters(" ")}),
                  8),
         false},
        {"a long word", Word(12000), true},
        {"many flags", Repeated(flags, 600), true},
        {"many joined emoji", Repeated(joined, 300), true},
        {"a long word of accents", Repeated(accented, 800), true},
    };
    // With no room even for one of them, each stands whole on a line of its own.
    for (const Cluster& character : breakable) {
        EXPECT_EQ(character + "\n" + character + "\n" + character,
                  Wrap(character + character + character, 0));
    }
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.name);
        std::string text;
        // By byte offset: the character that begins there, or -1 inside one.
        std::vector<int> characterAt;
        for (const Cluster& cluster : entry.clusters) {
            characterAt.push_back(static_cast<int>(&cluster - entry.clusters.data()));
            characterAt.resize(characterAt.size() + cluster.size() - 1, -1);
            text += cluster;
        }
        characterAt.push_back(static_cast<int>(entry.clusters.size()));
        // Box widths of every remainder, so that a break falls at each place in a character.
        for (int letters = 16; letters <= 24; ++letters) {
            SCOPED_TRACE(std::to_string(letters) + " letters wide");
            const int maxWidth = LettersWide(letters);
            const std::string wrapped = Wrap(text, maxWidth);
            const std::vector<std::string> lines = Lines(wrapped);
            EXPECT_GT(lines.size(), 3u);

            const std::vector<std::size_t> breaks = BreaksOf(text, wrapped);
            for (std::size_t line = 0; line < breaks.size(); ++line) {
                const int next = characterAt[breaks[line]];
                ASSERT_NE(-1, next) << "broken inside a character: \"" << lines[line] << "\"";
                EXPECT_TRUE(!entry.fillsEveryLine ||
                            Width(lines[line] + entry.clusters[next]) > maxWidth)
                    << "\"" << entry.clusters[next] << "\" would fit after \"" << lines[line]
                    << "\"";
            }

            for (const std::string& shown : lines) {
                const bool oneCharacter = std::find(entry.clusters.begin(), entry.clusters.end(),
                                                    shown) != entry.clusters.end();
                EXPECT_TRUE(Width(shown) <= maxWidth || oneCharacter || !entry.linesWithinTheWidth)
                    << "\"" << shown << "\" is " << Width(shown) << " wide, at most " << maxWidth;
            }
        }
    }
}

// The first place where the lines differ, shown with the text around it.
std::string FirstDifference(const std::string& text, const std::vector<std::size_t>& whole,
                            const std::vector<std::size_t>& windowed) {
    std::size_t line = 0;
    while (line < whole.size() && line < windowed.size() && whole[line] == windowed[line]) {
        ++line;
    }
    if (line == whole.size() && line == windowed.size()) {
        return "";
    }
    const auto at = [&](const std::vector<std::size_t>& breaks) {
        return line < breaks.size() ? std::to_string(breaks[line]) : std::string("none");
    };
    const std::size_t near = std::min(line < whole.size() ? whole[line] : text.size(),
                                      line < windowed.size() ? windowed[line] : text.size());
    std::size_t from = near > 60 ? near - 60 : 0;
    while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) {
        --from;
    }
    return "line " + std::to_string(line + 1) + " starts at byte " + at(whole) +
           " in the whole text's layout, at " + at(windowed) + " when wrapped, near \"" +
           text.substr(from, 120) + "\"";
}

// A Thai sentence has no spaces: the layout finds its words in a dictionary, which reads on past
// the place a line ends. A text of it far longer than the part the layout is given at once
// breaks, at every width, where one layout of the whole text breaks it, never inside a word
// that the whole text's layout keeps.
TEST_F(MessageTextWrap, AThaiTextBreaksWhereOneLayoutOfTheWholeTextBreaksIt) {
    const std::string sentence =
        "เครื่องอ่านตอบกลับด้วยรหัสข้อผิดพลาดที่ไม่รู้จักระหว่างการอัปโหลดแพ็กเกจเฟิร์มแวร์"
        "ลำดับที่สี่สิบสองไปยังหน่วยความจำแฟลช";
    std::string text;
    for (int time = 0; time < 40; ++time) {
        text += sentence;
    }
    for (int width = 100; width <= 530; width += 5) {
        SCOPED_TRACE(std::to_string(width) + " pixels wide");
        EXPECT_EQ("", FirstDifference(text, BreaksOfOneLayout(text, width),
                                      BreaksOf(text, Wrap(text, width))));
    }
}

// A long text of paragraphs that mix scripts and directions as messages do: words of Latin
// letters with accents, Hebrew and Arabic, runs of Thai and of ideographs without spaces, words
// longer than a line, numbers, paths, flags, joined emoji, hyphens and dashes, brackets that
// close within a few words, and the text's own line breaks and separators. Picked by a seed,
// so that each run tries the same texts.
std::string MixedText(unsigned seed, std::size_t bytes) {
    static const std::vector<std::vector<std::string>> kWords = {
        {"reader", "firmware", "update", "Jose\u0301", "na\u00efve", "the", "of", "straße", "RFID"},
        {"שלום", "קובץ", "מסד", "נתונים", "תיקייה", "עדכון"},
        {"مرحبا", "ملف", "قاعدة", "بيانات", "تحديث"},
        {"-412",
         "12345",
         "3.14",
         "(שלום)",
         "(a b)",
         "[x]",
         "\"q\"",
         "!",
         "?",
         ",",
         ".",
         ":",
         "#",
         "/srv/firmware/a-b_c.txt",
         "🇩🇪🇫🇷",
         "👩‍💻",
         "👨‍👩‍👧‍👦",
         "❤️",
         "1\uFE0F\u20E3",
         "|",
         "\u2013",
         "\u2010",
         "\u00AD",
         "\u200B",
         "a-b"},
    };
    // Written without spaces between their words.
    static const std::vector<std::vector<std::string>> kRuns = {
        {"เครื่องอ่าน", "ตอบกลับ", "ด้วย", "รหัส", "ข้อผิดพลาด", "ที่ไม่รู้จัก", "ระหว่าง", "การอัปโหลด", "แพ็กเกจ",
         "เฟิร์มแวร์", "ลำดับ", "ที่สี่สิบสอง", "ไปยัง", "หน่วยความจำ", "แฟลช"},
        {"日本語", "ファイル", "読み取り", "できません", "。", "数据库", "文件"},
    };
    std::mt19937 random(seed);
    std::string text;
    bool lineStart = true;
    while (text.size() < bytes) {
        const unsigned kind = random() % 20;
        std::string word;
        if (kind < 10) {
            const auto& words = kWords[kind % kWords.size()];
            word = words[random() % words.size()];
        } else if (kind < 16) {
            const auto& words = kRuns[kind % kRuns.size()];
            for (unsigned count = 1 + random() % 8; count > 0; --count) {
                word += words[random() % words.size()];
            }
        } else if (kind < 18) {
            for (unsigned count = 10 + random() % 150; count > 0; --count) {
                word += static_cast<char>('a' + random() % 26);
            }
        } else if (!lineStart) {
            text += kind == 18 ? "\n" : "\u2028";
            lineStart = true;
            continue;
        }
        if (!lineStart && random() % 4 != 0) {
            text += ' ';
        }
        text += word;
        lineStart = word.empty() && lineStart;
    }
    return text;
}

// Such texts, each far longer than the part the layout is given at once, break at a width where
// one layout of the whole text breaks them: each part is laid out in the direction and with the
// words, scripts and line-breaking rules the whole text has there.
TEST_F(MessageTextWrap, AMixedTextBreaksWhereOneLayoutOfTheWholeTextBreaksIt) {
    for (unsigned seed = 0; seed < 200; ++seed) {
        const std::string text = MixedText(seed, 6000);
        const int width = 80 + static_cast<int>(seed * 7919 % 500);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(width) +
                     " pixels wide");
        EXPECT_EQ("", FirstDifference(text, BreaksOfOneLayout(text, width),
                                      BreaksOf(text, Wrap(text, width))));
    }
}

// A combining mark written after a space makes one character with it (an accent that stands
// alone), inside which the layout's rules for lines allow a break that its rules for characters
// do not. Texts of English words and words of a script without spaces' case (Hebrew, Thai,
// Khmer), each with one such mark after a space that follows a letter of that script, one text
// for every such place, so that in some the mark opens one of the parts the layout is given at
// once: nothing ends the program, and the lines break where one layout of the whole text,
// told to keep each such character whole, breaks them. Short texts of one such character
// keep it whole at every width.
TEST_F(MessageTextWrap, ASpaceThatCarriesAMarkStaysWholeWhereverItFalls) {
    const std::vector<std::string> kEnglish = {"reader", "firmware", "update", "file",  "the",
                                               "of",     "database", "folder", "error", "package"};
    const struct {
        const char* script;
        std::vector<std::string> words;
    } kScripts[] = {
        {"Hebrew", {"שלום", "קובץ", "מסד", "נתונים", "תיקייה", "עדכון"}},
        {"Thai", {"เครื่องอ่าน", "ตอบกลับ", "ด้วย", "รหัส"}},
        {"Khmer", {"ឯកសារ", "កម្មវិធី", "ថតឯកសារ"}},
    };
    const std::string kMark = "\u0301";
    for (const auto& entry : kScripts) {
        SCOPED_TRACE(entry.script);
        std::mt19937 random(1);
        std::string words;
        while (words.size() < 5000) {
            const auto& from = random() % 2 == 0 ? entry.words : kEnglish;
            words += (words.empty() ? "" : " ") + from[random() % from.size()];
        }
        for (std::size_t space = 1; space + 1 < words.size(); ++space) {
            if (words[space] != ' ' || static_cast<unsigned char>(words[space - 1]) < 0x80) {
                continue;
            }
            const std::string text = words.substr(0, space + 1) + kMark + words.substr(space + 1);
            SCOPED_TRACE("the mark at byte " + std::to_string(space + 1));
            const std::vector<std::size_t> windowed = BreaksOf(text, Wrap(text, 720));
            ASSERT_EQ("", FirstDifference(text, BreaksOfOneLayout(text, 720, {{space, space + 3}}),
                                          windowed));
        }
    }
    for (const std::string text : {"ש \u0301a", "ก \u0301a", "ក \u0301a"}) {
        for (int width = 0; width <= 100; ++width) {
            SCOPED_TRACE(text + " at " + std::to_string(width) + " pixels");
            const std::string wrapped = Wrap(text, width);
            EXPECT_NE(std::string::npos, wrapped.find(" " + kMark)) << wrapped;
            BreaksOf(text, wrapped);
        }
    }
}

}  // namespace
