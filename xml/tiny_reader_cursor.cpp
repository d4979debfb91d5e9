#include "xml/tiny_reader_cursor.h"

#include <new>

#include "datamodel/error_codes.h"
#include "platform/file_ops.h"
#include "xml/byte_text.h"

#include <tinyxml.h>

namespace {

constexpr std::string_view kDefaultRootName = "VORN";
// TinyXML's answer for an element without text, as the format has always read it.
constexpr std::string_view kNoText = "(null)";

// The element name is the caller's text up to its first blank.
std::string ElementName(std::u16string_view name) {
    const std::size_t blank = name.find(u' ');
    return NarrowLowBytes(name.substr(0, blank));
}

std::unique_ptr<XmlTreeItem> CopyElement(const TiXmlElement& element, const std::string& name) {
    auto item = std::make_unique<XmlTreeItem>();
    item->tagName = WidenBytes(name);
    const char* text = element.GetText();
    if (text != nullptr && std::string_view(text) != kNoText) {
        item->value = WidenBytes(text);
    }
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        item->attributes.push_back({WidenBytes(attribute->Name()), WidenBytes(attribute->Value())});
    }
    return item;
}

// TinyXML steps over a multi-byte UTF-8 sequence by the length its first byte announces, also
// where the text ends inside one, and then reads on behind the terminating zero. The zeros
// behind every text it parses keep such a step inside the buffer.
constexpr std::size_t kZerosBehindText = 4;

// The bytes that TinyXML parses: line ends made line feeds, as its own file loading does, and
// the zeros behind them.
std::string ParseBuffer(std::string_view bytes) {
    std::string buffer(bytes.size() + kZerosBehindText, '\0');
    std::size_t length = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            buffer[length++] = '\n';
            i += i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 1 : 0;
        } else {
            buffer[length++] = c;
        }
    }
    buffer.resize(length + kZerosBehindText);
    return buffer;
}

// Parses `bytes` into `document`, replacing what it held; false when it is no XML document.
bool ParseInto(TiXmlDocument& document, std::string_view bytes) {
    document.Clear();
    document.ClearError();
    document.Parse(ParseBuffer(bytes).c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    return !document.Error();
}

// The whole content of a regular file (a folder or a device has no content to read, and a pipe
// is never waited for); false when it cannot be read.
bool ReadFileBytes(const std::string& fileName, std::string& bytes) {
    try {
        bytes = platform::ReadFileContents(fileName);
    } catch (const platform::FileError&) {
        return false;
    }
    return true;
}

}  // namespace

TinyReaderCursor::TinyReaderCursor() = default;
TinyReaderCursor::~TinyReaderCursor() = default;

void TinyReaderCursor::ForgetLevels(int fromLevel) {
    for (int level = fromLevel; level < kLevelCount; ++level) {
        lastFound_[static_cast<std::size_t>(level)] = nullptr;
    }
}

void TinyReaderCursor::Close() {
    document_.reset();
    parent_ = nullptr;
    level_ = 0;
    ForgetLevels(0);
}

int TinyReaderCursor::Open(std::string_view fileName) {
    Close();
    try {
        document_ = std::make_unique<TiXmlDocument>(std::string(fileName));
    } catch (const std::bad_alloc&) {
        return kQsdmErrFileOpen;
    }
    return kQsdmOk;
}

int TinyReaderCursor::Load(std::string_view rootName) {
    if (!document_) {
        return kQsdmErrNullPointer;
    }
    bool loaded = false;
    try {
        std::string bytes;
        loaded = ReadFileBytes(document_->ValueStr(), bytes) && ParseInto(*document_, bytes);
    } catch (const std::bad_alloc&) {
        loaded = false;
    }
    const TiXmlElement* root = loaded ? document_->RootElement() : nullptr;
    if (root == nullptr) {
        Close();
        return kQsdmErrFileRead;
    }
    if (root->ValueStr() != (rootName.empty() ? kDefaultRootName : rootName)) {
        Close();
        return kXmlErrNoRootElement;
    }
    ForgetLevels(0);
    return kQsdmOk;
}

int TinyReaderCursor::Parse(std::u16string_view text) {
    Close();
    try {
        document_ = std::make_unique<TiXmlDocument>();
        ParseInto(*document_, NarrowLowBytes(text));
    } catch (const std::bad_alloc&) {
        Close();
        return kQsdmErrFileOpen;
    }
    return document_->RootElement() != nullptr ? int{kQsdmOk} : int{kXmlErrElementMissing};
}

const TiXmlElement* TinyReaderCursor::ParentFor(int level) {
    if (level > level_) {
        return lastFound_[static_cast<std::size_t>(level_)];
    }
    const TiXmlElement* parent = parent_;
    for (int left = level_; left > level; --left) {
        lastFound_[static_cast<std::size_t>(left)] = nullptr;
        const TiXmlNode* up = parent != nullptr ? parent->Parent() : nullptr;
        parent = up != nullptr ? up->ToElement() : nullptr;
        if (parent == nullptr) {
            return nullptr;
        }
    }
    return parent;
}

const TiXmlElement* TinyReaderCursor::Find(const TiXmlElement& parent, const std::string& name,
                                           int level, bool next) const {
    const TiXmlElement* last = lastFound_[static_cast<std::size_t>(level)];
    // An element remembered below another parent does not say where to go on here.
    if (next && last != nullptr && last->Parent() == &parent) {
        return last->NextSiblingElement(name);
    }
    return parent.FirstChildElement(name);
}

std::unique_ptr<XmlTreeItem> TinyReaderCursor::ReadTag(std::u16string_view name, int level,
                                                       bool next, int& code) {
    if (level < 0 || level >= kLevelCount) {
        code = kQsdmErrArrayBoundary;
        return nullptr;
    }
    code = kXmlErrElementMissing;
    if (!document_) {
        return nullptr;
    }
    const std::string elementName = ElementName(name);
    try {
        // Level 0 starts a new walk at the root element.
        if (level == 0) {
            const TiXmlElement* root = document_->RootElement();
            parent_ = nullptr;
            level_ = 0;
            ForgetLevels(0);
            lastFound_[0] = root;
            if (root == nullptr || root->ValueStr() != elementName) {
                return nullptr;
            }
            auto item = CopyElement(*root, elementName);
            code = kQsdmOk;
            return item;
        }
        const TiXmlElement* parent = nullptr;
        if (parent_ == nullptr) {
            parent = level == 1 ? document_->RootElement() : nullptr;
        } else {
            parent = ParentFor(level);
        }
        const TiXmlElement* found =
            parent != nullptr ? Find(*parent, elementName, level, next) : nullptr;
        if (found == nullptr) {
            return nullptr;
        }
        auto item = CopyElement(*found, elementName);
        parent_ = parent;
        level_ = level;
        lastFound_[static_cast<std::size_t>(level)] = found;
        code = kQsdmOk;
        return item;
    } catch (const std::bad_alloc&) {
        code = kQsdmErrOutOfMemory;
        return nullptr;
    }
}

std::unique_ptr<XmlTreeItem> TinyReaderCursor::FindTagByAttributeName(
    std::u16string_view name, std::u16string_view attributeName, int level, bool next, int& code) {
    auto item = ReadTag(name, level, next, code);
    if (!item) {
        return nullptr;
    }
    for (const XmlTreeAttribute& attribute : item->attributes) {
        if (attribute.name == attributeName) {
            return item;
        }
    }
    code = kXmlErrNoAttribute;
    return nullptr;
}
