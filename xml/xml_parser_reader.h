// QSDM_XmlParser_Reader and QSDM_XmlParser_Writer: the two interfaces through which a document
// class of the framework reads and writes, whatever engine stands behind them.
//
// Each belongs to one QSDM_XmlParser_Base, its owner, which creates it, holds the file-header
// record that the header operations fill or write, and keeps the last error that they record.
// Items handed out by a reader belong to the caller until attached with AddTagItem.
//
// Thread-safety: one thread at a time, together with the owner.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xml/xml_tree_item.h"

class QSDM_XmlParser_Base;
struct FileHeaderLayout;

class QSDM_XmlParser_Reader {
public:
    explicit QSDM_XmlParser_Reader(QSDM_XmlParser_Base& owner) : owner_(owner) {}
    virtual ~QSDM_XmlParser_Reader() = default;
    QSDM_XmlParser_Reader(const QSDM_XmlParser_Reader&) = delete;
    QSDM_XmlParser_Reader& operator=(const QSDM_XmlParser_Reader&) = delete;

    // Reads the version-1 `file-header` below `parent` (the root item read at level 0) into the
    // owner's record and attaches its items to `parent`. `vendor` is the expected vendor text,
    // empty for "ORVI RADIOTECH". -121 no parent, -107 vendor text too long, -209 another
    // vendor, or the search error of a missing element (-203); on failure the items read are
    // deleted.
    virtual int ReadFileHeader(XmlTreeItem* parent, std::string_view vendor);

    virtual int OpenDoc(std::string_view fileName) = 0;
    virtual int CloseDoc() = 0;
    // Loads the opened file; an empty root name means `VORN`.
    virtual int ReadDoc(std::string_view rootName) = 0;
    virtual int ReadDoc() = 0;
    virtual int ReadDocFromString(std::u16string_view text) = 0;
    virtual void DeleteAllTagItems() = 0;
    virtual int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) = 0;
    virtual std::unique_ptr<XmlTreeItem> FindTagByAttributeName(std::u16string_view name,
                                                                std::u16string_view attributeName,
                                                                int level, bool next) = 0;
    // One element at nesting level `level`; `next` moves on to the following sibling.
    virtual std::unique_ptr<XmlTreeItem> ReadTag(std::u16string_view name, int level,
                                                 bool next) = 0;
    // ReadTag for a value that the caller reads once where it stands: on success `use` sees the
    // value (valid only during the call) and the item's value stays empty. A reader without a
    // text to lend from hands over its own copy.
    virtual std::unique_ptr<XmlTreeItem> ReadTagLendingValue(std::u16string_view name, int level,
                                                             bool next, const XmlValueUse& use);

    // The version-2 header: as ReadFileHeader with `min-tool-version`, `qsdm-core-version` and
    // `qsdm-service-version`.
    int ReadFileHeaderV2(XmlTreeItem* parent, std::string_view vendor);
    // The index-th attribute as 8-bit text (-121, -206, -107 as in the engine),
    // recorded in the owner.
    int GetTagAttribute(const XmlTreeItem* item, int index, std::string& name, std::string& value);

protected:
    QSDM_XmlParser_Base& Owner() const { return owner_; }

private:
    int ReadHeader(XmlTreeItem* parent, std::string_view vendor, const FileHeaderLayout& layout);

    QSDM_XmlParser_Base& owner_;
};

class QSDM_XmlParser_Writer {
public:
    explicit QSDM_XmlParser_Writer(QSDM_XmlParser_Base& owner) : owner_(owner) {}
    virtual ~QSDM_XmlParser_Writer() = default;
    QSDM_XmlParser_Writer(const QSDM_XmlParser_Writer&) = delete;
    QSDM_XmlParser_Writer& operator=(const QSDM_XmlParser_Writer&) = delete;

    // The comment text that the next OpenDoc puts right after the XML declaration.
    virtual void SetComment(std::u16string_view comment) = 0;
    // Builds the version-1 `file-header` below `parent` from the owner's record, with the
    // vendor given (empty: "ORVI RADIOTECH") and the date and time of now. -121 no parent, or
    // the error of a failed build (the items built are then deleted).
    virtual int WriteFileHeader(XmlTreeItem* parent, std::string_view vendor);
    virtual int OpenDoc(std::string_view fileName) = 0;
    virtual int CloseDoc() = 0;
    virtual int WriteDoc() = 0;
    virtual std::u16string WriteDocToString() = 0;
    virtual void DeleteAllTagItems() = 0;
    virtual std::unique_ptr<XmlTreeItem> BuildTag(std::u16string_view name,
                                                  bool newLineAfterStartTag, bool emptyTag) = 0;
    virtual int SetTagValue(XmlTreeItem* item, std::u16string_view value) = 0;
    virtual int AddTagAttribute(XmlTreeItem* item, std::u16string_view name,
                                std::u16string_view value) = 0;
    virtual int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) = 0;

    // The version-2 header: with `min-tool-version`, `qsdm-core-version` and
    // `qsdm-service-version`.
    int WriteFileHeaderV2(XmlTreeItem* parent, std::string_view vendor);

protected:
    QSDM_XmlParser_Base& Owner() const { return owner_; }

private:
    int WriteHeader(XmlTreeItem* parent, std::string_view vendor, const FileHeaderLayout& layout);

    QSDM_XmlParser_Base& owner_;
};
