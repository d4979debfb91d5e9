// Reading and writing the `file-header` element in both format versions, and the reader's
// attribute access.
//
// Version 1 carries document-type, document-version, vendor, qsdm-version, date, time,
// comment and checksum; version 2 adds min-tool-version after the document version and has
// qsdm-core-version and qsdm-service-version in place of qsdm-version. Reading takes the
// children in that order, each search continuing behind the element read before, so elements
// in between (date and time) are passed over and an element out of order is not found.
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "datamodel/error_codes.h"
#include "xml/attribute_access.h"
#include "xml/byte_text.h"
#include "xml/decimal_text.h"
#include "xml/xml_parser_base.h"
#include "xml/xml_parser_reader.h"

// Selects between the two header formats: whether min-tool-version follows the document version,
// which element carries the core library version, and whether a service library version element
// follows it.
struct FileHeaderLayout {
    bool hasMinToolVersion;
    std::u16string_view coreVersionTag;
    std::u16string_view serviceVersionTag;  // empty: none
};

namespace {

// Version 1 names its single library version qsdm-version and has no service version; version 2
// splits it into a core version and a service version.
constexpr FileHeaderLayout kLayoutVersion1{false, u"qsdm-version", u""};
constexpr FileHeaderLayout kLayoutVersion2{true, u"qsdm-core-version", u"qsdm-service-version"};

// Nesting levels passed to ReadTag: file-header is a child of the root element, and its fields are
// children of file-header.
constexpr int kHeaderLevel = 1;
constexpr int kFieldLevel = 2;

// Takes only the first number of the value; the one-slot array starts at 0.
std::uint32_t NumberOf(const XmlTreeItem& item) {
    std::array<std::uint32_t, 1> number{};
    ScanDottedNumbers(NarrowLowBytes(item.value), number);
    return number[0];
}

// Writes the header's major << 8 | minor form as text, so 0x0103 gives "1.3"; bits above the low
// sixteen are not written.
std::u16string MajorMinorText(std::uint32_t version) {
    const std::string text =
        std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
    return WidenBytes(text);
}

// strftime returns 0 when the result does not fit the 128 characters, so an overlong result
// becomes an empty text.
std::u16string FormatNow(const std::tm& now, const char* format) {
    std::array<char, 128> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), format, &now);
    return WidenBytes(std::string_view(text.data(), length));
}

}  // namespace

int QSDM_XmlParser_Reader::ReadFileHeader(XmlTreeItem* parent, std::string_view vendor) {
    return ReadHeader(parent, vendor, kLayoutVersion1);
}

int QSDM_XmlParser_Reader::ReadFileHeaderV2(XmlTreeItem* parent, std::string_view vendor) {
    return ReadHeader(parent, vendor, kLayoutVersion2);
}

// Reads the header's children into a file-header item under parent and fills the owner's header
// record, returning and recording either 0 or the first error met.
int QSDM_XmlParser_Reader::ReadHeader(XmlTreeItem* parent, std::string_view vendor,
                                      const FileHeaderLayout& layout) {
    QSDM_XmlParser_Base& owner = Owner();
    XmlFileHeader& header = owner.Header();
    const auto fail = [&](int code) {
        owner.SetLastError(code);
        return code;
    };
    if (parent == nullptr) {
        return fail(kQsdmErrNullPointer);
    }
    // An empty vendor means the default one; checking the length here ensures that the SetVendor
    // call after a match is not refused.
    const std::string_view expectedVendor = vendor.empty() ? kDefaultVendor : vendor;
    if (expectedVendor.size() > XmlFileHeader::kMaxTextLength) {
        return fail(kQsdmErrStringLength);
    }
    // A missing element leaves the error that the search recorded in the owner.
    const auto missing = [&] {
        DeleteAllTagItems();
        return owner.GetLastError();
    };

    // The file-header search runs without the next flag; its fields are then read in the order the
    // layout gives.
    std::unique_ptr<XmlTreeItem> fileHeader = ReadTag(u"file-header", kHeaderLevel, false);
    if (!fileHeader) {
        return missing();
    }
    XmlTreeItem* container = fileHeader.get();
    // container keeps a raw pointer so that fields can still be attached after parent has taken
    // ownership.
    AddTagItem(parent, std::move(fileHeader));

    bool first = true;
    std::unique_ptr<XmlTreeItem> field;
    // Only the first field, document-type, is read without the next flag; each later read
    // continues behind the one before it.
    const auto readField = [&](std::u16string_view name) {
        field = ReadTag(name, kFieldLevel, !first);
        first = false;
        return field != nullptr;
    };
    // Moves the field just read under the file-header item, so the tree holds the fields in file
    // order.
    const auto keepField = [&] { AddTagItem(container, std::move(field)); };

    if (!readField(u"document-type")) {
        return missing();
    }
    // A type too long for the record leaves the field empty; the document class then refuses
    // the file for its type.
    header.SetDocumentType(NarrowLowBytes(field->value));
    keepField();

    if (!readField(u"document-version")) {
        return missing();
    }
    // Stored in the header's major << 8 | minor form.
    header.documentVersion = ScanMajorMinor(NarrowLowBytes(field->value));
    keepField();

    if (layout.hasMinToolVersion) {
        if (!readField(u"min-tool-version")) {
            return missing();
        }
        header.minToolVersion = ScanMajorMinor(NarrowLowBytes(field->value));
        keepField();
    }

    if (!readField(u"vendor")) {
        return missing();
    }
    // The vendor must match the expected text exactly, with each byte of that text widened; any
    // difference refuses the file as the wrong type after the field is dropped and
    // DeleteAllTagItems is called.
    if (field->value != WidenBytes(expectedVendor)) {
        field.reset();
        DeleteAllTagItems();
        return fail(kXmlErrFileType);
    }
    header.SetVendor(expectedVendor);
    keepField();

    if (!readField(layout.coreVersionTag)) {
        return missing();
    }
    // Stored in the header's a << 16 | b << 8 | c form.
    header.coreLibraryVersion = ScanThreePartVersion(NarrowLowBytes(field->value));
    keepField();

    if (!layout.serviceVersionTag.empty()) {
        if (!readField(layout.serviceVersionTag)) {
            return missing();
        }
        header.serviceLibraryVersion = ScanThreePartVersion(NarrowLowBytes(field->value));
        keepField();
    }

    if (!readField(u"comment")) {
        return missing();
    }
    // A comment too long for the record leaves the field empty.
    header.SetComment(NarrowLowBytes(field->value));
    keepField();

    if (!readField(u"checksum")) {
        return missing();
    }
    header.checksum = NumberOf(*field);
    keepField();

    // Success also goes through fail, which records kQsdmOk as the owner's last error.
    return fail(kQsdmOk);
}

int QSDM_XmlParser_Reader::GetTagAttribute(const XmlTreeItem* item, int index, std::string& name,
                                           std::string& value) {
    // The same copy as the base class's overload, with the result also recorded as the owner's
    // last error.
    const int code = CopyAttributeNarrow(item, index, name, value);
    Owner().SetLastError(code);
    return code;
}

int QSDM_XmlParser_Writer::WriteFileHeader(XmlTreeItem* parent, std::string_view vendor) {
    return WriteHeader(parent, vendor, kLayoutVersion1);
}

int QSDM_XmlParser_Writer::WriteFileHeaderV2(XmlTreeItem* parent, std::string_view vendor) {
    return WriteHeader(parent, vendor, kLayoutVersion2);
}

int QSDM_XmlParser_Writer::WriteHeader(XmlTreeItem* parent, std::string_view vendor,
                                       const FileHeaderLayout& layout) {
    QSDM_XmlParser_Base& owner = Owner();
    const XmlFileHeader& header = owner.Header();
    if (parent == nullptr) {
        owner.SetLastError(kQsdmErrNullPointer);
        return kQsdmErrNullPointer;
    }
    // BuildTag is asked for a line break after the start tag and for a full, non-empty element.
    std::unique_ptr<XmlTreeItem> fileHeader = BuildTag(u"file-header", true, false);
    if (!fileHeader) {
        DeleteAllTagItems();
        return owner.GetLastError();
    }
    XmlTreeItem* container = fileHeader.get();
    AddTagItem(parent, std::move(fileHeader));

    // Date and time come from the local clock at the moment of writing, through the POSIX
    // localtime_r.
    const std::time_t clock = std::time(nullptr);
    std::tm now{};
    localtime_r(&clock, &now);

    struct Leaf {
        std::u16string_view name;
        std::u16string value;
    };
    // Leaves are collected first, in the order the reader expects; date and time sit between the
    // library versions and the comment, where the reader passes over them.
    std::vector<Leaf> leaves;
    leaves.push_back({u"document-type", WidenBytes(header.DocumentType())});
    leaves.push_back({u"document-version", MajorMinorText(header.documentVersion)});
    if (layout.hasMinToolVersion) {
        leaves.push_back({u"min-tool-version", MajorMinorText(header.minToolVersion)});
    }
    // The vendor written is the caller's, or the default when none is given, not the one stored in
    // the header.
    leaves.push_back({u"vendor", WidenBytes(vendor.empty() ? kDefaultVendor : vendor)});
    leaves.push_back({layout.coreVersionTag, WidenBytes(kCoreLibraryVersionText)});
    if (!layout.serviceVersionTag.empty()) {
        leaves.push_back({layout.serviceVersionTag, WidenBytes(kServiceLibraryVersionText)});
    }
    leaves.push_back({u"date", FormatNow(now, "%Y-%m-%d")});
    leaves.push_back({u"time", FormatNow(now, "%X")});
    leaves.push_back({u"comment", WidenBytes(header.Comment())});
    // Written as a signed 32-bit decimal, so a checksum of 0xFFFFFFFF appears as "-1".
    leaves.push_back(
        {u"checksum", WidenBytes(std::to_string(static_cast<std::int32_t>(header.checksum)))});

    for (const Leaf& leaf : leaves) {
        std::unique_ptr<XmlTreeItem> item = BuildTag(leaf.name, false, false);
        if (!item) {
            // The owner's error is saved before DeleteAllTagItems runs, and that saved code is
            // returned.
            const int code = owner.GetLastError();
            DeleteAllTagItems();
            return code;
        }
        SetTagValue(item.get(), leaf.value);
        AddTagItem(container, std::move(item));
    }
    owner.SetLastError(kQsdmOk);
    return kQsdmOk;
}
