// QSRD_XmlParser_QsdmWriter: the master-database family's writer, on the library's own XML
// engine (QSRD_XMLBase).
//
// OpenDoc opens the file for writing with the declaration and the comment text in front; the
// tree built through BuildTag / SetTagValue / AddTagAttribute / AddTagItem goes out with
// WriteDoc, one element per line. After each call the engine's last error is also the owner's.
//
// Thread-safety: one thread at a time, together with its owner.
#pragma once

#include "xml/qsrd_xml_base.h"
#include "xml/qsrd_xml_parser_reader.h"

class QSRD_XmlParser_QsdmWriter : public QSRD_XmlParser_Writer {
public:
    explicit QSRD_XmlParser_QsdmWriter(QSRD_XmlParser_Base& owner) : QSRD_XmlParser_Writer(owner) {}

    void SetComment(std::u16string_view comment) override;
    int OpenDoc(std::string_view fileName) override;
    int CloseDoc() override;
    int WriteDoc() override;
    std::u16string WriteDocToString() override;
    void DeleteAllTagItems() override;
    std::unique_ptr<XmlTreeItem> BuildTag(std::u16string_view name, bool newLineAfterStartTag,
                                          bool emptyTag) override;
    int SetTagValue(XmlTreeItem* item, std::u16string_view value) override;
    int AddTagAttribute(XmlTreeItem* item, std::u16string_view name,
                        std::u16string_view value) override;
    int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) override;

private:
    // Copies the engine's result into the owner's last error and returns it.
    int Record(int code);

    QSRD_XMLBase engine_;
};
