/*
 * Forwards each document operation of the facade to the reader or the writer it owns, both created
 * in the constructor with a reference back to this object. Opening chooses between them by its
 * mode text, while AddTagItem and DeleteAllTagItems follow the mode_ field that the document class
 * sets. The reader and the writer store their results in this object's last error, so most
 * forwarders only pass the code through.
 */
#include "xml/qsrd_xml_parser_base.h"

#include "datamodel/error_codes.h"
#include "xml/qsrd_xml_parser_qsdm_writer.h"
#include "xml/tiny_reader.h"

// Both helpers receive *this as their owner, so the facade must outlive them; being its members,
// they are destroyed before it.
QSRD_XmlParser_Base::QSRD_XmlParser_Base()
    : reader_(std::make_unique<QSRD_XmlParser_TinyReader>(*this)),
      writer_(std::make_unique<QSRD_XmlParser_QsdmWriter>(*this)) {}

QSRD_XmlParser_Base::~QSRD_XmlParser_Base() = default;

int QSRD_XmlParser_Base::OpenDoc(std::string_view fileName, std::string_view mode) {
    if (mode == "w") {
        return writer_->OpenDoc(fileName);
    }
    if (mode == "r") {
        return reader_->OpenDoc(fileName);
    }
    // An unknown mode is recorded here, since neither helper is called.
    return Record(kQsdmErrNotSupported);
}

int QSRD_XmlParser_Base::ReadDoc(std::string_view rootName) {
    return reader_->ReadDoc(rootName);
}

int QSRD_XmlParser_Base::ReadFileHeader(XmlTreeItem* root, std::string_view vendor) {
    return reader_->ReadFileHeader(root, vendor);
}

int QSRD_XmlParser_Base::WriteFileHeader(XmlTreeItem* root, std::string_view vendor) {
    // The writer records its own result as well; storing a failure here again keeps the last error
    // set even if that recording is changed.
    const int code = writer_->WriteFileHeader(root, vendor);
    if (code != kQsdmOk) {
        lastError_ = code;
    }
    return code;
}

void QSRD_XmlParser_Base::SetComment(std::u16string_view comment) {
    // The comment applies only to documents opened for writing after this call.
    writer_->SetComment(comment);
}

int QSRD_XmlParser_Base::WriteDoc() {
    return writer_->WriteDoc();
}

int QSRD_XmlParser_Base::CloseDoc() {
    // Only the writer is closed; the reader keeps its document.
    return writer_->CloseDoc();
}

void QSRD_XmlParser_Base::DeleteAllTagItems() {
    // The same call reaches different trees in different modes, so mode_ must be set before the
    // first element operation of a read or write.
    if (mode_ == XmlDocumentMode::kWrite) {
        writer_->DeleteAllTagItems();
    } else {
        reader_->DeleteAllTagItems();
    }
}

int QSRD_XmlParser_Base::AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) {
    if (mode_ == XmlDocumentMode::kWrite) {
        return writer_->AddTagItem(parent, std::move(item));
    }
    return reader_->AddTagItem(parent, std::move(item));
}

std::unique_ptr<XmlTreeItem> QSRD_XmlParser_Base::ReadTag(std::u16string_view name, int level,
                                                          bool next) {
    return reader_->ReadTag(name, level, next);
}

int QSRD_XmlParser_Base::GetTagAttribute(const XmlTreeItem* item, int index, std::string& name,
                                         std::string& value) {
    return reader_->GetTagAttribute(item, index, name, value);
}

// Element building always goes to the writer, whatever the mode.
std::unique_ptr<XmlTreeItem> QSRD_XmlParser_Base::BuildTag(std::u16string_view name,
                                                           bool newLineAfterStartTag,
                                                           bool emptyTag) {
    return writer_->BuildTag(name, newLineAfterStartTag, emptyTag);
}

int QSRD_XmlParser_Base::SetTagValue(XmlTreeItem* item, std::u16string_view value) {
    return writer_->SetTagValue(item, value);
}

int QSRD_XmlParser_Base::AddTagAttribute(XmlTreeItem* item, std::u16string_view name,
                                         std::u16string_view value) {
    return writer_->AddTagAttribute(item, name, value);
}
