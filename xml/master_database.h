// QSRD_XmlParser_ReaderMasterDatabase: the reader master database, an XML document that
// describes the known reader classes and reader types (names, family, type and class numbers,
// interfaces, frame support, release status, controllers and their configuration memory banks).
//
// ReadDocument loads a database file through TinyXML into ReaderMap (by type number) and
// ClassMap (by class number) and verifies its keyed CRC-16 document checksum; WriteDocument
// writes both maps as a database file through the library's own engine. The wizard reads
// ReaderMap directly to name a detected reader type.
//
// The file: the declaration, a block of comment lines, then
//   VORN
//     file-header                (document type "Reader Master Database File", version 1.0)
//     class-type-list            (optional)  class*: name .. manual, controller+, ...
//     reader-type-list                       reader*: orvi (or vendor): name .. manual, ...
// Children must stand in their order; other elements between them are passed over.
//
// What a failed ReadDocument leaves in the maps depends on where it failed: nothing before
// the first entry; the entries read before a class or reader whose names or numbers are
// missing or too long; everything read on a checksum mismatch (-146); nothing when an entry
// fails after it was taken into its map (its controllers, interfaces, frame support, status,
// miscellaneous).
//
// Thread-safety: one thread at a time per object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xml/master_database_entry.h"
#include "xml/qsrd_xml_parser_base.h"

// What ReadControllers and WriteControllers are handed.
enum MasterDbEntryKind : int {
    kMasterDbClassEntry = 1,
    kMasterDbReaderEntry = 2,
};

class QSRD_XmlParser_ReaderMasterDatabase : public QSRD_XmlParser_Base {
public:
    // The file name below the master database folder, and the document type it carries.
    static constexpr std::string_view kFileName = "PrimeSet_ReaderMasterDatabase.xml";
    static constexpr std::string_view kDocumentType = "Reader Master Database File";

    // An empty database whose written files carry the default comment block.
    QSRD_XmlParser_ReaderMasterDatabase();
    ~QSRD_XmlParser_ReaderMasterDatabase() override;

    // Empties the maps and reads the file into them. Empty vendor and root texts select
    // "ORVI RADIOTECH" and `VORN`; the checksum is continued over `key` when it is not empty.
    // 0, or: -107 empty file name (last error untouched), a value longer than its limit, an
    // attribute over 256 characters; -129, -132, -201 opening or loading; -203 a required
    // element missing, an entry without controller; -206 a controller or memory bank without a
    // known `type`; -209 another vendor or document type; -146 checksum mismatch.
    int ReadDocument(std::string_view fileName, std::string_view vendor, std::string_view rootName,
                     std::string_view key) override;
    // Writes both maps (the classes only when `vendor` is empty) with a checksum continued over
    // `key`. 0, or: -107 empty file name; -129 the file cannot be opened; -133 it cannot be
    // written; -210 / -211 a controller or bank type without a name.
    int WriteDocument(std::string_view fileName, std::string_view vendor, std::string_view rootName,
                      std::string_view key) override;

    // The CRC-16 of the content that the checksum covers, before the key. With a vendor text
    // the classes and the readers' family, member and sub-member are left out.
    std::uint32_t ComputeDocumentChecksum(std::string_view vendor) const;

    // The `controller` elements of one entry below `parent`, at `level`. -121 for a kind other
    // than class or reader; -206 / -107 for a controller or bank attribute; -203 / -107 for a
    // bank's block numbers. No controller at all is 0.
    int ReadControllers(MasterDbEntry& entry, int kind, XmlTreeItem* parent, int level);
    // Builds the `controller` elements of one entry below `parent`. -121 for a wrong kind,
    // -210 / -211 for a controller or bank type without a name (the tree is then deleted).
    int WriteControllers(const MasterDbEntry& entry, int kind, XmlTreeItem* parent);

    // Frees every entry and empties both maps.
    void ClearDatabase();

    // The comment block written after the XML declaration: a rights notice, then `text` (one
    // comment line per line) or, when it is empty, the maker's address block and a line that
    // says what the file holds.
    void SetFileComment(std::u16string_view text);

    MasterDbMap ReaderMap;  // by type number
    MasterDbMap ClassMap;   // by class number

private:
    int EndOfList(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem> list);
    int ReadClassList(XmlTreeItem& root);
    int ReadClass(XmlTreeItem& classItem);
    int ReadReaderList(XmlTreeItem& root, std::string_view vendor);
    int ReadReader(XmlTreeItem& readerItem, std::string_view vendor);
    int ReadEntryTail(MasterDbEntry& entry, XmlTreeItem& parent, int level,
                      bool interfacesRequired);
    int ReadInterfaces(MasterDbEntry& entry, XmlTreeItem& parent, int level, bool required);
    int WriteEntries(XmlTreeItem& root, std::string_view vendor);
    // ComputeDocumentChecksum continued over the key.
    std::uint32_t KeyedDocumentChecksum(std::string_view vendor, std::string_view key) const;
};
