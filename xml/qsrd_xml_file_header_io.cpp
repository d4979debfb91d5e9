// Reading and writing the `file-header` element of the master-database family, and the
// reader's attribute access.
//
// The header's children are document-type, document-version, vendor, qsdm-version, date,
// time, comment and checksum. Reading takes the ones it keeps in that order, each search
// continuing behind the element read before, so that date and time are passed over and an
// element out of order is not found.
#include <array>
#include <ctime>
#include <string>

#include "datamodel/error_codes.h"
#include "xml/attribute_access.h"
#include "xml/byte_text.h"
#include "xml/decimal_text.h"
#include "xml/qsrd_xml_parser_base.h"
#include "xml/qsrd_xml_parser_reader.h"
#include "xml/xml_file_header.h"

namespace {

// Nesting levels for ReadTag: the `file-header` element sits at level 1 below the root, and its
// children at level 2.
constexpr int kHeaderLevel = 1;
constexpr int kFieldLevel = 2;

// Texts of more characters than this are not taken from the header at all.
constexpr std::size_t kLongestHeaderText = 512;
// Longest attribute name or value handed out.
constexpr std::size_t kLongestAttributeText = 256;

enum class HeaderField {
    kDocumentType,
    kDocumentVersion,
    kVendor,
    kLibraryVersion,
    kComment,
    kChecksum
};

struct HeaderElement {
    std::u16string_view name;
    HeaderField field;
};

// The order here is the order of the searches: each later entry is searched only behind the one
// found before, so it must follow the writer's element order.
constexpr std::array<HeaderElement, 6> kReadOrder{{
    {u"document-type", HeaderField::kDocumentType},
    {u"document-version", HeaderField::kDocumentVersion},
    {u"vendor", HeaderField::kVendor},
    {u"qsdm-version", HeaderField::kLibraryVersion},
    {u"comment", HeaderField::kComment},
    {u"checksum", HeaderField::kChecksum},
}};

// Empty texts and texts over 512 characters leave the field as it was, without an error; a text of
// 65 to 512 characters still reaches the setter, which refuses it with -107.
bool TakenFromHeader(std::string_view text) {
    return !text.empty() && text.size() <= kLongestHeaderText;
}

// Stores one header text in `header`: 0, -107 (too long for the record) or -209 (the vendor
// is not the expected one).
int StoreField(QsrdXmlFileHeader& header, HeaderField field, std::string_view text,
               std::string_view expectedVendor) {
    switch (field) {
        case HeaderField::kDocumentType:
            return TakenFromHeader(text) ? header.SetDocumentType(text) : kQsdmOk;
        case HeaderField::kDocumentVersion:
            // The version text is kept as a number in the header's major << 8 | minor form.
            header.documentVersion = ScanMajorMinor(text);
            return kQsdmOk;
        case HeaderField::kVendor:
            // The vendor must equal the expected text exactly; any other vendor, an empty one
            // included, fails the whole header read.
            return text == expectedVendor ? header.SetVendor(expectedVendor) : kXmlErrFileType;
        case HeaderField::kLibraryVersion:
            header.libraryVersion = ScanThreePartVersion(text);
            return kQsdmOk;
        case HeaderField::kComment:
            return TakenFromHeader(text) ? header.SetComment(text) : kQsdmOk;
        // Only the first number of the checksum text is kept.
        case HeaderField::kChecksum: {
            std::array<std::uint32_t, 1> number{};
            ScanDottedNumbers(text, number);
            header.checksum = number[0];
            return kQsdmOk;
        }
    }
    // Reached only with a value outside the enum; such a field is ignored.
    return kQsdmOk;
}

std::u16string LocalTimeText(const std::tm& now, const char* format) {
    std::array<char, 128> text{};
    // strftime returns 0 when the result does not fit in 128 bytes, and the text is then empty.
    const std::size_t length = std::strftime(text.data(), text.size(), format, &now);
    return WidenBytes(std::string_view(text.data(), length));
}

}  // namespace

int QSRD_XmlParser_Reader::ReadFileHeader(XmlTreeItem* root, std::string_view vendor) {
    QSRD_XmlParser_Base& owner = Owner();
    // Every failure deletes the items read so far and records the code in the owner before
    // returning it.
    const auto fail = [&](int code) {
        DeleteAllTagItems();
        owner.SetLastError(code);
        return code;
    };
    if (root == nullptr) {
        return fail(kQsdmErrNullPointer);
    }
    const std::string_view expectedVendor = vendor.empty() ? kDefaultVendor : vendor;
    // An expected vendor over 64 characters could never be stored by SetVendor, so it is refused
    // before anything is read.
    if (expectedVendor.size() > QsrdXmlFileHeader::kMaxTextLength) {
        return fail(kQsdmErrStringLength);
    }
    std::unique_ptr<XmlTreeItem> container = ReadTag(u"file-header", kHeaderLevel, false);
    if (!container) {
        return fail(owner.GetLastError());
    }
    bool first = true;
    for (const HeaderElement& element : kReadOrder) {
        // The first child is searched with next false and every later one with next true, which
        // moves past the date and time elements but also misses an element placed before its
        // predecessor.
        std::unique_ptr<XmlTreeItem> item = ReadTag(element.name, kFieldLevel, !first);
        first = false;
        if (!item) {
            return fail(owner.GetLastError());
        }
        const int code =
            StoreField(owner.Header(), element.field, NarrowLowBytes(item->value), expectedVendor);
        if (code != kQsdmOk) {
            return fail(code);
        }
        // Attaching happens only after the field is stored, so an item whose value is refused is
        // not attached.
        AddTagItem(container.get(), std::move(item));
    }
    AddTagItem(root, std::move(container));
    // The reads and attaches above may have left their own codes in the owner, so success is
    // recorded explicitly.
    owner.SetLastError(kQsdmOk);
    return kQsdmOk;
}

int QSRD_XmlParser_Reader::GetTagAttribute(const XmlTreeItem* item, int index, std::string& name,
                                           std::string& value) {
    int code = kQsdmOk;
    // AttributeAt sets `code` for a null item or an index out of range and then returns null, so
    // the length check runs only for a real attribute.
    const XmlTreeAttribute* attribute = AttributeAt(item, index, code);
    if (attribute != nullptr && (attribute->name.size() > kLongestAttributeText ||
                                 attribute->value.size() > kLongestAttributeText)) {
        code = kQsdmErrStringLength;
    }
    // On any error `name` and `value` keep what the caller passed in.
    if (code == kQsdmOk) {
        name = NarrowLowBytes(attribute->name);
        value = NarrowLowBytes(attribute->value);
    }
    Owner().SetLastError(code);
    return code;
}

int QSRD_XmlParser_Writer::WriteFileHeader(XmlTreeItem* root, std::string_view vendor) {
    QSRD_XmlParser_Base& owner = Owner();
    const QsrdXmlFileHeader& header = owner.Header();
    if (root == nullptr) {
        owner.SetLastError(kQsdmErrNullPointer);
        return kQsdmErrNullPointer;
    }
    const std::time_t clock = std::time(nullptr);
    std::tm now{};
    localtime_r(&clock, &now);
    // The minor part is written without padding: 0x0102 gives "1.2" and 0x010A gives "1.10".
    const std::string version = std::to_string((header.documentVersion >> 8) & 0xFF) + "." +
                                std::to_string(header.documentVersion & 0xFF);
    // The texts are prepared before any element is built, so the clock is read once and date and
    // time agree.
    const std::array<std::pair<std::u16string_view, std::u16string>, 8> leaves{{
        {u"document-type", WidenBytes(header.DocumentType())},
        {u"document-version", WidenBytes(version)},
        {u"vendor", WidenBytes(vendor.empty() ? kDefaultVendor : vendor)},
        {u"qsdm-version", WidenBytes(kCoreLibraryVersionText)},
        {u"date", LocalTimeText(now, "%Y-%m-%d")},
        {u"time", LocalTimeText(now, "%X")},
        {u"comment", WidenBytes(header.Comment())},
        {u"checksum", WidenBytes(std::to_string(static_cast<std::int32_t>(header.checksum)))},
    }};

    std::unique_ptr<XmlTreeItem> container = BuildTag(u"file-header", true, false);
    if (!container) {
        const int code = owner.GetLastError();
        DeleteAllTagItems();
        return code;
    }
    XmlTreeItem* fileHeader = container.get();
    // The container is attached before its leaves are built; on a later failure DeleteAllTagItems
    // removes it together with the leaves already added.
    AddTagItem(root, std::move(container));
    for (const auto& [name, value] : leaves) {
        std::unique_ptr<XmlTreeItem> leaf = BuildTag(name, false, false);
        if (!leaf) {
            const int code = owner.GetLastError();
            DeleteAllTagItems();
            return code;
        }
        SetTagValue(leaf.get(), value);
        AddTagItem(fileHeader, std::move(leaf));
    }
    owner.SetLastError(kQsdmOk);
    return kQsdmOk;
}
