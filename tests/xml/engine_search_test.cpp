// The engine's tag readers: levels, the single window, the empty-element shortcut, nested
// names, continued names (-204) and the attribute searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/xml/xml_test_support.h"
#include "xml/xml_base.h"

namespace {

using xml_test::OnFreshThread;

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

    std::unique_ptr<XmlTreeItem> AtLevel(std::u16string_view name, int level, bool next = false) {
        return engine_.ReadTagAtLevel(name, level, next);
    }
    std::u16string ValueAt(std::u16string_view name, int level, bool next = false) {
        auto item = AtLevel(name, level, next);
        EXPECT_TRUE(item) << "error " << engine_.GetLastError();
        return item ? item->value : u"<missing>";
    }

    QSDM_XMLBase engine_;
};

TEST_F(EngineSearch, WalksLevelsAndSiblings) {
    Load(kFirmwareLike);
    auto root = AtLevel(u"VORN", 0);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->newLineAfterStartTag);
    EXPECT_TRUE(root->value.empty());

    ASSERT_TRUE(AtLevel(u"reader", 1));
    EXPECT_EQ(ValueAt(u"reader-type", 2), u"41");
    // Siblings in order; the `date` between them is passed over.
    EXPECT_EQ(ValueAt(u"port-type", 2, true), u"USB");
    EXPECT_EQ(ValueAt(u"port-type", 2, true), u"TCP");
    EXPECT_FALSE(AtLevel(u"port-type", 2, true));
    EXPECT_EQ(engine_.GetLastError(), -203);
    // An element before the one read last is not found again.
    EXPECT_FALSE(AtLevel(u"reader-type", 2, true));

    int controllers = 0;
    std::vector<std::u16string> types;
    for (bool next = false; AtLevel(u"controller", 1, next) && controllers < 10; next = true) {
        ++controllers;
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
    EXPECT_FALSE(AtLevel(u"data", 2)) << "the data element belongs to the first controller";
    EXPECT_EQ(engine_.GetLastError(), -203);
}

TEST_F(EngineSearch, ContinuedNameIsNotWellFormed) {
    Load(u"<?xml?>\n<VORN>\n<reader-type>1</reader-type>\n<reader>\n</reader>\n</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    EXPECT_FALSE(AtLevel(u"reader", 1));
    EXPECT_EQ(engine_.GetLastError(), -204);
    EXPECT_FALSE(engine_.ReadTag(u"reader", false, false, false));
    EXPECT_EQ(engine_.GetLastError(), -204);

    // Also when the element with the longer name is an empty one.
    Load(u"<?xml?>\n<VORN>\n<reader-name/>\n<reader>x</reader>\n</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    EXPECT_FALSE(AtLevel(u"reader", 1));
    EXPECT_EQ(engine_.GetLastError(), -204);
}

TEST_F(EngineSearch, EmptyElementShortcutWinsOverEarlierFullElement) {
    Load(u"<?xml?>\n<VORN>\n<a>full</a>\n<a/>\n</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    auto item = AtLevel(u"a", 1);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->emptyTag);
    EXPECT_TRUE(item->value.empty());

    auto windowItem = engine_.ReadTag(u"a", false, false, false);
    ASSERT_TRUE(windowItem);
    EXPECT_TRUE(windowItem->emptyTag);
}

TEST_F(EngineSearch, RootEndsAtItsOwnEndTagDespiteInnerElementOfSameName) {
    Load(u"<?xml version=\"1.0\"?>\n<VORN>\n<VORN>inner</VORN>\n<b/>\n</VORN>\n");
    auto root = AtLevel(u"VORN", 0);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->newLineAfterStartTag);
    EXPECT_TRUE(AtLevel(u"b", 1)) << "b lies inside the root only if the root ends last";
    // A level-1 search starts at the parent's "<" and so finds the root again.
    auto again = AtLevel(u"VORN", 1);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->newLineAfterStartTag);
    EXPECT_TRUE(again->value.empty());
}

TEST_F(EngineSearch, NestedElementsOfOneNameAreCounted) {
    Load(u"<?xml?>\n<a>\n<a>\n<a>in</a>\n<a/>\n</a>\n<b>after</b>\n</a>\n");
    ASSERT_TRUE(AtLevel(u"a", 0));
    EXPECT_EQ(ValueAt(u"b", 1), u"after");
}

TEST_F(EngineSearch, EmptyOrOutOfRangeRequests) {
    EXPECT_FALSE(AtLevel(u"VORN", 15));
    EXPECT_EQ(engine_.GetLastError(), -109) << "empty text is reported first";
    Load(kFirmwareLike);
    EXPECT_FALSE(AtLevel(u"VORN", 15));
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
    EXPECT_EQ(valued->value, u"x < y &lt;");

    auto spaced = AtLevel(u"s", 1);
    ASSERT_TRUE(spaced) << "a malformed attribute list is no failure";
    EXPECT_TRUE(spaced->attributes.empty());
    EXPECT_EQ(spaced->value, u"spaced");

    auto unquoted = AtLevel(u"u", 1);
    ASSERT_TRUE(unquoted);
    ASSERT_EQ(unquoted->attributes.size(), 1u) << "reading stops at the unquoted value";
    EXPECT_EQ(unquoted->value, u"u");
}

// A value lent in place is the value a copying read hands out (entities decoded, characters
// above 0xFF kept), and the read leaves the same item and the same search state behind,
// whatever the element looks like.
TEST_F(EngineSearch, LentValueIsTheCopiedValue) {
    struct Case {
        std::u16string_view element;
        std::u16string_view value;
    };
    const Case cases[] = {
        {u"<v>plain</v>", u"plain"},
        {u"<v a=\"1\">x &lt; y &amp;lt; &bogus; &amp;</v>", u"x < y &lt; &bogus; &"},
        {u"<v>\u00E9\u20AC\u00FF&gt;</v>", u"\u00E9\u20AC\u00FF>"},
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
    const auto read = [&](bool lend) {
        Read read;
        EXPECT_TRUE(AtLevel(u"VORN", 0));
        if (lend) {
            read.item = engine_.ReadTagAtLevel(u"v", 1, false, [&](std::u16string_view value) {
                read.value = value;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.element.begin(), c.element.end()));
        Load(u"<?xml?>\n<VORN>\n" + std::u16string(c.element) + u"\n<v>after</v>\n</VORN>\n");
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

    Load(u"<?xml?>\n<VORN>\n<w>x</w>\n</VORN>\n");
    ASSERT_TRUE(AtLevel(u"VORN", 0));
    int calls = 0;
    EXPECT_FALSE(engine_.ReadTagAtLevel(u"v", 1, false, [&](std::u16string_view) { ++calls; }));
    EXPECT_EQ(engine_.GetLastError(), -203);
    EXPECT_EQ(calls, 0) << "nothing is lent when the element is missing";
}

TEST_F(EngineSearch, EmptySiblingsAreSteppedThroughWithTheNextFlag) {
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
    auto match = engine_.FindTagByAttributeName(u"p", u"b", 1, false);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->attributes.at(0).value, u"2");
    EXPECT_EQ(engine_.GetLastError(), 0);

    ASSERT_TRUE(AtLevel(u"r", 0));
    EXPECT_FALSE(engine_.FindTagByAttributeName(u"p", u"c", 1, false));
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
        auto array = engine.FindTagByAttributeValue(u"data-array", u"name", u"B", false, true);
        ASSERT_TRUE(array);
        EXPECT_TRUE(array->newLineAfterStartTag);

        auto block = engine.ReadTag(u"CFG0", true, false, false);
        ASSERT_TRUE(block);
        EXPECT_TRUE(block->emptyTag);
        ASSERT_EQ(block->attributes.size(), 1u);
        EXPECT_EQ(block->attributes[0].value, u"0B");

        auto shortcut = engine.ReadTag(u"CFG1", true, false, false);
        ASSERT_TRUE(shortcut);
        EXPECT_TRUE(shortcut->emptyTag);

        EXPECT_FALSE(engine.ReadTag(u"CFG2", true, false, false));
        EXPECT_EQ(engine.GetLastError(), -203);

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
