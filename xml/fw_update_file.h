// The document classes of the firmware update file ("*.vorn.fw.xml"):
// QSDM_XmlParser_ReaderFirmwareUpdateFile reads and writes format version 1 (root VORN,
// document version 1.3), QSDM_XmlParser_ReaderFirmwareUpdateFileV2 format version 2 (root
// ORVI, document version 2.0, with a minimum tool version).
//
// A document object belongs to a QSDM_FwUpdBase, its owner: reading fills the owner's reader
// record, controller parts and update list; writing takes its content from them. The key
// given to the read and write operations continues the document checksum (its size is the
// key length); files verify only with the key they were written with.
//
// Reading (ReadDocument, ReadHeaderOnly):
//   0 or an error, also kept as the last error: -107 empty file name or a text too long for
//   the format, -129 file cannot be opened, -132 file larger than kMaxFirmwareFileSize or
//   unreadable, -200 to -209 XML and header errors, -146 document checksum differs (with
//   verification on), -205 empty data, -423 / -424 partition numbering, -428 the file needs
//   a newer tool. After a failure the owner holds no part.
// Writing (WriteDocument): 0 or an error; -107 empty file name or root name too long, -210
//   a required version of a code without text, -211 parts and update list do not match,
//   -407 (version 2) no reader revisions or assemblies.
//
// Thread-safety: one thread at a time per object, together with its owner. The XML engine's
// element search state belongs to the calling thread, so a thread reads one document at a
// time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xml/fw_update_file_format.h"
#include "xml/xml_parser_base.h"

class QSDM_FwUpdBase;

// What both format versions share; the two classes below differ only in their constants.
class QSDM_XmlParser_FirmwareUpdateFileCommon : public QSDM_XmlParser_Base {
public:
    ~QSDM_XmlParser_FirmwareUpdateFileCommon() override;

    // Reads the file without decoding its images (unless `readData` is set, which reads it
    // whole like ReadDocument): the header lines are checked first, the data elements are
    // skipped, and the rest is read like ReadDocument, checksum test included. Leaves the
    // read-data-blocks switch set to `readData`.
    int ReadHeaderOnly(std::string_view fileName, std::string_view vendor,
                       std::string_view rootName, std::string_view key, bool readData) override;
    // Reads the whole file into the owner; the images only with read-data-blocks set, the
    // checksum test only with verify-checksum set. Empty vendor: "ORVI RADIOTECH"; empty
    // root name: the format's root.
    int ReadDocument(std::string_view fileName, std::string_view vendor, std::string_view rootName,
                     std::string_view key) override;
    // Writes the owner's content as a file of this format version. Sets the data length of
    // every part and partition to the base64 text written, and the header record.
    int WriteDocument(std::string_view fileName, std::string_view vendor, std::string_view rootName,
                      std::string_view key) override;
    // The document checksum before the key, from the header record and the owner's content.
    std::uint32_t ComputeDocumentChecksum() override;

    // The comment block that a written file carries after its XML declaration: a fixed first
    // line, then `comment` or, when it is empty, a fixed description of the file.
    void SetFileComment(std::u16string_view comment);

    const FirmwareFileFormat& Format() const { return format_; }

protected:
    QSDM_XmlParser_FirmwareUpdateFileCommon(QSDM_FwUpdBase& owner,
                                            const FirmwareFileFormat& format);

private:
    // The comment block for a file whose root element is `rootName`, padded so that the root
    // start tag does not straddle a 128-byte block of the file (the quick root check of the
    // engine searches each block on its own).
    std::u16string CommentBlockFor(std::string_view rootName) const;

    const FirmwareFileFormat& format_;
    // Set only while ReadHeaderOnly lets ReadDocument parse the copy it has prepared.
    bool textSupplied_ = false;
    QSDM_FwUpdBase& owner_;
    std::u16string fileComment_;
};

class QSDM_XmlParser_ReaderFirmwareUpdateFile final
    : public QSDM_XmlParser_FirmwareUpdateFileCommon {
public:
    explicit QSDM_XmlParser_ReaderFirmwareUpdateFile(QSDM_FwUpdBase& owner);
};

class QSDM_XmlParser_ReaderFirmwareUpdateFileV2 final
    : public QSDM_XmlParser_FirmwareUpdateFileCommon {
public:
    // The tool version that files written here demand unless SetMinToolVersion says other.
    static constexpr std::uint32_t kDefaultMinToolVersion = 0x0802;

    explicit QSDM_XmlParser_ReaderFirmwareUpdateFileV2(QSDM_FwUpdBase& owner);

    // major << 8 | minor written as `min-tool-version` by WriteDocument.
    void SetMinToolVersion(std::uint32_t version) { minToolVersion_ = version; }
    std::uint32_t MinToolVersion() const { return minToolVersion_; }
};
