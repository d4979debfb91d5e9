// XmlFileHeader: the record of the `file-header` element that every document of the framework
// carries as the first child of its root element.
//
// Versions are major << 8 | minor (1.3 is 0x0103) and the library versions a << 16 | b << 8 | c.
// The texts have the fixed capacities of the record: a setter refuses a longer text with -107
// and leaves the field as it was. Date and time are not kept; writers take them from the clock.
//
// Thread-safety: a plain value; one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class XmlFileHeader {
public:
    // Longest document type and vendor, and longest comment, in characters.
    static constexpr std::size_t kMaxTextLength = 63;
    static constexpr std::size_t kMaxCommentLength = 511;

    // All numbers 0, all texts empty.
    void Clear() { *this = XmlFileHeader(); }

    const std::string& DocumentType() const { return documentType_; }
    const std::string& Vendor() const { return vendor_; }
    const std::string& Comment() const { return comment_; }
    // 0, or -107 when the text is too long.
    int SetDocumentType(std::string_view text);
    int SetVendor(std::string_view text);
    int SetComment(std::string_view text);

    std::uint32_t minToolVersion = 0;  // format version 2 only
    std::uint32_t documentVersion = 0;
    std::uint32_t coreLibraryVersion = 0;
    std::uint32_t serviceLibraryVersion = 0;  // format version 2 only
    std::uint32_t checksum = 0;               // the document checksum as stored in the file

private:
    std::string documentType_;
    std::string vendor_;
    std::string comment_;
};

// The vendor that documents carry when the caller names none.
inline constexpr std::string_view kDefaultVendor = "ORVI RADIOTECH";
// Versions of the library that wrote a document.
inline constexpr std::string_view kCoreLibraryVersionText = "05.02.00";
inline constexpr std::string_view kServiceLibraryVersionText = "08.02.00";
