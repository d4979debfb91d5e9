// QSRD_XmlParser_Reader and QSRD_XmlParser_Writer: the two interfaces through which a document
// class of the master-database family reads and writes.
//
// Each belongs to one QSRD_XmlParser_Base, its owner, which creates it, holds the
// QsrdXmlFileHeader that the header operations fill or write, and keeps the last error in
// which they report. Items handed out by a reader belong to the caller until attached with
// AddTagItem; the family's reader keeps no tree, so attaching only drops the item.
//
// Thread-safety: one thread at a time, together with the owner.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xml/qsrd_parameter_definition.h"
#include "xml/xml_tree_item.h"

class QSRD_XmlParser_Base;

class QSRD_XmlParser_Reader {
public:
    explicit QSRD_XmlParser_Reader(QSRD_XmlParser_Base& owner) : owner_(owner) {}
    virtual ~QSRD_XmlParser_Reader() = default;
    QSRD_XmlParser_Reader(const QSRD_XmlParser_Reader&) = delete;
    QSRD_XmlParser_Reader& operator=(const QSRD_XmlParser_Reader&) = delete;

    // Reads `file-header` below `root` (the root item read at level 0) into the owner's header
    // and attaches its items. `vendor` is the expected vendor text, empty for "ORVI RADIOTECH".
    // -121 no root, -107 a vendor or document type too long for the header, -209 another
    // vendor, or the error of a missing element (-203); the items read are then deleted.
    virtual int ReadFileHeader(XmlTreeItem* root, std::string_view vendor);

    // Reads the children of a parameter element (`parent`, its children at `level`) into
    // `parameter`, whose editor record the caller must have set (-121 without one). The
    // `gui` part goes to ReadEditorDescription, its `dependency-list` to ReadFilterRule.
    // 0, or: the last error (-203, -206) when a required element is missing; -107 a value
    // over its limit, a flag of more than one character, a number beyond 32 bits; the error of
    // the editor or of a rule. What was stored before the failure stays.
    virtual int ReadParameterDefinition(QsrdParameterDefinition& parameter, XmlTreeItem* parent,
                                        int level);
    // Reads the children of a `gui` element (at `level`) into the parameter's editor:
    // `enabled`, the first editor element in the search order with its children, and
    // `post-edit-expression`. 0 also without an editor element; -203 a required child
    // missing, -107 an `enabled` of more than one character. Texts over their limit are
    // passed over (the field keeps its value).
    virtual int ReadEditorDescription(QsrdParameterDefinition& parameter, XmlTreeItem* gui,
                                      int level);
    // Appends each `dependency` at `level` below a `dependency-list` to the editor's rules. 0
    // when no further rule is found; -203 when one lacks a child (the rules read before stay).
    virtual int ReadFilterRule(QsrdEditorDescription& editor, XmlTreeItem* dependencyList,
                               int level);

    virtual int OpenDoc(std::string_view fileName) = 0;
    virtual int CloseDoc() = 0;
    // Loads the opened file; an empty root name means `VORN`.
    virtual int ReadDoc(std::string_view rootName) = 0;
    virtual int ReadDocFromString(std::u16string_view text) = 0;
    virtual void DeleteAllTagItems() = 0;
    virtual int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) = 0;
    virtual std::unique_ptr<XmlTreeItem> FindTagByAttributeName(std::u16string_view name,
                                                                std::u16string_view attributeName,
                                                                int level, bool next) = 0;
    // One element at nesting level `level`; `next` moves on to the following sibling.
    virtual std::unique_ptr<XmlTreeItem> ReadTag(std::u16string_view name, int level,
                                                 bool next) = 0;

    // The index-th attribute as 8-bit text: -121 null item, -206 index out of range, -107 a
    // name or value over 256 characters; recorded in the owner.
    int GetTagAttribute(const XmlTreeItem* item, int index, std::string& name, std::string& value);

protected:
    QSRD_XmlParser_Base& Owner() const { return owner_; }

private:
    QSRD_XmlParser_Base& owner_;
};

class QSRD_XmlParser_Writer {
public:
    explicit QSRD_XmlParser_Writer(QSRD_XmlParser_Base& owner) : owner_(owner) {}
    virtual ~QSRD_XmlParser_Writer() = default;
    QSRD_XmlParser_Writer(const QSRD_XmlParser_Writer&) = delete;
    QSRD_XmlParser_Writer& operator=(const QSRD_XmlParser_Writer&) = delete;

    // The comment text that every later OpenDoc puts right after the XML declaration.
    virtual void SetComment(std::u16string_view comment) = 0;
    // Builds `file-header` below `root` from the owner's header, with the vendor given (empty:
    // "ORVI RADIOTECH") and the date and time of now. -121 no root, or the error of a failed
    // build (the items built are then deleted).
    virtual int WriteFileHeader(XmlTreeItem* root, std::string_view vendor);
    // Build the elements that the readers above read, in the same order, below `parent` /
    // the `gui` item / the `dependency-list` item. -121 for a null item or a parameter
    // without editor record, else the error of a failed build (the tree is then deleted).
    virtual int WriteParameterDefinition(const QsrdParameterDefinition& parameter,
                                         XmlTreeItem* parent);
    virtual int WriteEditorDescription(const QsrdParameterDefinition& parameter, XmlTreeItem* gui);
    virtual int WriteFilterRule(const QsrdEditorDescription& editor, XmlTreeItem* dependencyList);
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

protected:
    QSRD_XmlParser_Base& Owner() const { return owner_; }

private:
    QSRD_XmlParser_Base& owner_;
};
