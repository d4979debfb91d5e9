// The engine's tag readers: levels, the single window, the empty-element shortcut, nested
// names, continued names (-204) and the attribute searches.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "tests/xml/xml_test_support.h"
#include "xml/byte_text.h"
#include "xml/element_scan.h"
#include "xml/xml_base.h"

namespace {

using xml_test::OnFreshThread;

// The document has the shape of a firmware file. It holds two port-type siblings with a date
// between them, and two controller elements of which only the first has a data child.
constexpr std::u16string_view kFirmwareLike =
    u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
    u"<VORN>\n"
    u"<file-header>\n"
    u"<document-type>Reader Firmware Update File</document-type>\n"
    u"<document-version>1.3</document-version>\n"
    u"</file-header>\n"
    u"<reader>\n"
    u"<reader-type>41</reader-type>\n"
    u"<port-type>USB</port-type>\n"
    u"<date>x</date>\n"
    u"<port-type>TCP</port-type>\n"
    u"</reader>\n"
    u"<controller>\n"
    u"<controller-type>2</controller-type>\n"
    u"<data>QUJD</data>\n"
    u"</controller>\n"
    u"<controller>\n"
    u"<controller-type>3</controller-type>\n"
    u"</controller>\n"
    u"</VORN>\n";

class EngineSearch : public ::testing::Test {
protected:
    void Load(std::u16string_view text) { engine_.SetDocText(text); }

    // When `next` is true, the search continues after the element that the last read on this
    // thread found.
    std::unique_ptr<XmlTreeItem> AtLevel(std::u16string_view name, int level, bool next = false) {
        return engine_.ReadTagAtLevel(name, level, next);
    }
    std::u16string ValueAt(std::u16string_view name, int level, bool next = false) {
        auto item = AtLevel(name, level, next);
        // A failed read shows the engine's last error, and the placeholder lets the comparison go
        // on.
        EXPECT_TRUE(item) << "error " << engine_.GetLastError();
        return item ? item->value : u"<missing>";
    }

    QSDM_XMLBase engine_;
};

TEST_F(EngineSearch, WalksLevelsAndSiblings) {
    Load(kFirmwareLike);
    auto root = AtLevel(u"VORN", 0);
    ASSERT_TRUE(root);
    // The root's children start on new lines, so it reads as a container with no value of its own.
    EXPECT_TRUE(root->newLineAfterStartTag);
    EXPECT_TRUE(root->value.empty());

    ASSERT_TRUE(AtLevel(u"reader", 1));
    EXPECT_EQ(ValueAt(u"reader-type", 2), u"41");
    // Siblings in order; the `date` between them is passed over.
    EXPECT_EQ(ValueAt(u"port-type", 2, true), u"USB");
    EXPECT_EQ(ValueAt(u"port-type", 2, true), u"TCP");
    EXPECT_FALSE(AtLevel(u"port-type", 2, true));
    // Once the siblings are used up, the read fails with -203.
    EXPECT_EQ(engine_.GetLastError(), -203);
    // An element before the one read last is not found again.
    EXPECT_FALSE(AtLevel(u"reader-type", 2, true));

    int controllers = 0;
    std::vector<std::u16string> types;
    // `next` is false for the first controller and true after that. The cap of 10 only bounds the
    // loop should the flag stop moving.
    for (bool next = false; AtLevel(u"controller", 1, next) && controllers < 10; next = true) {
        ++controllers;
        // A level-2 read without the next flag searches inside the controller found last, so each
        // pass gets that controller's own type.
        types.push_back(ValueAt(u"controller-type", 2));
    }
    EXPECT_EQ(controllers, 2);
    EXPECT_EQ(types, (std::vector<std::u16string>{u"2", u"3"}));
}

TEST_F(EngineSearch, ChildSearchStaysInsideItsParent) {
    Load(kFirmwareLike);
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    ASSERT_TRUE(AtLevel(u"controller", 1));
    ASSERT_TRUE(AtLevel(u"controller", 1, true));
    // The level-2 search is confined to the second controller's span, which has no data element.
    EXPECT_FALSE(AtLevel(u"data", 2)) << "the data element belongs to the first controller";
    EXPECT_EQ(engine_.GetLastError(), -203);
}

TEST_F(EngineSearch, ContinuedNameIsNotWellFormed) {
    // `<reader-type` comes before `<reader` and begins with the same letters. The search for
    // `reader` meets it first and fails with -204 rather than skipping it.
    Load(u"<?xml?>\n<VORN>\n<reader-type>1</reader-type>\n<reader>\n</reader>\n</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    EXPECT_FALSE(AtLevel(u"reader", 1));
    EXPECT_EQ(engine_.GetLastError(), -204);
    // ReadTag reports the same -204.
    EXPECT_FALSE(engine_.ReadTag(u"reader", false, false, false));
    EXPECT_EQ(engine_.GetLastError(), -204);

    // Also when the element with the longer name is an empty one.
    Load(u"<?xml?>\n<VORN>\n<reader-name/>\n<reader>x</reader>\n</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    EXPECT_FALSE(AtLevel(u"reader", 1));
    EXPECT_EQ(engine_.GetLastError(), -204);
}

TEST_F(EngineSearch, EmptyElementShortcutWinsOverEarlierFullElement) {
    // The full `a` comes first, yet the empty `<a/>` is what comes back.
    Load(u"<?xml?>\n<VORN>\n<a>full</a>\n<a/>\n</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    auto item = AtLevel(u"a", 1);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->emptyTag);
    EXPECT_TRUE(item->value.empty());

    // ReadTag also returns the empty element.
    auto windowItem = engine_.ReadTag(u"a", false, false, false);
    ASSERT_TRUE(windowItem);
    EXPECT_TRUE(windowItem->emptyTag);
}

TEST_F(EngineSearch, RootEndsAtItsOwnEndTagDespiteInnerElementOfSameName) {
    // An inner element has the root's name, so the root must end at the last </VORN>, not at the
    // first.
    Load(u"<?xml version=\"1.0\"?>\n<VORN>\n<VORN>inner</VORN>\n<b/>\n</VORN>\n");
    auto root = AtLevel(u"VORN", 0);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->newLineAfterStartTag);
    EXPECT_TRUE(AtLevel(u"b", 1)) << "b lies inside the root only if the root ends last";
    // A level-1 search starts at the parent's "<" and so finds the root again.
    auto again = AtLevel(u"VORN", 1);
    ASSERT_TRUE(again);
    // The element found is the root again: a container with no value.
    EXPECT_TRUE(again->newLineAfterStartTag);
    EXPECT_TRUE(again->value.empty());
}

TEST_F(EngineSearch, NestedElementsOfOneNameAreCounted) {
    // Nested `a` elements, one of them empty, must be matched open against close. If the outer `a`
    // ended at the first </a>, `b` would fall outside it.
    Load(u"<?xml?>\n<a>\n<a>\n<a>in</a>\n<a/>\n</a>\n<b>after</b>\n</a>\n");
    ASSERT_TRUE(AtLevel(u"a", 0));
    EXPECT_EQ(ValueAt(u"b", 1), u"after");
}

TEST_F(EngineSearch, EmptyOrOutOfRangeRequests) {
    // Level 15 is out of range, but with no text loaded, -109 is reported first.
    EXPECT_FALSE(AtLevel(u"VORN", 15));
    EXPECT_EQ(engine_.GetLastError(), -109) << "empty text is reported first";
    Load(kFirmwareLike);
    EXPECT_FALSE(AtLevel(u"VORN", 15));
    // Both a level that is too high and a negative level give -104.
    EXPECT_EQ(engine_.GetLastError(), -104);
    EXPECT_FALSE(AtLevel(u"VORN", -1));
    EXPECT_EQ(engine_.GetLastError(), -104);
    EXPECT_FALSE(AtLevel(u"missing", 0));
    EXPECT_EQ(engine_.GetLastError(), -203);
    Load(u"");
    EXPECT_FALSE(engine_.ReadTag(u"VORN", false, false, false));
    EXPECT_EQ(engine_.GetLastError(), -109);
}

TEST_F(EngineSearch, AttributesAndValues) {
    // The cases are plain quoted values, entities inside an attribute, spaces around =, and an
    // unquoted value between quoted ones.
    Load(
        u"<?xml?>\n<VORN>\n"
        u"<e a=\"1\" b=\"two words\"/>\n"
        u"<v a=\"&lt;kept&gt;\">x &lt; y &amp;lt;</v>\n"
        u"<s a = \"1\">spaced</s>\n"
        u"<u a=\"1\" b=unquoted c=\"3\">u</u>\n"
        u"</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));

    auto empty = AtLevel(u"e", 1);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->emptyTag);
    ASSERT_EQ(empty->attributes.size(), 2u);
    EXPECT_EQ(empty->attributes[1].name, u"b");
    EXPECT_EQ(empty->attributes[1].value, u"two words");

    auto valued = AtLevel(u"v", 1);
    ASSERT_TRUE(valued);
    EXPECT_EQ(valued->attributes.at(0).value, u"&lt;kept&gt;") << "attributes stay as written";
    // Entities in values are decoded once: &lt; becomes <, and &amp;lt; becomes the text &lt;.
    EXPECT_EQ(valued->value, u"x < y &lt;");

    auto spaced = AtLevel(u"s", 1);
    ASSERT_TRUE(spaced) << "a malformed attribute list is no failure";
    // Spaces around = leave no attribute readable, yet the element and its value are still read.
    EXPECT_TRUE(spaced->attributes.empty());
    EXPECT_EQ(spaced->value, u"spaced");

    auto unquoted = AtLevel(u"u", 1);
    ASSERT_TRUE(unquoted);
    // Only `a` is kept: reading stops at the unquoted `b`, so `c` after it is lost.
    ASSERT_EQ(unquoted->attributes.size(), 1u) << "reading stops at the unquoted value";
    EXPECT_EQ(unquoted->value, u"u");
}

// The text a lent value stands for, whichever form the document holds it in.
std::u16string LentText(XmlValueView value) {
    // Whichever form the variant holds is widened one character at a time. Bytes are taken as
    // unsigned, so 0x80 to 0xFF become U+0080 to U+00FF instead of negative values.
    return std::visit(
        [](auto text) {
            std::u16string wide;
            for (const auto c : text) {
                wide.push_back(static_cast<char16_t>(
                    std::is_same_v<decltype(c), const char> ? static_cast<unsigned char>(c) : c));
            }
            return wide;
        },
        value);
}

// A document held as UTF-16 (SetDocText) or, loaded from a file, as one byte per character.
enum class Form { kWide, kBytes };

// In byte form the text goes into a file as low bytes and is read back, so the engine holds one
// byte per character.
void LoadIn(QSDM_XMLBase& engine, Form form, std::u16string_view text) {
    if (form == Form::kWide) {
        engine.SetDocText(text);
        return;
    }
    // The folder goes away on return, which is after ReadDoc has already taken the text.
    xml_test::ScratchFolder folder;
    const std::string file = folder.Write("doc.xml", NarrowLowBytes(text));
    ASSERT_EQ(engine.OpenDoc(file, "r", false), 0);
    ASSERT_EQ(engine.ReadDoc(), 0);
}

// A value lent in place is the value a copying read hands out (entities decoded, bytes above
// 0x7F and characters above 0xFF kept), and the read leaves the same item and the same search
// state behind, whatever the element looks like and whichever form the document is held in.
TEST_F(EngineSearch, LentValueIsTheCopiedValue) {
    struct Case {
        std::u16string_view element;
        std::u16string_view value;
    };
    // The cases cover decoded entities with an unknown &bogus; kept as written, bytes above 0x7F,
    // a character wider than a byte, both empty forms, and containers whose value is empty.
    const Case cases[] = {
        {u"<v>plain</v>", u"plain"},
        {u"<v a=\"1\">x &lt; y &amp;lt; &bogus; &amp;</v>", u"x < y &lt; &bogus; &"},
        {u"<v>\u00E9\u0080\u00FF&gt;</v>", u"\u00E9\u0080\u00FF>"},
        {u"<v>\u20AC</v>", u"\u20AC"},
        {u"<v>&amp;</v>", u"&"},
        {u"<v/>", u""},
        {u"<v></v>", u""},
        {u"<v>\n<w>inner</w>\n</v>", u""},
        {u"<v><w>first child</w></v>", u""},
    };
    struct Read {
        std::unique_ptr<XmlTreeItem> item;
        std::u16string value;
        int calls = 0;
        int error = 0;
        std::u16string following;
    };
    // The lambda reads the root, then reads `v` by copying or by lending, and records the error.
    // It then reads on with the next flag, so the search state each way leaves behind can be
    // compared.
    const auto read = [&](bool lend) {
        Read read;
        EXPECT_TRUE(AtLevel(u"VORN", 0));
        if (lend) {
            // The callback gets the value in place. The item returned afterwards carries no value
            // of its own, which is checked below.
            read.item = engine_.ReadTagAtLevel(u"v", 1, false, [&](XmlValueView value) {
                read.value = LentText(value);
                ++read.calls;
            });
        } else {
            read.item = AtLevel(u"v", 1);
            read.value = read.item ? read.item->value : u"";
            read.calls = read.item ? 1 : 0;
        }
        read.error = engine_.GetLastError();
        const auto following = AtLevel(u"v", 1, true);
        read.following = following ? following->value : u"<none>";
        return read;
    };
    for (const Form form : {Form::kWide, Form::kBytes}) {
        for (const Case& c : cases) {
            // U+20AC cannot be stored in one byte, so that case runs in the wide form only.
            if (form == Form::kBytes && !FitsBytes(c.element)) {
                continue;  // a file holds bytes only
            }
            SCOPED_TRACE(NarrowLowBytes(c.element) + (form == Form::kBytes ? " (bytes)" : ""));
            LoadIn(engine_, form,
                   u"<?xml?>\n<VORN>\n" + std::u16string(c.element) + u"\n<v>after</v>\n</VORN>\n");
            const Read copied = read(false);
            const Read lent = read(true);
            EXPECT_EQ(copied.value, c.value);
            EXPECT_EQ(lent.value, c.value);
            EXPECT_EQ(lent.calls, 1);
            EXPECT_EQ(lent.error, copied.error);
            EXPECT_EQ(lent.following, copied.following);
            ASSERT_TRUE(lent.item);
            ASSERT_TRUE(copied.item);
            EXPECT_TRUE(lent.item->value.empty());
            EXPECT_EQ(lent.item->emptyTag, copied.item->emptyTag);
            EXPECT_EQ(lent.item->newLineAfterStartTag, copied.item->newLineAfterStartTag);
            EXPECT_EQ(lent.item->attributes.size(), copied.item->attributes.size());
        }
    }

    // Here `v` is missing: the read gives -203 and the callback never runs.
    Load(u"<?xml?>\n<VORN>\n<w>x</w>\n</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    int calls = 0;
    EXPECT_FALSE(engine_.ReadTagAtLevel(u"v", 1, false, [&](XmlValueView) { ++calls; }));
    EXPECT_EQ(engine_.GetLastError(), -203);
    EXPECT_EQ(calls, 0) << "nothing is lent when the element is missing";
}

// A document loaded from a file is searched as bytes; every read must answer as on the same
// text held as UTF-16: items, errors and the search state that the next read continues from.
TEST(EngineForms, LoadedAndWideDocumentsAnswerEveryReadAlike) {
    // There are three documents. The first is the firmware-like one. The second has attributes
    // with entities and high bytes, nested `a` elements and a prefix-named `ab`. The third has an
    // `a` that is never closed.
    const std::u16string documents[] = {
        std::u16string(kFirmwareLike),
        u"<?xml?>\n<r>\n<a x=\"\u00E9&amp;\" y=\"2\">v\u00FF &lt;\u0080</a>\n<ab>no</ab>\n"
        u"<a>\n<a>inner</a>\n</a>\n<b><a>in b</a><e/></b>\n<a y=\"3\">last</a>\n<e "
        u"f=\"1\"/>\n</r>\n",
        u"<?xml?>\n<r>\n<a>open\n<e/>\n</r>\n",
    };
    struct Step {
        bool atLevel;
        std::u16string_view name;
        int level;  // or: inWindow for ReadTag
        bool next;
        bool setWindow;
    };
    const Step steps[] = {
        {true, u"VORN", 0, false, false},
        {true, u"r", 0, false, false},
        {true, u"a", 1, false, false},
        {true, u"a", 1, true, false},
        {true, u"a", 1, true, false},
        {true, u"a", 2, false, false},
        {true, u"a", 1, true, false},
        {true, u"b", 1, false, false},
        {true, u"a", 2, false, false},
        {true, u"reader", 1, false, false},
        {true, u"port-type", 2, false, false},
        {true, u"port-type", 2, true, false},
        {true, u"\u0101", 1, false, false},
        {true, u"controller", 1, false, false},
        {true, u"data", 2, false, false},
        {false, u"a", 0, false, true},
        {false, u"a", 1, true, true},
        {false, u"ab", 1, false, false},
        {false, u"controller-type", 0, true, false},
        {true, u"controller", 1, true, false},
        {true, u"controller-type", 2, false, false},
    };
    // The item and the last error are flattened into one line, so the wide and byte answers
    // compare as text.
    const auto describe = [](const std::unique_ptr<XmlTreeItem>& item, int error) {
        std::u16string text = u"error " + WidenBytes(std::to_string(error));
        if (item) {
            text += u" " + item->tagName + u"=" + item->value + (item->emptyTag ? u" empty" : u"") +
                    (item->newLineAfterStartTag ? u" container" : u"");
            for (const XmlTreeAttribute& attribute : item->attributes) {
                text += u" " + attribute.name + u":" + attribute.value;
            }
        }
        return text;
    };
    for (const std::u16string& document : documents) {
        std::vector<std::u16string> answers[2];
        for (const Form form : {Form::kWide, Form::kBytes}) {
            // Each form runs on a new thread, so both start from fresh per-thread search state and
            // the first cannot steer the second.
            OnFreshThread([&] {
                QSDM_XMLBase engine;
                LoadIn(engine, form, document);
                for (const Step& step : steps) {
                    std::unique_ptr<XmlTreeItem> item =
                        step.atLevel
                            ? engine.ReadTagAtLevel(step.name, step.level, step.next)
                            : engine.ReadTag(step.name, step.level != 0, step.setWindow, step.next);
                    // answers[0] collects the wide form and answers[1] the byte form.
                    answers[form == Form::kBytes].push_back(describe(item, engine.GetLastError()));
                }
            });
        }
        ASSERT_EQ(answers[0].size(), answers[1].size());
        for (std::size_t i = 0; i < answers[0].size(); ++i) {
            // The narrowed comparison gives readable failure output, and the full comparison also
            // catches differences above 0xFF.
            EXPECT_EQ(NarrowLowBytes(answers[1][i]), NarrowLowBytes(answers[0][i])) << "step " << i;
            EXPECT_EQ(answers[1][i], answers[0][i]) << "step " << i;
        }
    }
}

TEST_F(EngineSearch, EmptySiblingsAreSteppedThroughWithTheNextFlag) {
    // There are three empty p siblings, one of them with an attribute, and then a q that must not
    // be counted.
    Load(u"<?xml?>\n<r>\n<p/>\n<p/>\n<p x=\"1\"/>\n<q/>\n</r>\n");
    ASSERT_TRUE(AtLevel(u"r", 0));
    int found = 0;
    for (bool next = false; found < 10; next = true) {
        if (!AtLevel(u"p", 1, next)) {
            break;
        }
        ++found;
    }
    EXPECT_EQ(found, 3);
}

TEST_F(EngineSearch, FindTagByAttributeNameEndsWhenNothingMatches) {
    Load(u"<?xml?>\n<r>\n<p a=\"1\"/>\n<p b=\"2\"/>\n<p>text</p>\n</r>\n");
    ASSERT_TRUE(AtLevel(u"r", 0));
    // The first p has no b, so the search moves on to the second, whose only attribute is b="2".
    auto match = engine_.FindTagByAttributeName(u"p", u"b", 1, false);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->attributes.at(0).value, u"2");
    EXPECT_EQ(engine_.GetLastError(), 0);

    ASSERT_TRUE(AtLevel(u"r", 0));
    EXPECT_FALSE(engine_.FindTagByAttributeName(u"p", u"c", 1, false));
    // No p carries c, so the search gives -206 instead of looping.
    EXPECT_EQ(engine_.GetLastError(), -206);
    // At level 0 the next flag cannot move on: the root is tried once more, then given up.
    EXPECT_FALSE(engine_.FindTagByAttributeName(u"r", u"c", 0, false));
    EXPECT_EQ(engine_.GetLastError(), -206);
}

TEST(EngineWindow, NextFlagMovesByTheLengthStoredByAnEarlierDocument) {
    OnFreshThread([] {
        QSDM_XMLBase first;
        first.SetDocText(u"<?xml?>\n<abcdefghij>v</abcdefghij>\n");
        ASSERT_TRUE(first.ReadTag(u"abcdefghij", false, true, false));  // window length 11

        // The window start (8) moves on by 11 to 19, past the first <k>.
        QSDM_XMLBase second;
        second.SetDocText(u"<?xml?>\n<k>first</k>\n<k>second</k>\n");
        // No window is set here, so the next flag moves from the start and length that `first`
        // left on this thread.
        auto item = second.ReadTag(u"k", false, false, true);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->value, u"second");
    });
}

TEST(EngineWindow, InWindowSearchAndAttributeValueSearch) {
    OnFreshThread([] {
        QSDM_XMLBase engine;
        engine.SetDocText(
            u"<?xml?>\n<VORN>\n"
            u"<data-array name=\"A\">\n<CFG0 b0=\"0A\"/>\n</data-array>\n"
            u"<data-array name=\"B\">\n<CFG0 b0=\"0B\"/>\n<CFG1/>\n</data-array>\n"
            u"<CFG2>outside</CFG2>\n"
            u"</VORN>\n");
        // The array named B is found, and the in-window ReadTag calls below search only inside it.
        auto array = engine.FindTagByAttributeValue(u"data-array", u"name", u"B", false, true);
        ASSERT_TRUE(array);
        EXPECT_TRUE(array->newLineAfterStartTag);

        auto block = engine.ReadTag(u"CFG0", true, false, false);
        ASSERT_TRUE(block);
        EXPECT_TRUE(block->emptyTag);
        ASSERT_EQ(block->attributes.size(), 1u);
        // A's CFG0 comes first in the document, yet the value 0B shows that the search stayed
        // inside B.
        EXPECT_EQ(block->attributes[0].value, u"0B");

        auto shortcut = engine.ReadTag(u"CFG1", true, false, false);
        ASSERT_TRUE(shortcut);
        EXPECT_TRUE(shortcut->emptyTag);

        // CFG2 lies after B's end tag, outside the window, so the read gives -203.
        EXPECT_FALSE(engine.ReadTag(u"CFG2", true, false, false));
        EXPECT_EQ(engine.GetLastError(), -203);

        // No data-array is named C, so the search gives -206.
        EXPECT_FALSE(engine.FindTagByAttributeValue(u"data-array", u"name", u"C", false, true));
        EXPECT_EQ(engine.GetLastError(), -206);
    });
}

TEST(EngineWindow, AttributeValueSearchWithoutWindowEndsWhenNothingMatches) {
    OnFreshThread([] {
        QSDM_XMLBase engine;
        engine.SetDocText(u"<?xml?>\n<a x=\"1\">v</a>\n<a x=\"2\">w</a>\n");
        // The window was never set on this thread, so the next flag cannot move it on.
        EXPECT_FALSE(engine.FindTagByAttributeValue(u"a", u"x", u"3", false, false));
        EXPECT_EQ(engine.GetLastError(), -206);
        // The second call differs only in its last argument and the value sought, and it finds the
        // a with x="2", whose value is w.
        auto found = engine.FindTagByAttributeValue(u"a", u"x", u"2", false, true);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->value, u"w");
    });
}

TEST(EngineWindow, EachThreadHasItsOwnSearchState) {
    QSDM_XMLBase mainDocument;
    mainDocument.SetDocText(u"<?xml?>\n<VORN>\n<x>1</x>\n<x>2</x>\n</VORN>\n");
    ASSERT_TRUE(mainDocument.ReadTagAtLevel(u"VORN", 0, false));
    ASSERT_TRUE(mainDocument.ReadTagAtLevel(u"x", 1, false));

    // The worker loads another document and moves its own search state twice. The main thread's
    // next-flag read below still continues from its own first x.
    OnFreshThread([] {
        QSDM_XMLBase worker;
        worker.SetDocText(u"<?xml?>\n<ORVI>\n<y>a</y>\n<y>b</y>\n<y>c</y>\n</ORVI>\n");
        ASSERT_TRUE(worker.ReadTagAtLevel(u"ORVI", 0, false));
        ASSERT_TRUE(worker.ReadTagAtLevel(u"y", 1, false));
        ASSERT_TRUE(worker.ReadTagAtLevel(u"y", 1, true));
    });

    auto second = mainDocument.ReadTagAtLevel(u"x", 1, true);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value, u"2");
}

}  // namespace
