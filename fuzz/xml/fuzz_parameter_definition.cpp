// Reads parameter definitions from arbitrary documents (VORN > parameter-list > parameter*)
// through the family's TinyXML reader. Whatever reads without error, and holds only plain
// printable texts, must read again without error once written by the family's own writer.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/plain_text.h"
#include "tests/xml/qsrd_test_support.h"
#include "xml/byte_text.h"
#include "xml/qsrd_parameter_definition.h"
#include "xml/qsrd_xml_parser_base.h"
#include "xml/qsrd_xml_parser_qsdm_writer.h"
#include "xml/tiny_reader.h"

namespace {

// Each parameter keeps its editor description beside its definition, and the constructor points
// the definition's editor at it. Copying is deleted because a copy's pointer would still lead to
// the source's editor, so parameters live behind unique_ptr and never move.
struct Parameter {
    Parameter() { definition.editor = &editor; }
    Parameter(const Parameter&) = delete;
    QsrdEditorDescription editor;
    QsrdParameterDefinition definition;
};

// Whether every text the writer stores for this parameter is printable ASCII: the definition's
// fields, its editor's fields, each editor item and each dependency rule. The round trip is only
// required of such parameters.
bool Plain(const Parameter& parameter) {
    const QsrdParameterDefinition& d = parameter.definition;
    const QsrdEditorDescription& e = parameter.editor;
    for (const std::string* text :
         {&d.profileFilter, &d.logicalName, &d.physicalName, &d.supplementText, &d.abbreviation,
          &d.description, &d.helpLink, &d.defaultValue, &d.lowerRange, &d.upperRange, &e.mask,
          &e.literal, &e.postEditExpression, &e.dependencyExpression}) {
        if (!PlainText(*text)) {
            return false;
        }
    }
    for (const auto& item : e.items) {
        for (const std::string* text :
             {&item->label, &item->value, &item->filterLabel, &item->filterValue}) {
            if (!PlainText(*text)) {
                return false;
            }
        }
    }
    for (const auto& rule : e.dependencyRules) {
        for (const std::string* text :
             {&rule->logicalName, &rule->filterMask, &rule->comparisonValue}) {
            if (!PlainText(*text)) {
                return false;
            }
        }
    }
    return true;
}

// Reads every parameter of the document; false at the first one that fails.
bool ReadParameters(QSRD_XmlParser_TinyReader& reader, std::u16string_view text,
                    std::vector<std::unique_ptr<Parameter>>& parameters) {
    // The document must load and hold VORN at level 0 and parameter-list at level 1. Otherwise
    // nothing is read and the result is false.
    if (reader.ReadDocFromString(text) != 0 || !reader.ReadTag(u"VORN", 0, false) ||
        !reader.ReadTag(u"parameter-list", 1, false)) {
        return false;
    }
    // With next false the first parameter at level 2 is found, then each further one with next
    // true, until ReadTag fails. A fresh Parameter is pushed before its fields are read from level
    // 3, so its editor pointer is already set; an empty list reads as true with no parameters.
    for (bool next = false; reader.ReadTag(u"parameter", 2, next); next = true) {
        parameters.push_back(std::make_unique<Parameter>());
        if (reader.ReadParameterDefinition(parameters.back()->definition, nullptr, 3) != 0) {
            return false;
        }
    }
    return true;
}

// Builds VORN > parameter-list > parameter* in the writer and writes each definition under its own
// item. Raw pointers to the root, the list and each item are taken before AddTagItem is given the
// unique_ptr, since the pointer is moved away.
std::u16string Written(QSRD_XmlParser_Base& owner,
                       const std::vector<std::unique_ptr<Parameter>>& parameters) {
    QSRD_XmlParser_QsdmWriter writer(owner);
    std::unique_ptr<XmlTreeItem> rootItem = writer.BuildTag(u"VORN", true, false);
    XmlTreeItem* root = rootItem.get();
    writer.AddTagItem(nullptr, std::move(rootItem));
    std::unique_ptr<XmlTreeItem> listItem = writer.BuildTag(u"parameter-list", true, false);
    XmlTreeItem* list = listItem.get();
    writer.AddTagItem(root, std::move(listItem));
    for (const auto& parameter : parameters) {
        std::unique_ptr<XmlTreeItem> item = writer.BuildTag(u"parameter", true, false);
        XmlTreeItem* parameterItem = item.get();
        writer.AddTagItem(list, std::move(item));
        // A definition that read without error and holds only plain texts must also write without
        // error.
        if (writer.WriteParameterDefinition(parameter->definition, parameterItem) != 0) {
            std::abort();
        }
    }
    return writer.WriteDocToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    xml_test::FrameworkDatabase owner;
    QSRD_XmlParser_TinyReader reader(owner);
    std::vector<std::unique_ptr<Parameter>> parameters;
    if (!ReadParameters(reader, WidenBytes(bytes), parameters)) {
        return 0;
    }
    // A single parameter with a text outside printable ASCII skips the round trip for the whole
    // document.
    for (const auto& parameter : parameters) {
        if (!Plain(*parameter)) {
            return 0;
        }
    }
    std::vector<std::unique_ptr<Parameter>> again;
    // The same reader reads the written text back. It must succeed and yield as many parameters as
    // the first read.
    if (!ReadParameters(reader, Written(owner, parameters), again) ||
        again.size() != parameters.size()) {
        std::abort();
    }
    return 0;
}
