// ReaderFileDocument: what the reader configuration file and the reader profile file share -
// a document of the library's own XML engine that a reader is read from and written into
// (ReaderFileModule), read as a whole and searched element by element.
//
// ReadFile reads the file, checks the declaration and the root element, and finds the
// elements anywhere in the document (the first of each name); the items found are kept in a
// tree of the call's own that is dropped at the end. A failure is kept as the last error.
//
// Thread-safety: one thread at a time; the engine's search state is the calling thread's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "datamodel/qsdm_database.h"
#include "datamodel/reader_file_module.h"
#include "xml/xml_base.h"

// The document version both files are written in and must carry, and the library version
// they name.
inline constexpr char kReaderFileDocumentVersion[] = "1.0";
inline constexpr char kReaderFileLibraryVersion[] = "05.02.00";

class ReaderFileDocument : public QSDM_XMLBase, public ReaderFileModule {
public:
    // 0, or -121 missing reader or file name; the engine's errors of opening and reading the
    // file (-129, -132, -200, -201); and whatever ReadElements answers.
    int ReadFile(QSDM_DataBase* reader, const char* fileName) final;

    // What the last ReadFile found.
    const std::string& GetDocumentType() const { return documentType_; }
    const std::string& GetDocumentVersion() const { return documentVersion_; }

protected:
    // The elements of a file that was read, into `reader`; `holder` keeps the items found.
    virtual int ReadElements(QSDM_DataBase* reader, XmlTreeItem* holder) = 0;

    // The value of the first element `name` anywhere in the document, as 8-bit text; none
    // with the engine's error as the last error.
    std::optional<std::string> FindValue(std::u16string_view name, XmlTreeItem* holder);
    // The value of a found item, which `holder` then keeps; none for a null item.
    std::optional<std::string> KeepValue(std::unique_ptr<XmlTreeItem> item, XmlTreeItem* holder);
    // Finds VORN and file-header (else the engine's error), then document-type, which must
    // be `documentType` (-209), and document-version, which must be "1.0" (-207).
    int ReadDocumentKind(XmlTreeItem* holder, std::string_view documentType);

    // Lets `reader` add its images below `root` with `storeImages` (StoreConfigImages or
    // StoreProfileBlocks), then writes the tree in place of the file `fileName`. 0, the
    // reader's error or the engine's.
    int StoreFile(QSDM_DataBase* reader, XmlTreeItem* root,
                  int (QSDM_DataBase::*storeImages)(ImageDocument*), const char* fileName);
    // Keeps `code` as the last error, empties the tree and answers it.
    int Fail(int code);

private:
    std::string documentType_;
    std::string documentVersion_;
};
