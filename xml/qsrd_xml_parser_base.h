// QSRD_XmlParser_Base: the facade of the master-database document family.
//
// A document class derives from it and defines ReadDocument and WriteDocument. The facade
// holds the QsrdXmlFileHeader, the last error and the mode, owns one TinyXML reader and one
// writer on the library's own engine, and forwards every element operation to one of them.
// AddTagItem and DeleteAllTagItems follow the mode that the document class sets at the start
// of a read or a write; every other operation has a fixed target. The reader and the writer
// report their results in the facade's last error.
//
// Thread-safety: one thread at a time per object.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xml/qsrd_xml_file_header.h"
#include "xml/qsrd_xml_parser_reader.h"
#include "xml/xml_parser_base.h"
#include "xml/xml_tree_item.h"

class QSRD_XmlParser_Base {
public:
    QSRD_XmlParser_Base();
    virtual ~QSRD_XmlParser_Base();
    QSRD_XmlParser_Base(const QSRD_XmlParser_Base&) = delete;
    QSRD_XmlParser_Base& operator=(const QSRD_XmlParser_Base&) = delete;

    // --- What a document class defines ------------------------------------------------------

    // Empty vendor and root texts select the defaults ("ORVI RADIOTECH", `VORN`); `key` is the
    // text that continues the document checksum, its size the key length.
    virtual int ReadDocument(std::string_view fileName, std::string_view vendor,
                             std::string_view rootName, std::string_view key) = 0;
    virtual int WriteDocument(std::string_view fileName, std::string_view vendor,
                              std::string_view rootName, std::string_view key) = 0;

    // --- Forwarding to the reader or the writer ----------------------------------------------

    // Mode "w" opens through the writer, "r" through the reader; any other mode: -118.
    int OpenDoc(std::string_view fileName, std::string_view mode);
    int ReadDoc(std::string_view rootName);
    int ReadFileHeader(XmlTreeItem* root, std::string_view vendor);
    // A nonzero result is also kept as the last error.
    int WriteFileHeader(XmlTreeItem* root, std::string_view vendor);
    void SetComment(std::u16string_view comment);
    int WriteDoc();
    // Closes the writer's file; the reader keeps its document until the next OpenDoc.
    int CloseDoc();
    void DeleteAllTagItems();
    int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item);
    std::unique_ptr<XmlTreeItem> ReadTag(std::u16string_view name, int level, bool next);
    int GetTagAttribute(const XmlTreeItem* item, int index, std::string& name, std::string& value);
    std::unique_ptr<XmlTreeItem> BuildTag(std::u16string_view name, bool newLineAfterStartTag,
                                          bool emptyTag);
    int SetTagValue(XmlTreeItem* item, std::u16string_view value);
    int AddTagAttribute(XmlTreeItem* item, std::u16string_view name, std::u16string_view value);

    // --- State --------------------------------------------------------------------------------

    int GetLastError() const { return lastError_; }
    void SetLastError(int code) { lastError_ = code; }
    QsrdXmlFileHeader& Header() { return header_; }
    const QsrdXmlFileHeader& Header() const { return header_; }

protected:
    // Stores `code` as the last error and returns it.
    int Record(int code) {
        lastError_ = code;
        return code;
    }

    QsrdXmlFileHeader header_;
    int lastError_ = 0;
    XmlDocumentMode mode_ = XmlDocumentMode::kRead;
    std::unique_ptr<QSRD_XmlParser_Reader> reader_;
    std::unique_ptr<QSRD_XmlParser_Writer> writer_;
};
