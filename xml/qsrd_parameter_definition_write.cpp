// Writing parameter definitions, editor descriptions and dependency rules through the
// family's writer: the same trees, in the same orders, that the reader reads.
//
// Containers start a new line after their start tag; leaves hold their value. A code without
// a name (a data type outside 1 to 7, an unknown format) is written as an empty value, which
// reads back as 0, so that a record survives a round trip.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "datamodel/error_codes.h"
#include "xml/decimal_text.h"
#include "xml/qsrd_parameter_names.h"
#include "xml/qsrd_tree_builder.h"
#include "xml/qsrd_xml_parser_base.h"
#include "xml/qsrd_xml_parser_reader.h"

namespace {

using WriterTree = QsrdTreeBuilder<QSRD_XmlParser_Writer>;

// The seven numbers of an access constant text "03 03 00 08 01 00 00"; a missing or
// unreadable one is 0.
std::array<std::uint32_t, 7> AccessIdNumbers(std::string_view text) {
    // Example: "03 03 00 08 01 00 00" gives {3, 3, 0, 8, 1, 0, 0}. "1 2" gives {1, 2, 0, 0, 0, 0,
    // 0}. Tokens after the seventh are ignored. Spaces and tabs both separate tokens.
    std::array<std::uint32_t, 7> numbers{};
    std::size_t pos = 0;
    for (std::uint32_t& number : numbers) {
        pos = text.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) {
            break;
        }
        // min turns npos into text.size(), so the last token runs to the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t", pos), text.size());
        if (!ScanCheckedDecimal(text.substr(pos, end - pos), number)) {
            // A token the scan rejects becomes 0, and reading goes on with the next token.
            number = 0;
        }
        pos = end;
    }
    return numbers;
}

void WriteFormattedValue(WriterTree& tree, XmlTreeItem* parent, std::u16string_view name,
                         std::string_view value, std::uint32_t format) {
    // The format attribute is always written, with an empty value for a format that has no name.
    XmlTreeItem* item = tree.Leaf(parent, name, value);
    tree.Attribute(item, u"format", QsrdValueFormatName(format));
}

void WriteItems(WriterTree& tree, XmlTreeItem* kindElement, const QsrdEditorDescription& editor) {
    // value-list is written even when the editor has no items, because the reader requires it for
    // both of these kinds.
    XmlTreeItem* list = tree.Container(kindElement, u"value-list");
    for (const std::unique_ptr<QsrdEditorItem>& item : editor.items) {
        XmlTreeItem* itemElement = tree.Container(list, u"item");
        tree.Leaf(itemElement, u"label", item->label);
        // The reader decides between index and value by the same kind, so each item gets only the
        // children its kind reads back.
        if (editor.editorKind == kQsrdEditorGroupedFlagField) {
            tree.Number(itemElement, u"index", item->index);
            continue;
        }
        WriteFormattedValue(tree, itemElement, u"value", item->value, item->valueFormat);
        // The filter is written only when hasFilter is set; the reader sets hasFilter only when a
        // filter's label and value were both read.
        if (item->hasFilter) {
            XmlTreeItem* filter = tree.Container(itemElement, u"filter");
            tree.Leaf(filter, u"label", item->filterLabel);
            WriteFormattedValue(tree, filter, u"value", item->filterValue, item->filterValueFormat);
        }
    }
}

void WriteKindChildren(WriterTree& tree, XmlTreeItem* kindElement,
                       const QsrdEditorDescription& editor) {
    switch (editor.editorKind) {
        case kQsrdEditorGroupedFlagField:
        case kQsrdEditorCombobox:
            WriteItems(tree, kindElement, editor);
            return;
        case kQsrdEditorNumStringEdit:
        case kQsrdEditorHexStringEdit:
        case kQsrdEditorHexPasswordEdit:
        case kQsrdEditorBcdStringEdit:
        case kQsrdEditorAsciiStringEdit:
        case kQsrdEditorStringEdit:
            tree.Number(kindElement, u"min-chars", editor.minimumCharacters);
            tree.Number(kindElement, u"max-chars", editor.maximumCharacters);
            if (editor.editorKind != kQsrdEditorStringEdit) {
                tree.Leaf(kindElement, u"mask", editor.mask);
                tree.Leaf(kindElement, u"literal", editor.literal);
            }
            return;
        default:
            return;  // checkbox, IPv4 and IPv6 address edits have no children
    }
}

// Records `code` in the owner; a failed build leaves no tree behind.
int Finished(QSRD_XmlParser_Writer& writer, QSRD_XmlParser_Base& owner, int code) {
    // DeleteAllTagItems clears the writer's whole tree, not only the part this call built.
    if (code != kQsdmOk) {
        writer.DeleteAllTagItems();
    }
    owner.SetLastError(code);
    return code;
}

std::uint32_t WrittenOperation(std::uint32_t operation, std::uint32_t highest) {
    // Example with highest 2: 1 and 2 are kept, while 3 and 0 are written as 0.
    return operation >= 1 && operation <= highest ? operation : 0;
}

}  // namespace

int QSRD_XmlParser_Writer::WriteParameterDefinition(const QsrdParameterDefinition& parameter,
                                                    XmlTreeItem* parent) {
    QSRD_XmlParser_Base& owner = Owner();
    const auto finish = [&](int code) { return Finished(*this, owner, code); };
    // Both pointers are checked before any element is written.
    if (parent == nullptr || parameter.editor == nullptr) {
        return finish(kQsdmErrNullPointer);
    }
    const QsrdEditorDescription& editor = *parameter.editor;
    WriterTree tree(*this, owner);
    // The order mirrors the reader, which searches forward and would lose an element written out
    // of order.
    tree.Number(parent, u"uid", parameter.uid);
    tree.Leaf(parent, u"logical-name", parameter.logicalName);
    tree.Leaf(parent, u"physical-name", parameter.physicalName);
    tree.Leaf(parent, u"supplement-text", parameter.supplementText);
    tree.Leaf(parent, u"abbreviation", parameter.abbreviation);
    tree.Leaf(parent, u"description", parameter.description);
    tree.Leaf(parent, u"help-link", parameter.helpLink);
    tree.Leaf(parent, u"data-type", QsrdDataTypeName(parameter.dataType));
    tree.Flag(parent, u"lsb-first", parameter.lsbFirst);
    WriteFormattedValue(tree, parent, u"default-value", parameter.defaultValue,
                        parameter.defaultValueFormat);
    WriteFormattedValue(tree, parent, u"lower-range", parameter.lowerRange,
                        parameter.lowerRangeFormat);
    WriteFormattedValue(tree, parent, u"upper-range", parameter.upperRange,
                        parameter.upperRangeFormat);
    tree.Flag(parent, u"acc-reset", parameter.accReset);
    tree.Flag(parent, u"rfc-reset", parameter.rfcReset);
    tree.Flag(parent, u"detection", parameter.detection);
    XmlTreeItem* gui = tree.Container(parent, u"gui");
    // Checked before descending, because WriteEditorDescription builds with a tree of its own and
    // cannot see this one's failure.
    if (tree.Result() != kQsdmOk) {
        return finish(tree.Result());
    }
    int code = WriteEditorDescription(parameter, gui);
    // The callee has already run Finished, which recorded the code and cleared the tree, so the
    // code is returned as it is.
    if (code != kQsdmOk) {
        return code;
    }
    // dependency-list is written only when rules exist; the reader accepts a gui without it. The
    // expression goes inside the list, which is where the reader looks for it.
    if (!editor.dependencyRules.empty()) {
        XmlTreeItem* list = tree.Container(gui, u"dependency-list");
        tree.Leaf(list, u"expression", editor.dependencyExpression);
        if (tree.Result() != kQsdmOk) {
            return finish(tree.Result());
        }
        code = WriteFilterRule(editor, list);
        if (code != kQsdmOk) {
            return code;
        }
    }
    XmlTreeItem* accessId = tree.Container(parent, u"access-id");
    const std::array<std::uint32_t, 7> numbers = AccessIdNumbers(parameter.accessId);
    constexpr std::array<std::u16string_view, 7> kAccessIdNames{
        u"family",          u"memory",     u"block-number",  u"byte-number",
        u"number-of-bytes", u"bit-number", u"number-of-bits"};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        tree.Number(accessId, kAccessIdNames[i], numbers[i]);
    }
    // 1 is written as "1", and every other level, including 0, as "2".
    tree.Leaf(parent, u"user-level-filter",
              std::u16string_view(parameter.userLevel == 1 ? u"1" : u"2"));
    tree.Leaf(parent, u"profile-filter", parameter.profileFilter);
    // Records success, or on failure clears the whole tree along with the parameter's elements.
    return finish(tree.Result());
}

int QSRD_XmlParser_Writer::WriteEditorDescription(const QsrdParameterDefinition& parameter,
                                                  XmlTreeItem* gui) {
    QSRD_XmlParser_Base& owner = Owner();
    const auto finish = [&](int code) { return Finished(*this, owner, code); };
    if (gui == nullptr || parameter.editor == nullptr) {
        return finish(kQsdmErrNullPointer);
    }
    const QsrdEditorDescription& editor = *parameter.editor;
    WriterTree tree(*this, owner);
    tree.Flag(gui, u"enabled", editor.enabled);
    const std::u16string_view kindName = QsrdEditorKindName(editor.editorKind);
    // A kind without a name gets no kind element, and the element after it follows `enabled`
    // directly.
    if (!kindName.empty()) {
        XmlTreeItem* kindElement = tree.Container(gui, kindName);
        WriteKindChildren(tree, kindElement, editor);
    }
    // post-edit-expression is always written, even when empty.
    tree.Leaf(gui, u"post-edit-expression", editor.postEditExpression);
    return finish(tree.Result());
}

int QSRD_XmlParser_Writer::WriteFilterRule(const QsrdEditorDescription& editor,
                                           XmlTreeItem* dependencyList) {
    QSRD_XmlParser_Base& owner = Owner();
    if (dependencyList == nullptr) {
        return Finished(*this, owner, kQsdmErrNullPointer);
    }
    WriterTree tree(*this, owner);
    for (const std::unique_ptr<QsrdDependencyRule>& rule : editor.dependencyRules) {
        XmlTreeItem* dependency = tree.Container(dependencyList, u"dependency");
        tree.Number(dependency, u"rule-number", rule->ruleNumber);
        tree.Leaf(dependency, u"logical-name", rule->logicalName);
        // A filter operation outside 1 to 2 and a comparison operation outside 1 to 6 are written
        // as 0.
        tree.Number(dependency, u"filter-op", WrittenOperation(rule->filterOperation, 2));
        tree.Leaf(dependency, u"filter-mask", rule->filterMask);
        tree.Number(dependency, u"comparison-op", WrittenOperation(rule->comparisonOperation, 6));
        tree.Leaf(dependency, u"comparison-value", rule->comparisonValue);
    }
    return Finished(*this, owner, tree.Result());
}
