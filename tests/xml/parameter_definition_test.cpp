// Parameter definitions, editor descriptions and dependency rules, written by the family's
// writer and read back by its TinyXML reader through a small document class.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "datamodel/error_codes.h"
#include "tests/xml/parameter_list_document.h"
#include "tests/xml/xml_test_support.h"
#include "xml/qsrd_parameter_names.h"

namespace {

using xml_test::ParameterListDocument;
using xml_test::ParameterWithEditor;
using xml_test::ScratchFolder;

// A heap-allocated editor item. `index` only matters for grouped flag fields, where it carries the
// bit number; the default is 0.
std::unique_ptr<QsrdEditorItem> Item(std::string label, std::string value, std::uint32_t format,
                                     std::uint32_t index = 0) {
    auto item = std::make_unique<QsrdEditorItem>();
    item->label = std::move(label);
    item->value = std::move(value);
    item->valueFormat = format;
    item->index = index;
    return item;
}

// Every rule gets mask "0F" and comparison value "04", so two rules differ only in number, name
// and the two operation codes. The reordering case compares against a fresh Rule built here.
std::unique_ptr<QsrdDependencyRule> Rule(std::uint32_t number, std::string name,
                                         std::uint32_t filterOp, std::uint32_t comparisonOp) {
    auto rule = std::make_unique<QsrdDependencyRule>();
    rule->ruleNumber = number;
    rule->logicalName = std::move(name);
    rule->filterOperation = filterOp;
    rule->filterMask = "0F";
    rule->comparisonOperation = comparisonOp;
    rule->comparisonValue = "04";
    return rule;
}

// A parameter with every field set, its editor of `kind` with what that kind carries.
std::unique_ptr<ParameterWithEditor> SampleParameter(std::uint32_t kind, std::uint32_t dataType) {
    auto parameter = std::make_unique<ParameterWithEditor>();
    QsrdParameterDefinition& definition = parameter->definition;
    definition.uid = 1000 + kind;
    definition.logicalName = "Air.Interface.Setting" + std::to_string(kind);
    definition.physicalName = "CFG3.Byte8";
    definition.supplementText = "in ms";
    definition.abbreviation = "AIS";
    definition.description = "Describes the setting";
    definition.helpLink = "help/setting.html";
    definition.dataType = dataType;
    definition.lsbFirst = kind % 2 == 0;
    definition.defaultValue = "0A";
    // The three format fields cycle through 1 to 4, offset from each other so they differ within
    // one parameter.
    definition.defaultValueFormat = 1 + kind % 4;
    definition.lowerRange = "00";
    definition.lowerRangeFormat = 1 + (kind + 1) % 4;
    definition.upperRange = "FF";
    definition.upperRangeFormat = 1 + (kind + 2) % 4;
    definition.accReset = kind % 3 == 0;
    definition.rfcReset = kind % 3 == 1;
    definition.detection = true;
    definition.accessId = "03 03 00 08 01 00 00";
    definition.userLevel = 1 + kind % 2;
    definition.profileFilter = "profile-a";

    QsrdEditorDescription& editor = *parameter->editor;
    // Only kind 5 has its editor disabled, so both values of `enabled` are written.
    editor.enabled = kind != 5;
    editor.editorKind = kind;
    if (kind == kQsrdEditorNone) {
        return parameter;  // nothing after `enabled` is read without an editor element
    }
    editor.postEditExpression = "x & 0xFF";
    // Each editor kind gets only the fields it carries. Kinds with no case here keep just the
    // post-edit expression, plus rules when odd.
    switch (kind) {
        case kQsrdEditorGroupedFlagField:
            // Grouped flag fields carry bit numbers in `index` and no values.
            editor.items.push_back(Item("Bit 0", "", kQsrdFormatUnknown, 0));
            editor.items.push_back(Item("Bit 7", "", kQsrdFormatUnknown, 7));
            break;
        case kQsrdEditorCombobox: {
            editor.items.push_back(Item("Off", "0", kQsrdFormatDecimal));
            // The second combobox item carries a filter with its label, value and hex format, so
            // the optional filter elements are written and read.
            auto filtered = Item("On", "1", kQsrdFormatBinary);
            filtered->hasFilter = true;
            filtered->filterLabel = "Only with ISO";
            filtered->filterValue = "0x10";
            filtered->filterValueFormat = kQsrdFormatHex;
            editor.items.push_back(std::move(filtered));
            break;
        }
        case kQsrdEditorStringEdit:
            editor.minimumCharacters = 1;
            editor.maximumCharacters = 32;
            break;
        // The five string edits share one character range, mask and literal.
        case kQsrdEditorNumStringEdit:
        case kQsrdEditorHexStringEdit:
        case kQsrdEditorHexPasswordEdit:
        case kQsrdEditorBcdStringEdit:
        case kQsrdEditorAsciiStringEdit:
            editor.minimumCharacters = 2;
            editor.maximumCharacters = 16;
            editor.mask = "HH:HH";
            editor.literal = ":";
            break;
        default:
            break;
    }
    // Odd kinds get a dependency expression and two rules, so the combobox sample used by
    // DocumentChanges has both.
    if (kind % 2 == 1) {
        editor.dependencyExpression = "1 & 2";
        editor.dependencyRules.push_back(Rule(1, "Other.Parameter", 1, 3));
        editor.dependencyRules.push_back(Rule(2, "Third.Parameter", 2, 6));
    }
    return parameter;
}

// Compares field groups through std::tie and labels each failure with the logical name. Items and
// rules are compared element by element.
void ExpectEqual(const ParameterWithEditor& expected, const ParameterWithEditor& actual) {
    const QsrdParameterDefinition& a = expected.definition;
    const QsrdParameterDefinition& b = actual.definition;
    EXPECT_EQ(std::tie(a.accReset, a.rfcReset, a.detection, a.lsbFirst, a.uid, a.dataType,
                       a.defaultValueFormat, a.lowerRangeFormat, a.upperRangeFormat, a.userLevel),
              std::tie(b.accReset, b.rfcReset, b.detection, b.lsbFirst, b.uid, b.dataType,
                       b.defaultValueFormat, b.lowerRangeFormat, b.upperRangeFormat, b.userLevel))
        << a.logicalName;
    EXPECT_EQ(
        std::tie(a.profileFilter, a.logicalName, a.physicalName, a.supplementText, a.abbreviation,
                 a.description, a.helpLink, a.accessId, a.defaultValue, a.lowerRange, a.upperRange),
        std::tie(b.profileFilter, b.logicalName, b.physicalName, b.supplementText, b.abbreviation,
                 b.description, b.helpLink, b.accessId, b.defaultValue, b.lowerRange, b.upperRange))
        << a.logicalName;
    const QsrdEditorDescription& e = *expected.editor;
    const QsrdEditorDescription& f = *actual.editor;
    EXPECT_EQ(std::tie(e.enabled, e.editorKind, e.minimumCharacters, e.maximumCharacters, e.mask,
                       e.literal, e.postEditExpression, e.dependencyExpression),
              std::tie(f.enabled, f.editorKind, f.minimumCharacters, f.maximumCharacters, f.mask,
                       f.literal, f.postEditExpression, f.dependencyExpression))
        << a.logicalName;
    // ASSERT returns from this void helper when sizes differ, so the loop below never indexes past
    // the shorter list.
    ASSERT_EQ(e.items.size(), f.items.size()) << a.logicalName;
    for (std::size_t i = 0; i < e.items.size(); ++i) {
        EXPECT_EQ(*e.items[i], *f.items[i]) << a.logicalName << " item " << i;
    }
    ASSERT_EQ(e.dependencyRules.size(), f.dependencyRules.size()) << a.logicalName;
    for (std::size_t i = 0; i < e.dependencyRules.size(); ++i) {
        EXPECT_EQ(*e.dependencyRules[i], *f.dependencyRules[i]) << a.logicalName << " rule " << i;
    }
}

TEST(ParameterDefinition, EveryDataTypeAndEditorKindSurvivesARoundTrip) {
    ScratchFolder folder;
    ParameterListDocument written;
    // The bound is inclusive. Data type 1+kind%7 runs through 1 to 7 as the kinds advance.
    for (std::uint32_t kind = kQsrdEditorNone; kind <= kQsrdEditorAsciiStringEdit; ++kind) {
        written.parameters.push_back(SampleParameter(kind, 1 + kind % 7));
    }
    const std::string file = folder.PathOf("parameters.xml");
    ASSERT_EQ(written.WriteDocument(file, "", "", ""), kQsdmOk);

    ParameterListDocument read;
    ASSERT_EQ(read.ReadDocument(file, "", "", ""), kQsdmOk);
    ASSERT_EQ(read.parameters.size(), written.parameters.size());
    for (std::size_t i = 0; i < read.parameters.size(); ++i) {
        ExpectEqual(*written.parameters[i], *read.parameters[i]);
    }
    // Entry 0 is kind None, whose editor element is not read back (see SampleParameter). Its
    // definition, including the spaced access-id text, still round-trips.
    EXPECT_EQ(read.parameters[0]->definition.accessId, "03 03 00 08 01 00 00");
}

// Codes without a name are written as empty text. Most read back as unknown or 0, but user level
// comes back as 2, as the "user-level-filter empty" change also shows.
TEST(ParameterDefinition, CodesWithoutANameAreWrittenEmptyAndReadBackAsZero) {
    ScratchFolder folder;
    ParameterListDocument written;
    // Data type 9 is the first unnamed code used here; it returns as kQsrdDataTypeUnknown.
    written.parameters.push_back(SampleParameter(kQsrdEditorCombobox, 9));
    QsrdParameterDefinition& definition = written.parameters[0]->definition;
    definition.defaultValueFormat = 7;
    definition.userLevel = 5;
    QsrdEditorDescription& editor = *written.parameters[0]->editor;
    editor.items[0]->valueFormat = kQsrdFormatString;  // items know no "string"
    editor.dependencyRules[0]->filterOperation = 3;
    editor.dependencyRules[0]->comparisonOperation = 7;
    const std::string file = folder.PathOf("codes.xml");
    ASSERT_EQ(written.WriteDocument(file, "", "", ""), kQsdmOk);

    ParameterListDocument read;
    ASSERT_EQ(read.ReadDocument(file, "", "", ""), kQsdmOk);
    const ParameterWithEditor& back = *read.parameters.at(0);
    EXPECT_EQ(back.definition.dataType, kQsrdDataTypeUnknown);
    EXPECT_EQ(back.definition.defaultValueFormat, kQsrdFormatUnknown);
    EXPECT_EQ(back.definition.userLevel, 2u);
    EXPECT_EQ(back.editor->items[0]->valueFormat, kQsrdFormatUnknown);
    EXPECT_EQ(back.editor->dependencyRules[0]->filterOperation, 0u);
    EXPECT_EQ(back.editor->dependencyRules[0]->comparisonOperation, 0u);
}

// One document with one change against the written sample (every place of `from` becomes
// `to`), and what reading it gives.
struct DocumentChange {
    const char* what;
    std::string from;
    std::string to;
    // Expected both as ReadDocument's return and as GetLastError afterwards.
    int result;
    // Null when only the result code matters.
    std::function<void(const ParameterWithEditor&)> check;
};

// Builds texts exactly at, or one past, a length limit (512, 513, 64, 65, 600 characters).
std::string Repeat(char c, std::size_t count) {
    return std::string(count, c);
}

// Changes to the combobox sample with uid 1003. Each replaced text must occur in what the writer
// produced, which the loop in the test below checks.
std::vector<DocumentChange> DocumentChanges() {
    const auto editorOf = [](const ParameterWithEditor& p) -> const QsrdEditorDescription& {
        return *p.editor;
    };
    return {
        {"a required element missing", "<description>Describes the setting</description>", "",
         kXmlErrElementMissing, nullptr},
        {"the uid missing", "<uid>1003</uid>", "", kXmlErrElementMissing, nullptr},
        {"an access-id number missing", "<bit-number>0</bit-number>", "", kXmlErrElementMissing,
         nullptr},
        {"enabled missing", "<enabled>1</enabled>", "", kXmlErrElementMissing, nullptr},
        {"an item's label missing", "<label>Off</label>", "", kXmlErrElementMissing,
         [&](const ParameterWithEditor& p) { EXPECT_TRUE(editorOf(p).items.empty()); }},
        {"a rule's child missing, the rule before kept",
         "<logical-name>Third.Parameter</logical-name>", "", kXmlErrElementMissing,
         [&](const ParameterWithEditor& p) { EXPECT_EQ(editorOf(p).dependencyRules.size(), 1u); }},
        {"optional texts and lsb-first missing",
         "<supplement-text>in ms</supplement-text>\r\n<abbreviation>AIS</abbreviation>\r\n"
         "<description>Describes the setting</description>\r\n<help-link>help/setting.html"
         "</help-link>\r\n<data-type>UInteger</data-type>\r\n<lsb-first>0</lsb-first>",
         "<description>Describes the setting</description>\r\n<help-link>help/setting.html"
         "</help-link>\r\n<data-type>UInteger</data-type>",
         kQsdmOk,
         [](const ParameterWithEditor& p) {
             // A missing supplement text reads as empty, and data type and help link are still
             // found. lsb-first is optional, so the read succeeds.
             EXPECT_EQ(p.definition.supplementText, "");
             EXPECT_EQ(p.definition.dataType, kQsrdDataTypeUInteger);
             EXPECT_EQ(p.definition.helpLink, "help/setting.html");
         }},
        {"a description of 512 characters", "Describes the setting", Repeat('d', 512), kQsdmOk,
         [](const ParameterWithEditor& p) { EXPECT_EQ(p.definition.description.size(), 512u); }},
        {"a description of 513 characters", "Describes the setting", Repeat('d', 513),
         kQsdmErrStringLength, nullptr},
        {"a supplement text of 600 characters is passed over", "in ms", Repeat('s', 600), kQsdmOk,
         [](const ParameterWithEditor& p) {
             // An over-long supplement text is skipped rather than failing the read, and the next
             // element still reads.
             EXPECT_EQ(p.definition.supplementText, "");
             EXPECT_EQ(p.definition.abbreviation, "AIS");
         }},
        {"a default value of 64 characters", ">0A<", ">" + Repeat('1', 64) + "<", kQsdmOk,
         [](const ParameterWithEditor& p) { EXPECT_EQ(p.definition.defaultValue.size(), 64u); }},
        {"an over-long default value", ">0A<", ">" + Repeat('1', 65) + "<", kQsdmErrStringLength,
         nullptr},
        {"a uid of 32 bits", "<uid>1003</uid>", "<uid>4294967295</uid>", kQsdmOk,
         [](const ParameterWithEditor& p) { EXPECT_EQ(p.definition.uid, 4294967295u); }},
        {"a uid beyond 32 bits", "<uid>1003</uid>", "<uid>4294967296</uid>", kQsdmErrStringLength,
         nullptr},
        {"a uid of 11 characters", "<uid>1003</uid>", "<uid>00000001003</uid>",
         kQsdmErrStringLength, nullptr},
        {"a uid that is no number", "<uid>1003</uid>", "<uid>abc</uid>", kQsdmOk,
         [](const ParameterWithEditor& p) { EXPECT_EQ(p.definition.uid, 0u); }},
        {"a flag of two characters", "<acc-reset>1</acc-reset>", "<acc-reset>10</acc-reset>",
         kQsdmErrStringLength, nullptr},
        {"an enabled of two characters", "<enabled>1</enabled>", "<enabled>01</enabled>",
         kQsdmErrStringLength, nullptr},
        {"a label over 64 characters is passed over", "<label>Off</label>",
         "<label>" + Repeat('l', 65) + "</label>", kQsdmOk,
         [&](const ParameterWithEditor& p) {
             // An over-long label is passed over as well. The item keeps an empty label and its
             // value, and both items remain.
             ASSERT_EQ(editorOf(p).items.size(), 2u);
             EXPECT_EQ(editorOf(p).items[0]->label, "");
             EXPECT_EQ(editorOf(p).items[0]->value, "0");
         }},
        {"user-level-filter empty", "<user-level-filter>2</user-level-filter>",
         "<user-level-filter/>", kQsdmOk,
         [](const ParameterWithEditor& p) { EXPECT_EQ(p.definition.userLevel, 2u); }},
        {"user-level-filter one digit", "<user-level-filter>2</user-level-filter>",
         "<user-level-filter>1</user-level-filter>", kQsdmOk,
         [](const ParameterWithEditor& p) { EXPECT_EQ(p.definition.userLevel, 1u); }},
        {"user-level-filter two digits", "<user-level-filter>2</user-level-filter>",
         "<user-level-filter>12</user-level-filter>", kQsdmErrStringLength, nullptr},
        {"both combobox and checkbox: the checkbox wins", "</combobox>",
         "</combobox>\r\n<checkbox/>", kQsdmOk,
         [&](const ParameterWithEditor& p) {
             // A checkbox element written after the combobox closes takes over. The combobox items
             // are gone, while the two dependency rules are still read.
             EXPECT_EQ(editorOf(p).editorKind, kQsrdEditorCheckbox);
             EXPECT_TRUE(editorOf(p).items.empty());
             EXPECT_EQ(editorOf(p).dependencyRules.size(), 2u);
         }},
        {"a gui without editor element reads enabled only", "combobox>", "unknown-editor>", kQsdmOk,
         [&](const ParameterWithEditor& p) {
             // Both "combobox>" occurrences (opening and closing tag) become an unknown element.
             // Only `enabled` is read, the kind stays None, and the definition is untouched.
             EXPECT_TRUE(editorOf(p).enabled);
             EXPECT_EQ(editorOf(p).editorKind, kQsrdEditorNone);
             EXPECT_EQ(editorOf(p).postEditExpression, "");
             EXPECT_EQ(p.definition.accessId, "03 03 00 08 01 00 00");
         }},
        {"a dependency's children in another order",
         "<rule-number>1</rule-number>\r\n<logical-name>Other.Parameter</logical-name>\r\n"
         "<filter-op>1</filter-op>\r\n<filter-mask>0F</filter-mask>\r\n"
         "<comparison-op>3</comparison-op>\r\n<comparison-value>04</comparison-value>",
         "<comparison-value>04</comparison-value>\r\n<filter-mask>0F</filter-mask>\r\n"
         "<comparison-op>3</comparison-op>\r\n<logical-name>Other.Parameter</logical-name>\r\n"
         "<filter-op>1</filter-op>\r\n<rule-number>1</rule-number>",
         kQsdmOk,
         [&](const ParameterWithEditor& p) {
             // The children of a dependency may come in any order; the reordered first rule equals
             // a freshly built one.
             ASSERT_EQ(editorOf(p).dependencyRules.size(), 2u);
             EXPECT_EQ(*editorOf(p).dependencyRules[0], *Rule(1, "Other.Parameter", 1, 3));
         }},
        {"a format attribute that does not stand first",
         "<default-value format=", "<default-value lang=\"en\" format=", kQsdmOk,
         [](const ParameterWithEditor& p) {
             // A format attribute that is not the first attribute is not recognised. The format
             // reads as unknown, yet the value text is still read.
             EXPECT_EQ(p.definition.defaultValueFormat, kQsrdFormatUnknown);
             EXPECT_EQ(p.definition.defaultValue, "0A");
         }},
        {"a default value without format", "<default-value format=\"string\">", "<default-value>",
         kXmlErrNoAttribute, nullptr},
    };
}

// Every read, successful or not, must leave exactly one parameter, so a failed read keeps the
// partly filled record.
TEST(ParameterDefinition, DocumentsWithOneChangeReadAsTheFormatSays) {
    ScratchFolder folder;
    ParameterListDocument written;
    written.parameters.push_back(SampleParameter(kQsrdEditorCombobox, kQsrdDataTypeUInteger));
    const std::string sampleFile = folder.PathOf("sample.xml");
    ASSERT_EQ(written.WriteDocument(sampleFile, "", "", ""), kQsdmOk);
    const std::string sample = xml_test::ReadBytes(sampleFile);

    for (const DocumentChange& change : DocumentChanges()) {
        SCOPED_TRACE(change.what);
        std::string changed = sample;
        // Asserting that `from` occurs means a change that no longer matches the writer's output
        // stops the test instead of passing unchanged.
        std::size_t at = changed.find(change.from);
        ASSERT_NE(at, std::string::npos) << change.from;
        // The search resumes past the inserted text, so a `to` that contains `from` is not
        // replaced again. "</combobox>" turning into "</combobox>\r\n<checkbox/>" would otherwise
        // loop without end.
        for (; at != std::string::npos; at = changed.find(change.from, at + change.to.size())) {
            changed.replace(at, change.from.size(), change.to);
        }
        const std::string file = folder.Write("changed.xml", changed);

        ParameterListDocument read;
        EXPECT_EQ(read.ReadDocument(file, "", "", ""), change.result);
        EXPECT_EQ(read.GetLastError(), change.result);
        ASSERT_EQ(read.parameters.size(), 1u);
        if (change.check) {
            change.check(*read.parameters[0]);
        }
    }
}

// A plain definition has no editor record, so both the reader and the writer return the
// null-pointer error, and the reader records it as the document's last error. A null tree item is
// refused by both writer calls shown.
TEST(ParameterDefinition, ReadsAndWritesNeedTheEditorRecordAndAnItem) {
    ParameterListDocument document;
    QsrdParameterDefinition withoutEditor;
    XmlTreeItem item;
    EXPECT_EQ(document.Reader().ReadParameterDefinition(withoutEditor, &item, 3),
              kQsdmErrNullPointer);
    EXPECT_EQ(document.GetLastError(), kQsdmErrNullPointer);
    EXPECT_EQ(document.Writer().WriteParameterDefinition(withoutEditor, &item),
              kQsdmErrNullPointer);
    ParameterWithEditor parameter;
    EXPECT_EQ(document.Writer().WriteParameterDefinition(parameter.definition, nullptr),
              kQsdmErrNullPointer);
    EXPECT_EQ(document.Writer().WriteFilterRule(*parameter.editor, nullptr), kQsdmErrNullPointer);
}

// Name lookups: "BCD-String" has a code and "boolean" does not. "string" is a value format only
// when the second argument is true, matching items that know no string. Editor kind 12 has no name
// and gives an empty text.
TEST(ParameterDefinition, NamesOfTheCodes) {
    EXPECT_EQ(QsrdDataTypeCode("BCD-String"), kQsrdDataTypeBcdString);
    EXPECT_EQ(QsrdDataTypeCode("boolean"), kQsrdDataTypeUnknown);
    EXPECT_EQ(QsrdValueFormatCode("string", true), kQsrdFormatString);
    EXPECT_EQ(QsrdValueFormatCode("string", false), kQsrdFormatUnknown);
    EXPECT_EQ(QsrdEditorKindName(kQsrdEditorIpv6AddressEdit), u"ipv6-address-edit");
    EXPECT_EQ(QsrdEditorKindName(12), u"");
}

}  // namespace
