// Construction of the firmware file classes and the comment block of written files.
#include "xml/fw_update_file.h"

#include "xml/fw_update_base.h"

namespace {

// The engine writes the XML declaration (55 characters and a line feed, stored as CR LF)
// in front of the comment block.
constexpr std::size_t kStoredDeclarationLength = 57;
constexpr std::size_t kRootCheckBlock = 128;

constexpr std::u16string_view kFirstCommentLine = u"<!-- VORN reader firmware update file -->\n";

constexpr std::u16string_view kDefaultCommentLines =
    u"<!-- This file carries new firmware for one VORN reader type. -->\n"
    u"<!-- It names the reader type and the versions the reader must already have, -->\n"
    u"<!-- and holds one part per controller of the reader with its firmware image. -->\n"
    u"<!-- The images are base64 text in the data elements, whole or in partitions. -->\n"
    u"<!-- Every data block carries a CRC-16 of its decoded bytes. -->\n"
    u"<!-- The file header carries a checksum over the fields of the document. -->\n"
    u"<!-- The update tool refuses a file whose checksums do not match. -->\n"
    u"<!-- Editing any field therefore makes the file unusable. -->\n"
    u"<!-- Load the file into a reader with the VORN firmware update wizard. -->\n"
    u"\n"
    u"<!-- Content: reader firmware update -->\n";

// Bytes that a text takes in the file: every line feed is stored as CR LF.
std::size_t StoredLength(std::u16string_view text) {
    std::size_t length = text.size();
    for (const char16_t c : text) {
        length += c == u'\n' ? 1 : 0;
    }
    return length;
}

}  // namespace

QSDM_XmlParser_FirmwareUpdateFileCommon::QSDM_XmlParser_FirmwareUpdateFileCommon(
    QSDM_FwUpdBase& owner, const FirmwareFileFormat& format)
    : QSDM_XmlParser_Base(format.documentVersion, XmlReaderKind::kOwnEngine),
      format_(format),
      owner_(owner) {
    SetFileComment(u"");
}

QSDM_XmlParser_FirmwareUpdateFileCommon::~QSDM_XmlParser_FirmwareUpdateFileCommon() = default;

void QSDM_XmlParser_FirmwareUpdateFileCommon::SetFileComment(std::u16string_view comment) {
    fileComment_ = u"\n\n";
    fileComment_ += kFirstCommentLine;
    fileComment_ += comment.empty() ? kDefaultCommentLines : comment;
    fileComment_ += u"\n\n";
    SetComment(fileComment_);
}

std::u16string QSDM_XmlParser_FirmwareUpdateFileCommon::CommentBlockFor(
    std::string_view rootName) const {
    const std::size_t tagLength = rootName.size() + 2;  // "<" name ">"
    std::u16string block = fileComment_;
    // Each added line feed moves the root tag on by two bytes; a tag that fits a block at
    // all is reached within a block's length.
    for (std::size_t tries = 0; tries < kRootCheckBlock; ++tries) {
        const std::size_t offset = kStoredDeclarationLength + StoredLength(block);
        if (offset % kRootCheckBlock + tagLength <= kRootCheckBlock) {
            break;
        }
        block += u'\n';
    }
    return block;
}

QSDM_XmlParser_ReaderFirmwareUpdateFile::QSDM_XmlParser_ReaderFirmwareUpdateFile(
    QSDM_FwUpdBase& owner)
    : QSDM_XmlParser_FirmwareUpdateFileCommon(owner, kFirmwareFileFormatV1) {}

QSDM_XmlParser_ReaderFirmwareUpdateFileV2::QSDM_XmlParser_ReaderFirmwareUpdateFileV2(
    QSDM_FwUpdBase& owner)
    : QSDM_XmlParser_FirmwareUpdateFileCommon(owner, kFirmwareFileFormatV2) {
    minToolVersion_ = kDefaultMinToolVersion;
}
