// TinyReaderCursor: a forward-only walk through a document loaded by TinyXML, by nesting level.
//
// This is the reading half of both TinyXML readers of the document framework (reader kind 2 of
// the QSDM_ family and the master-database family's QSRD_XmlParser_TinyReader): they only add
// where they record their results. Level 0 is the root element, level 1 its children, and so
// on up to level 19. The cursor remembers the element found last at each level and the parent
// of the current level, so that
//   - `next` continues behind the element found last at the requested level,
//   - a deeper level searches below the element found last at the current level,
//   - a shallower level steps up and forgets what was found in the levels it leaves.
// Each element found is copied into a new, detached XmlTreeItem (tag name, text, attributes).
// Element and attribute texts are 8-bit in TinyXML; each byte becomes one UTF-16 character.
//
// Every operation returns 0 or a negative QsdmError / XmlDocumentErrorCode; the tag reads
// return the item, or null with the code in `code`.
//
// Thread-safety: one thread at a time per cursor; cursors share nothing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "xml/xml_tree_item.h"

class TiXmlDocument;
class TiXmlElement;

class TinyReaderCursor {
public:
    // Levels 0 to kLevelCount - 1 can be read.
    static constexpr int kLevelCount = 20;

    TinyReaderCursor();
    ~TinyReaderCursor();
    TinyReaderCursor(const TinyReaderCursor&) = delete;
    TinyReaderCursor& operator=(const TinyReaderCursor&) = delete;

    // Drops any document and binds a new, empty one to the file name; nothing is read yet.
    // 0, or -129 when no document can be made.
    int Open(std::string_view fileName);
    // Drops the document and forgets the walk.
    void Close();
    bool HasDocument() const { return document_ != nullptr; }

    // Loads and parses the bound file (encoding detected from the file). The root element must
    // be named `rootName`, or `VORN` when that is empty. -121 no document bound, -132 the file
    // cannot be loaded or parsed or has no root element, -201 another root; the document is
    // dropped on every failure. 0 starts a new walk.
    int Load(std::string_view rootName);
    // Parses a document held in memory, taking the low byte of each character. -129 when no
    // document can be made, -203 no root element.
    int Parse(std::u16string_view text);

    // One element named `name` (up to its first blank) at `level`; see the header comment.
    // Null on failure: -203 not found, -104 level out of range, -119 without memory; the walk is
    // then unchanged apart from the levels already left.
    std::unique_ptr<XmlTreeItem> ReadTag(std::u16string_view name, int level, bool next, int& code);
    // One element through ReadTag, returned only when it carries an attribute named exactly
    // `attributeName`; otherwise null with -206 (or the error of ReadTag).
    std::unique_ptr<XmlTreeItem> FindTagByAttributeName(std::u16string_view name,
                                                        std::u16string_view attributeName,
                                                        int level, bool next, int& code);

private:
    void ForgetLevels(int fromLevel);
    // The parent below which `level` is searched, moving the cursor up where the level is
    // shallower than the current one; null when there is none.
    const TiXmlElement* ParentFor(int level);
    const TiXmlElement* Find(const TiXmlElement& parent, const std::string& name, int level,
                             bool next) const;

    std::unique_ptr<TiXmlDocument> document_;
    int level_ = 0;
    const TiXmlElement* parent_ = nullptr;
    std::array<const TiXmlElement*, kLevelCount> lastFound_{};
};
