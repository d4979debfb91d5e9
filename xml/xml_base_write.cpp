// Serialising the engine's tree and storing the document.
#include <new>

#include "datamodel/error_codes.h"
#include "platform/file_ops.h"
#include "xml/byte_text.h"
#include "xml/xml_base.h"
#include "xml/xml_entities.h"

namespace {

// One element per line, no indentation: the start tag with its attributes (values as given),
// the children, then the escaped value and the end tag. The item itself is not changed, so a
// tree can be written more than once.
void AppendItem(const XmlTreeItem& item, std::u16string& out) {
    out.push_back(u'<');
    out.append(item.tagName);
    for (const XmlTreeAttribute& attribute : item.attributes) {
        out.push_back(u' ');
        out.append(attribute.name);
        out.append(u"=\"");
        out.append(attribute.value);
        out.push_back(u'"');
    }
    if (item.emptyTag) {
        out.push_back(u'/');
    }
    out.push_back(u'>');
    if (item.newLineAfterStartTag) {
        out.push_back(u'\n');
    }
    for (const auto& child : item.children) {
        AppendItem(*child, out);
    }
    if (!item.emptyTag) {
        AppendEscaped(item.value, out);
        out.append(u"</");
        out.append(item.tagName);
        out.push_back(u'>');
    }
    out.push_back(u'\n');
}

}  // namespace

int QSDM_XMLBase::WriteTagItem(const XmlTreeItem* item) {
    if (item == nullptr) {
        return Result(kQsdmErrNullPointer);
    }
    try {
        AppendItem(*item, document_.Edit());
    } catch (const std::bad_alloc&) {
        return Result(kQsdmErrOutOfMemory);
    }
    return Result(kQsdmOk);
}

std::u16string QSDM_XMLBase::WriteDocToString() {
    document_.Edit().clear();
    if (rootItem_) {
        WriteTagItem(rootItem_.get());
    }
    DeleteAllTagItems();
    return document_.Text();
}

// The stored form is built completely before the first byte goes out, so a text that cannot
// be stored leaves nothing half-written behind; a short write or a failing flush is reported.
int QSDM_XMLBase::WriteDoc() {
    if (!file_) {
        return Result(kQsdmErrNullPointer);
    }
    int code = kQsdmOk;
    if (rootItem_) {
        code = WriteTagItem(rootItem_.get());
    }
    std::string bytes;
    bool storable = false;
    if (code == kQsdmOk) {
        try {
            storable = AppendStoredForm(document_.Text(), bytes);
        } catch (const std::bad_alloc&) {
            code = kQsdmErrOutOfMemory;
        }
    }
    document_.Edit().clear();
    DeleteAllTagItems();
    if (code != kQsdmOk) {
        return Result(code);
    }
    if (!storable || bytes.empty()) {
        return Result(kQsdmErrFileWrite);
    }
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
    if (written != bytes.size() || std::fflush(file_.get()) != 0) {
        return Result(kQsdmErrFileWrite);
    }
    return Result(kQsdmOk);
}

int QSDM_XMLBase::WriteDocReplacing(std::string_view fileName, bool withComment) {
    if (fileName.empty()) {
        DeleteAllTagItems();
        return Result(kQsdmErrNullPointer);
    }
    std::string bytes;
    bool storable = false;
    try {
        std::u16string text(kXmlDeclaration);
        if (withComment) {
            text += commentText_;
        }
        text += WriteDocToString();
        storable = AppendStoredForm(text, bytes);
    } catch (const std::bad_alloc&) {
        document_.Edit().clear();
        DeleteAllTagItems();
        return Result(kQsdmErrOutOfMemory);
    }
    document_.Edit().clear();
    if (!storable) {
        return Result(kQsdmErrFileWrite);
    }
    try {
        platform::ReplaceFileContents(std::string(fileName), bytes);
    } catch (const platform::FileError&) {
        return Result(kQsdmErrFileWrite);
    }
    return Result(kQsdmOk);
}
