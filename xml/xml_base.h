// QSDM_XMLBase: the class library's own XML reader and writer.
//
// The engine holds a whole document as one text and finds elements by searching that text for
// its tags; it never builds a full tree when reading. A document loaded from a file is held as
// its bytes, one per character; one set in memory or being written, as UTF-16 text. Items are
// UTF-16 either way. Each tag read returns one
// element, with its attributes and its entity-decoded value, as a detached XmlTreeItem that
// the caller keeps, attaches with AddTagItem or drops. Writing goes the other way: the caller
// builds one tree below a single root item and the engine serialises it behind a fixed XML
// declaration and an optional comment text.
//
// Files are stored one byte per character with CR LF line ends; reading accepts CR LF and LF.
// The engine knows no comments, CDATA, namespaces or character references, and an attribute
// is only a name, "=" and a value between double quotes.
//
// Every operation that returns an int returns 0 or a negative QsdmError and also keeps it as
// the last error.
//
// Reading a document: OpenDoc(name, "r"), CheckXmlDeclaration, CheckRootTag or CheckTag,
// ReadDoc, CloseDoc, then any number of tag reads. Writing: OpenDoc(name, "w"), BuildTag /
// AddTagItem / AddTagAttribute / SetTagValue, WriteDoc, CloseDoc.
//
// Thread-safety: one thread at a time per object. The tag readers continue from a search
// state that belongs to the calling thread (xml_cursor_window.h), so each thread walks one
// document at a time and threads never disturb each other.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xml/file_handle.h"
#include "xml/tag_index.h"
#include "xml/xml_tree_item.h"

// The declaration that starts every document the engine writes.
inline constexpr std::u16string_view kXmlDeclaration =
    u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n";

class QSDM_XMLBase {
public:
    QSDM_XMLBase();
    ~QSDM_XMLBase();
    QSDM_XMLBase(const QSDM_XMLBase&) = delete;
    QSDM_XMLBase& operator=(const QSDM_XMLBase&) = delete;

    // --- Files -----------------------------------------------------------------------------

    // Opens the file with the C stream mode. Mode "w" replaces the document text by the XML
    // declaration and a line feed, followed by the comment text when `withComment` is set; any
    // other mode keeps the text and reserves room for the file's contents. A file still open is
    // closed once the new one is open; when the new one cannot be opened (-129) the old one stays.
    // -121 empty name or mode.
    int OpenDoc(std::string_view fileName, std::string_view mode, bool withComment);
    // Closes the open file, if any; always 0, the last error stays.
    int CloseDoc();
    // Reads the whole open file into the document text and empties the tree. -121 no open
    // file, -132 seek or read failure, -119 no memory.
    int ReadDoc();
    // Takes a document held in memory; always 0.
    int SetDocText(std::u16string_view text);

    // Quick checks on the open file, each reading from its start: "<?xml" must begin within
    // the first 12 bytes (-200); the file must contain "<VORN>" (-201) or "<name>" (-203).
    int CheckXmlDeclaration();
    int CheckRootTag();
    int CheckTag(std::string_view name);

    // Reads version, encoding and standalone from the first chunk of a file; -200 when one is
    // missing.
    int ParseXmlDeclaration(std::string_view firstChunk);

    // --- Tag reads ---------------------------------------------------------------------------

    // One element by name within the single search window. `inWindow` limits the search to
    // the window, `setWindow` makes a found element the new window, `next` first moves the
    // window start past the "<name" of the element that set it. Null on failure: -109 empty
    // document, -203 not found, -204 the name continues ("<reader-type" for "reader"), -119.
    std::unique_ptr<XmlTreeItem> ReadTag(std::u16string_view name, bool inWindow, bool setWindow,
                                         bool next);
    // One element by name at nesting level 0 to 14: level 0 searches the whole text and
    // starts a new walk, level L searches inside the element found last at level L-1, and
    // `next` returns the following sibling of the element found last at level L. Null on
    // failure: -109, -104 level out of range, -203, -204, -119.
    std::unique_ptr<XmlTreeItem> ReadTagAtLevel(std::u16string_view name, int level, bool next);
    // ReadTagAtLevel that leaves the value in the document: on success `use` sees it in place
    // (entity-decoded, so copied only when it holds an entity) and the item's value stays
    // empty. For values of megabytes that the caller reads once.
    std::unique_ptr<XmlTreeItem> ReadTagAtLevel(std::u16string_view name, int level, bool next,
                                                const XmlValueUse& use);
    // The first element (through ReadTagAtLevel) that carries an attribute of that name; -206
    // when none does.
    std::unique_ptr<XmlTreeItem> FindTagByAttributeName(std::u16string_view name,
                                                        std::u16string_view attributeName,
                                                        int level, bool next);
    // The first element (through ReadTag) whose attribute of that name has exactly that
    // value; -206 when none does.
    std::unique_ptr<XmlTreeItem> FindTagByAttributeValue(std::u16string_view name,
                                                         std::u16string_view attributeName,
                                                         std::u16string_view attributeValue,
                                                         bool inWindow, bool setWindow);

    // Name and value of the index-th attribute. -121 null item, -206 index out of range; the
    // 8-bit form keeps the low byte of each character and refuses texts over 255 characters
    // with -107.
    int GetTagAttribute(const XmlTreeItem* item, int index, std::string& name, std::string& value);
    int GetTagAttribute(const XmlTreeItem* item, int index, std::u16string& name,
                        std::u16string& value);

    // --- Tree building -----------------------------------------------------------------------

    // A new detached item; null with -106 for an empty name, -119 without memory.
    std::unique_ptr<XmlTreeItem> BuildTag(std::u16string_view name, bool newLineAfterStartTag,
                                          bool emptyTag);
    // Appends the item to the parent's children, or makes it the root item when `parent` is
    // null. Ownership moves only on success: on -121 (null item) or -106 (a root item exists
    // already) `item` stays with the caller.
    int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item);
    // Appends an attribute (the same name may occur twice); -121 null item, -106 empty name.
    int AddTagAttribute(XmlTreeItem* item, std::u16string_view name, std::u16string_view value);
    // An empty value marks the item as an empty-element tag and keeps its value; any other
    // value replaces it and clears that mark. -121 null item.
    int SetTagValue(XmlTreeItem* item, std::u16string_view value);
    // Frees a detached item with its subtree; -121 for a null item.
    int DeleteTagItem(std::unique_ptr<XmlTreeItem> item);
    // Frees the root item with its subtree; the last error stays.
    void DeleteAllTagItems();

    // --- Writing -----------------------------------------------------------------------------

    // Serialises the tree behind what OpenDoc prepared and writes it to the open file; the
    // document text and the tree are emptied whatever the outcome. -121 no open file, -133
    // nothing to write, a character above 0xFF, or a write that did not complete.
    int WriteDoc();
    // Stores the declaration (with the comment text when `withComment` is set) and the tree
    // as the whole file `fileName`: a new file is written beside it and then takes its place,
    // so that the old file stays whole when the write fails. Needs no open file; the tree is
    // emptied whatever the outcome. -121 empty name, -133 a character above 0xFF or a write
    // that did not complete.
    int WriteDocReplacing(std::string_view fileName, bool withComment);
    // The tree serialised without declaration or comment; the tree is emptied.
    std::u16string WriteDocToString();
    // Appends one item with its subtree to the document text; -121 null item.
    int WriteTagItem(const XmlTreeItem* item);

    // --- State -------------------------------------------------------------------------------

    int GetLastError() const { return lastError_; }
    void SetLastError(int code) { lastError_ = code; }
    // Written right after the declaration by OpenDoc(..., "w", true).
    void SetComment(std::u16string_view comment) { commentText_ = comment; }
    // The document as UTF-16 text; a loaded document is widened for it.
    const std::u16string& DocumentText() { return document_.Text(); }
    const std::u16string& DeclarationVersion() const { return declarationVersion_; }
    const std::u16string& DeclarationEncoding() const { return declarationEncoding_; }
    const std::u16string& DeclarationStandalone() const { return declarationStandalone_; }

protected:
    // OpenDoc without the preparation for reading, for the master-database writer.
    int OpenDocument(std::string_view fileName, std::string_view mode, bool withComment,
                     bool prepareReading);

private:
    int Result(int code) {
        lastError_ = code;
        return code;
    }
    std::unique_ptr<XmlTreeItem> Failure(int code) {
        lastError_ = code;
        return nullptr;
    }
    int SearchFileForPattern(std::string_view pattern, int notFoundCode);

    int lastError_ = 0;
    IndexedText document_;
    std::u16string commentText_;
    FileHandle file_;
    std::unique_ptr<XmlTreeItem> rootItem_;
    std::u16string declarationVersion_;
    std::u16string declarationEncoding_;
    std::u16string declarationStandalone_;
};
