// A document class of the master-database family that holds a list of parameters, so that
// the family's parameter operations run through real files: written by the family's writer,
// read by its TinyXML reader.
//
//   VORN
//     file-header
//     parameter-list
//       parameter*     the children of a parameter definition
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/qsrd_parameter_definition.h"
#include "xml/qsrd_xml_parser_base.h"

namespace xml_test {

// A parameter together with the editor record it refers to.
struct ParameterWithEditor {
    ParameterWithEditor() { definition.editor = editor.get(); }
    QsrdParameterDefinition definition;
    std::unique_ptr<QsrdEditorDescription> editor = std::make_unique<QsrdEditorDescription>();
};

class ParameterListDocument : public QSRD_XmlParser_Base {
public:
    static constexpr std::string_view kDocumentType = "Parameter List";

    std::vector<std::unique_ptr<ParameterWithEditor>> parameters;

    // Appends the parameters of the file; what was read before a failure stays, the parameter
    // that failed included.
    int ReadDocument(std::string_view fileName, std::string_view vendor, std::string_view rootName,
                     std::string_view) override {
        mode_ = XmlDocumentMode::kRead;
        int code = OpenDoc(fileName, "r");
        if (code == kQsdmOk) {
            code = ReadDoc(rootName);
        }
        if (code != kQsdmOk) {
            return code;
        }
        std::unique_ptr<XmlTreeItem> root = ReadTag(u"VORN", 0, false);
        if (!root) {
            return GetLastError();
        }
        code = ReadFileHeader(root.get(), vendor);
        if (code != kQsdmOk) {
            return code;
        }
        std::unique_ptr<XmlTreeItem> list = ReadTag(u"parameter-list", 1, true);
        if (!list) {
            return GetLastError();
        }
        for (bool next = false;; next = true) {
            std::unique_ptr<XmlTreeItem> item = ReadTag(u"parameter", 2, next);
            if (!item) {
                return Record(kQsdmOk);
            }
            parameters.push_back(std::make_unique<ParameterWithEditor>());
            code = reader_->ReadParameterDefinition(parameters.back()->definition, item.get(), 3);
            if (code != kQsdmOk) {
                return code;
            }
        }
    }

    int WriteDocument(std::string_view fileName, std::string_view vendor, std::string_view,
                      std::string_view) override {
        mode_ = XmlDocumentMode::kWrite;
        header_.SetDocumentType(kDocumentType);
        header_.documentVersion = 0x0100;
        std::unique_ptr<XmlTreeItem> rootItem = BuildTag(u"VORN", true, false);
        XmlTreeItem* root = rootItem.get();
        AddTagItem(nullptr, std::move(rootItem));
        int code = WriteFileHeader(root, vendor);
        std::unique_ptr<XmlTreeItem> listItem = BuildTag(u"parameter-list", true, false);
        XmlTreeItem* list = listItem.get();
        AddTagItem(root, std::move(listItem));
        for (const auto& parameter : parameters) {
            if (code != kQsdmOk) {
                break;
            }
            std::unique_ptr<XmlTreeItem> item = BuildTag(u"parameter", true, false);
            XmlTreeItem* parameterItem = item.get();
            AddTagItem(list, std::move(item));
            code = writer_->WriteParameterDefinition(parameter->definition, parameterItem);
        }
        if (code == kQsdmOk) {
            code = OpenDoc(fileName, "w");
        }
        if (code == kQsdmOk) {
            code = WriteDoc();
            CloseDoc();
        }
        DeleteAllTagItems();
        return Record(code);
    }

    // The writer's own and the reader's own operations, for tests that call them directly.
    QSRD_XmlParser_Reader& Reader() { return *reader_; }
    QSRD_XmlParser_Writer& Writer() { return *writer_; }
};

}  // namespace xml_test
