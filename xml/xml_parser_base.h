// QSDM_XmlParser_Base: the facade from which every document class of the framework derives.
//
// The facade owns one reader and one writer behind the interfaces of xml_parser_reader.h,
// holds the file-header record, the document version that the class reads and writes, the
// class's last error and its switches. Document classes never touch an engine directly: they
// call the forwarding operations below, which pick the reader or the writer. AddTagItem and
// DeleteAllTagItems follow the mode (read or write) that the document class sets at the start
// of a read or a write; every other operation has a fixed target.
//
// It also offers the stateless services the document classes share: base64 coding of data
// blocks and ScanXmlFileHeader, a quick check of a file's first lines.
//
// Thread-safety: one thread at a time per object. The own-engine reader continues from the
// calling thread's search state, so a thread reads one document at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "xml/xml_file_header.h"
#include "xml/xml_parser_reader.h"
#include "xml/xml_tree_item.h"

// Which reader a document class reads through.
enum class XmlReaderKind : int {
    kOwnEngine = 1,  // QSDM_XmlParser_QsdmReader on the library's own engine
    kTinyXml = 2,    // the TinyXML reader
};

enum class XmlDocumentMode : std::uint8_t { kRead = 0, kWrite = 1 };

class QSDM_XmlParser_Base {
public:
    // `documentVersion` is major << 8 | minor of the format the class reads and writes. A
    // reader kind without a reader leaves the facade able to write only.
    QSDM_XmlParser_Base(std::uint32_t documentVersion, XmlReaderKind readerKind);
    virtual ~QSDM_XmlParser_Base();
    QSDM_XmlParser_Base(const QSDM_XmlParser_Base&) = delete;
    QSDM_XmlParser_Base& operator=(const QSDM_XmlParser_Base&) = delete;

    // --- What a document class defines ------------------------------------------------------

    // `key` is the text that continues the document checksum; its size is the key length.
    virtual int ReadHeaderOnly(std::string_view fileName, std::string_view vendor,
                               std::string_view rootName, std::string_view key, bool readData) = 0;
    virtual int ReadDocument(std::string_view fileName, std::string_view vendor,
                             std::string_view rootName, std::string_view key) = 0;
    virtual int WriteDocument(std::string_view fileName, std::string_view vendor,
                              std::string_view rootName, std::string_view key) = 0;
    // The document checksum before the key.
    virtual std::uint32_t ComputeDocumentChecksum() = 0;

    // --- Forwarding to the reader or the writer ------------------------------------------------

    // Mode "w" opens through the writer, "r" through the reader; any other mode: -118.
    int OpenDoc(std::string_view fileName, std::string_view mode);
    int ReadDoc(std::string_view rootName);
    int ReadDocFromString(std::u16string_view text);
    std::unique_ptr<XmlTreeItem> ReadTag(std::u16string_view name, int level, bool next);
    std::unique_ptr<XmlTreeItem> ReadTagLendingValue(std::u16string_view name, int level, bool next,
                                                     const XmlValueUse& use);
    int GetTagAttribute(const XmlTreeItem* item, int index, std::string& name, std::string& value);
    int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item);
    void DeleteAllTagItems();
    std::unique_ptr<XmlTreeItem> BuildTag(std::u16string_view name, bool newLineAfterStartTag,
                                          bool emptyTag);
    int SetTagValue(XmlTreeItem* item, std::u16string_view value);
    int AddTagAttribute(XmlTreeItem* item, std::u16string_view name, std::u16string_view value);
    void SetComment(std::u16string_view comment);
    int WriteDoc();
    // Closes the writer's file; a reader closes its file itself once loaded.
    int CloseDoc();
    // The header variant of the document version: 0x0103 version 1, 0x0200 version 2, any
    // other -207.
    int ReadFileHeader(XmlTreeItem* parent, std::string_view vendor);
    int WriteFileHeader(XmlTreeItem* parent, std::string_view vendor);

    // --- State --------------------------------------------------------------------------------

    void SetVerifyChecksum(bool verify) { verifyChecksum_ = verify; }
    void SetReadDataBlocks(bool read) { readDataBlocks_ = read; }
    void SetLastError(int code) { lastError_ = code; }
    int GetLastError() const { return lastError_; }
    XmlFileHeader& Header() { return header_; }
    const XmlFileHeader& Header() const { return header_; }
    std::uint32_t DocumentVersion() const { return documentVersion_; }

    // --- Stateless services -------------------------------------------------------------------

    // Decodes groups of four alphabet characters into `buffer` and returns the number of bytes
    // decoded: 3 per whole group, r - 1 for a last group of r characters. Decoding stops once
    // three more bytes might not fit, so a buffer one longer than the text always suffices.
    // Characters outside the alphabet are not skipped (filter with Base64AlphabetOnly).
    static int Base64Decode(std::string_view text, std::span<std::uint8_t> buffer);
    // Encodes `data` with "=" fill into `text` (at most text.size() - 1 characters stored, then
    // a terminating zero) and returns the number of characters stored.
    static int Base64Encode(std::span<const std::uint8_t> data, std::span<char> text);
    // Whether the file is the given kind of document, judged from its first lines (at most
    // 150): the declaration, the root element name, the document type and exactly the
    // document version. 0 yes or end of file before a verdict; -121 no name, -129 cannot open,
    // -200 no declaration / read error / no verdict in 150 lines, -201 root, -209 type, -207
    // version. Records no last error.
    static int ScanXmlFileHeader(std::string_view fileName, std::string_view rootName,
                                 std::string_view documentType, std::uint32_t documentVersion);

protected:
    XmlFileHeader header_;
    // Set by ReadDocument once the whole document has been parsed, before the checksum test.
    bool readComplete_ = false;
    int lastError_ = 0;
    XmlDocumentMode mode_ = XmlDocumentMode::kRead;
    bool verifyChecksum_ = true;
    bool readDataBlocks_ = true;
    const std::uint32_t documentVersion_;
    // Written into the header by a version-2 WriteDocument.
    std::uint32_t minToolVersion_ = 0;
    std::unique_ptr<QSDM_XmlParser_Reader> reader_;  // none for an unknown reader kind
    std::unique_ptr<QSDM_XmlParser_Writer> writer_;
};
