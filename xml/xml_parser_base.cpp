/*
 * Implements the facade's forwarding: the constructor creates the reader of the chosen kind and
 * always the own-engine writer, and every operation then passes its arguments to one of them.
 * Reader operations answer the null-pointer code when no reader exists, writer operations call the
 * writer unchecked, and AddTagItem and DeleteAllTagItems choose by mode_. The file-header
 * operations choose the version-1 or version-2 variant from the document version fixed at
 * construction.
 */
#include "xml/xml_parser_base.h"

#include "datamodel/error_codes.h"
#include "xml/tiny_reader.h"
#include "xml/xml_parser_qsdm_reader.h"
#include "xml/xml_parser_qsdm_writer.h"

namespace {

// Encoded as major << 8 | minor: 0x0103 is 1.3 and 0x0200 is 2.0.
constexpr std::uint32_t kHeaderVersion1 = 0x0103;
constexpr std::uint32_t kHeaderVersion2 = 0x0200;

std::unique_ptr<QSDM_XmlParser_Reader> MakeReader(XmlReaderKind kind, QSDM_XmlParser_Base& owner) {
    switch (kind) {
        case XmlReaderKind::kOwnEngine:
            return std::make_unique<QSDM_XmlParser_QsdmReader>(owner);
        case XmlReaderKind::kTinyXml:
            return std::make_unique<QSDM_XmlParser_TinyReader>(owner);
        // An unknown kind yields no reader, leaving the facade able to write only.
        default:
            return nullptr;
    }
}

}  // namespace

QSDM_XmlParser_Base::QSDM_XmlParser_Base(std::uint32_t documentVersion, XmlReaderKind readerKind)
    : documentVersion_(documentVersion),
      reader_(MakeReader(readerKind, *this)),
      writer_(std::make_unique<QSDM_XmlParser_QsdmWriter>(*this)) {}

QSDM_XmlParser_Base::~QSDM_XmlParser_Base() = default;

int QSDM_XmlParser_Base::OpenDoc(std::string_view fileName, std::string_view mode) {
    // Modes are compared exactly, so "rb" or "wb" is unsupported; opening does not change mode_.
    if (mode == "w") {
        return writer_->OpenDoc(fileName);
    }
    if (mode == "r") {
        return reader_ ? reader_->OpenDoc(fileName) : kQsdmErrNullPointer;
    }
    // Only this path records a last error; the reader's and writer's results are passed back as
    // they are.
    lastError_ = kQsdmErrNotSupported;
    return kQsdmErrNotSupported;
}

int QSDM_XmlParser_Base::ReadDoc(std::string_view rootName) {
    return reader_ ? reader_->ReadDoc(rootName) : kQsdmErrNullPointer;
}

int QSDM_XmlParser_Base::ReadDocFromString(std::u16string_view text) {
    return reader_ ? reader_->ReadDocFromString(text) : kQsdmErrNullPointer;
}

std::unique_ptr<XmlTreeItem> QSDM_XmlParser_Base::ReadTag(std::u16string_view name, int level,
                                                          bool next) {
    // Item reads record the error here because their result carries no code; callers read it with
    // GetLastError.
    if (!reader_) {
        lastError_ = kQsdmErrNullPointer;
        return nullptr;
    }
    return reader_->ReadTag(name, level, next);
}

std::unique_ptr<XmlTreeItem> QSDM_XmlParser_Base::ReadTagLendingValue(std::u16string_view name,
                                                                      int level, bool next,
                                                                      const XmlValueUse& use) {
    if (!reader_) {
        lastError_ = kQsdmErrNullPointer;
        return nullptr;
    }
    return reader_->ReadTagLendingValue(name, level, next, use);
}

int QSDM_XmlParser_Base::GetTagAttribute(const XmlTreeItem* item, int index, std::string& name,
                                         std::string& value) {
    return reader_ ? reader_->GetTagAttribute(item, index, name, value) : kQsdmErrNullPointer;
}

int QSDM_XmlParser_Base::AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) {
    // mode_ starts as kRead, so items go to the reader until a document class sets kWrite.
    if (mode_ == XmlDocumentMode::kWrite) {
        return writer_->AddTagItem(parent, std::move(item));
    }
    return reader_ ? reader_->AddTagItem(parent, std::move(item)) : kQsdmErrNullPointer;
}

void QSDM_XmlParser_Base::DeleteAllTagItems() {
    if (mode_ == XmlDocumentMode::kWrite) {
        writer_->DeleteAllTagItems();
    } else if (reader_) {
        reader_->DeleteAllTagItems();
    }
}

std::unique_ptr<XmlTreeItem> QSDM_XmlParser_Base::BuildTag(std::u16string_view name,
                                                           bool newLineAfterStartTag,
                                                           bool emptyTag) {
    // writer_ is created on every construction, so writer operations need no null check.
    return writer_->BuildTag(name, newLineAfterStartTag, emptyTag);
}

int QSDM_XmlParser_Base::SetTagValue(XmlTreeItem* item, std::u16string_view value) {
    return writer_->SetTagValue(item, value);
}

int QSDM_XmlParser_Base::AddTagAttribute(XmlTreeItem* item, std::u16string_view name,
                                         std::u16string_view value) {
    return writer_->AddTagAttribute(item, name, value);
}

void QSDM_XmlParser_Base::SetComment(std::u16string_view comment) {
    writer_->SetComment(comment);
}

int QSDM_XmlParser_Base::WriteDoc() {
    return writer_->WriteDoc();
}

int QSDM_XmlParser_Base::CloseDoc() {
    return writer_->CloseDoc();
}

int QSDM_XmlParser_Base::ReadFileHeader(XmlTreeItem* parent, std::string_view vendor) {
    if (!reader_) {
        return kQsdmErrNullPointer;
    }
    // An unknown version returns kXmlErrDocumentVersion without touching the reader and without
    // recording a last error.
    switch (documentVersion_) {
        case kHeaderVersion1:
            return reader_->ReadFileHeader(parent, vendor);
        case kHeaderVersion2:
            return reader_->ReadFileHeaderV2(parent, vendor);
        default:
            return kXmlErrDocumentVersion;
    }
}

int QSDM_XmlParser_Base::WriteFileHeader(XmlTreeItem* parent, std::string_view vendor) {
    // Starts as the version error so an unknown version falls through to it.
    int code = kXmlErrDocumentVersion;
    switch (documentVersion_) {
        case kHeaderVersion1:
            code = writer_->WriteFileHeader(parent, vendor);
            break;
        case kHeaderVersion2:
            code = writer_->WriteFileHeaderV2(parent, vendor);
            break;
        default:
            break;
    }
    // Recorded on every outcome, so a successful write clears an earlier error.
    lastError_ = code;
    return code;
}
