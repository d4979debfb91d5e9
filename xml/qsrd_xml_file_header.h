// QsrdXmlFileHeader: the `file-header` record of the master-database document family.
//
// Versions are major << 8 | minor (1.0 is 0x0100); the library version is a << 16 | b << 8 | c
// of the `qsdm-version` text "aa.bb.cc". The texts keep the capacities of the record in the
// files' own definition: a setter refuses a longer text with -107 and leaves the field as it
// was. Date and time are not kept; the writer takes them from the clock.
//
// Thread-safety: a plain value; one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QsrdXmlFileHeader {
public:
    // Longest document type and vendor, and longest comment, in characters.
    static constexpr std::size_t kMaxTextLength = 64;
    static constexpr std::size_t kMaxCommentLength = 512;

    // All numbers 0, all texts empty.
    void Reset() { *this = QsrdXmlFileHeader(); }

    const std::string& DocumentType() const { return documentType_; }
    const std::string& Vendor() const { return vendor_; }
    const std::string& Comment() const { return comment_; }
    // 0, or -107 when the text is too long.
    int SetDocumentType(std::string_view text);
    int SetVendor(std::string_view text);
    int SetComment(std::string_view text);

    std::uint32_t documentVersion = 0;
    std::uint32_t libraryVersion = 0;
    std::uint32_t checksum = 0;  // the document checksum as read from or written to the file

private:
    std::string documentType_;
    std::string vendor_;
    std::string comment_;
};
