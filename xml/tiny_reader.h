// The TinyXML readers of the two document families: QSDM_XmlParser_TinyReader (reader kind 2
// of QSDM_XmlParser_Base) and QSRD_XmlParser_TinyReader (the reader of every
// QSRD_XmlParser_Base).
//
// Both are the same TinyReaderCursor behind their family's reader interface; TinyXmlReader
// holds that shared part once and records its results in the owner as both interfaces
// require. OpenDoc binds a TinyXML document to the file name, ReadDoc loads it and checks its
// root, and ReadTag walks it level by level (tiny_reader_cursor.h). The reader keeps no tree:
// an item handed back through AddTagItem is simply dropped. A loaded document stays until the
// next OpenDoc, ReadDocFromString or CloseDoc.
//
// Thread-safety: one thread at a time, together with the owner.
#pragma once

#include <memory>
#include <string_view>

#include "xml/qsrd_xml_parser_reader.h"
#include "xml/tiny_reader_cursor.h"
#include "xml/xml_parser_reader.h"

// `ReaderInterface` is QSDM_XmlParser_Reader or QSRD_XmlParser_Reader.
template <class ReaderInterface>
class TinyXmlReader : public ReaderInterface {
public:
    using ReaderInterface::ReaderInterface;

    // 0, or -129 when no document can be made.
    int OpenDoc(std::string_view fileName) override;
    // Drops the document; the owner's last error becomes 0.
    int CloseDoc() override;
    // -121 nothing opened, -132 not loadable, -201 another root (empty name: `VORN`).
    int ReadDoc(std::string_view rootName) override;
    // -129 no document can be made, -203 no root element.
    int ReadDocFromString(std::u16string_view text) override;
    void DeleteAllTagItems() override {}
    // Drops `item`; the owner's last error becomes 0.
    int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) override;
    // The owner's last error becomes 0 with an item, else the cursor's error.
    std::unique_ptr<XmlTreeItem> FindTagByAttributeName(std::u16string_view name,
                                                        std::u16string_view attributeName,
                                                        int level, bool next) override;
    // A failure is recorded in the owner; success leaves its last error as it was.
    std::unique_ptr<XmlTreeItem> ReadTag(std::u16string_view name, int level, bool next) override;

private:
    int Record(int code);

    TinyReaderCursor cursor_;
};

class QSDM_XmlParser_TinyReader : public TinyXmlReader<QSDM_XmlParser_Reader> {
public:
    using TinyXmlReader::ReadDoc;
    using TinyXmlReader::TinyXmlReader;
    // Loads a document whose root is `VORN`.
    int ReadDoc() override { return ReadDoc(std::string_view()); }
};

class QSRD_XmlParser_TinyReader : public TinyXmlReader<QSRD_XmlParser_Reader> {
public:
    using TinyXmlReader::TinyXmlReader;
};

extern template class TinyXmlReader<QSDM_XmlParser_Reader>;
extern template class TinyXmlReader<QSRD_XmlParser_Reader>;
