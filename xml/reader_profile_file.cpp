// Writing and reading the reader profile file.
#include "xml/reader_profile_file.h"

#include <optional>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_database.h"
#include "xml/byte_text.h"
#include "xml/element_builder.h"
#include "xml/reader_file_text.h"
#include "xml/xml_image_document.h"

namespace {

constexpr char kDocumentType[] = "Reader Profile File";
// Property values of this many characters or more are passed over.
constexpr std::size_t kMaxValueLength = 63;

// One firmware element of the profile: its controller-type attribute, its key in firmwareVersions,
// and the data flag that marks it present.
struct FirmwareElement {
    const char* controllerType;
    std::uint32_t code;
    bool ReaderProfileData::*present;
};
// Both WriteFile and ReadElements walk this table, so a controller added here is written and read
// alike.
constexpr FirmwareElement kFirmwareElements[] = {
    {"RFC", kProfileControllerRfc, &ReaderProfileData::rfcFirmwarePresent},
    {"ACC", kProfileControllerAcc, &ReaderProfileData::accFirmwarePresent},
};

// A value counts only when it was found, is not empty and is at most kMaxValueLength characters
// long.
bool Usable(const std::optional<std::string>& value) {
    return value && !value->empty() && value->size() <= kMaxValueLength;
}

}  // namespace

int QSDM_ReaderProfileFile::WriteFile(QSDM_DataBase* reader, const char* fileName) {
    if (reader == nullptr || fileName == nullptr || *fileName == '\0') {
        return Fail(kQsdmErrNullPointer);
    }
    // Dropping the tree first means the new document starts from the VORN root alone, whatever an
    // earlier call left.
    DeleteAllTagItems();
    ElementBuilder tree(*this);
    XmlTreeItem* root = tree.Root(u"VORN");
    XmlTreeItem* header = tree.Container(root, u"file-header");
    tree.Leaf(header, u"document-type", kDocumentType);
    tree.Leaf(header, u"document-version", kReaderFileDocumentVersion);
    tree.Leaf(header, u"qsdm-version", kReaderFileLibraryVersion);
    const WritingTime now = LocalWritingTime();
    tree.Leaf(header, u"date", now.date);
    tree.Leaf(header, u"time", now.time);
    if (!comment_.empty()) {
        tree.Leaf(header, u"comment", comment_);
    }
    XmlTreeItem* readerElement = tree.Container(root, u"reader");
    tree.Leaf(readerElement, u"reader-name", reader->GetReaderName());
    tree.Leaf(readerElement, u"reader-type", FormatText("%u", reader->GetReaderType()));
    if (data_.cfgReset) {
        tree.Leaf(readerElement, u"cfg-reset", "1");
    }
    // A version is written only when its flag is set and the map holds it; 0x010203 is written as
    // "1.2.3", the form ReadFirmwareVersion reads back.
    for (const FirmwareElement& firmware : kFirmwareElements) {
        const auto version = data_.firmwareVersions.find(firmware.code);
        if (!(data_.*firmware.present) || version == data_.firmwareVersions.end()) {
            continue;
        }
        const std::uint32_t value = version->second;
        XmlTreeItem* element =
            tree.Leaf(readerElement, u"firmware-version",
                      FormatText("%u.%u.%u", value >> 16, (value >> 8) & 0xFF, value & 0xFF));
        tree.Attribute(element, u"controller-type", firmware.controllerType);
    }
    if (data_.customerIdPresent) {
        tree.Leaf(readerElement, u"customer-id", FormatText("0x%08X", data_.customerId));
    }
    if (data_.readerFunctionsPresent) {
        tree.Leaf(readerElement, u"reader-functions", FormatText("0x%08X", data_.readerFunctions));
    }
    if (data_.transponderDriverPresent) {
        tree.Leaf(readerElement, u"transponder-driver",
                  FormatText("0x%08X", data_.transponderDriver));
    }
    if (data_.frequencyPresent) {
        tree.Leaf(readerElement, u"frequency", FormatText("%d", data_.frequency));
    }
    // Builder errors are checked once, before the reader adds its blocks and the file is replaced.
    if (tree.Result() != kQsdmOk) {
        return Fail(tree.Result());
    }
    return StoreFile(reader, root, &QSDM_DataBase::StoreProfileBlocks, fileName);
}

int QSDM_ReaderProfileFile::ReadElements(QSDM_DataBase* reader, XmlTreeItem* holder) {
    auto find = [&](std::u16string_view name) { return FindValue(name, holder); };
    // The header is checked first, so a file of another kind or version is refused before comment_
    // or data_ changes.
    if (const int result = ReadDocumentKind(holder, kDocumentType); result != kQsdmOk) {
        return result;
    }
    if (auto comment = find(u"comment")) {
        comment_ = std::move(*comment);
    }
    if (!find(u"reader")) {
        return GetLastError();
    }
    // reader-type may be absent; when present it must be a usable decimal equal to the reader's
    // own type, else the wrong-reader-type error is answered.
    if (const std::optional<std::string> readerType = find(u"reader-type")) {
        if (!Usable(readerType)) {
            return kXmlErrNoElementContent;
        }
        const auto code = ReadDecimalU32(*readerType);
        if (!code || *code != reader->GetReaderType()) {
            return kQsdmErrWrongReaderType;
        }
    }

    // data_ is reset only after every check has passed, so a refused file leaves the old profile
    // data; from here each field is set only when its element reads as a number of its kind.
    data_.Reset();
    // Only the exact text "1" sets cfg-reset; any other value leaves it false.
    if (const auto cfgReset = find(u"cfg-reset"); cfgReset && *cfgReset == "1") {
        data_.cfgReset = true;
    }
    for (const FirmwareElement& firmware : kFirmwareElements) {
        // Firmware elements are found by their controller-type attribute rather than by name
        // alone, and the item found is kept in `holder` like the others.
        const std::optional<std::string> text =
            KeepValue(FindTagByAttributeValue(u"firmware-version", u"controller-type",
                                              WidenBytes(firmware.controllerType), false, true),
                      holder);
        if (!Usable(text)) {
            continue;
        }
        if (const auto value = ReadFirmwareVersion(*text)) {
            data_.firmwareVersions[firmware.code] = *value;
            data_.*firmware.present = true;
        }
    }
    for (const auto& [name, field, present] :
         {std::tuple{u"customer-id", &data_.customerId, &data_.customerIdPresent},
          std::tuple{u"reader-functions", &data_.readerFunctions, &data_.readerFunctionsPresent},
          std::tuple{u"transponder-driver", &data_.transponderDriver,
                     &data_.transponderDriverPresent}}) {
        const std::optional<std::string> text = find(name);
        if (!Usable(text)) {
            continue;
        }
        // Hex values are read with or without "0x", so the "0x%08X" text written above reads back.
        if (const auto value = ReadHexU32(*text)) {
            *field = *value;
            *present = true;
        }
    }
    if (const std::optional<std::string> text = find(u"frequency"); Usable(text)) {
        if (const auto value = ReadDecimalI32(*text)) {
            data_.frequency = *value;
            data_.frequencyPresent = true;
        }
    }
    // The reader loads its blocks through an image document over this document and `holder`; its
    // answer is the result of the whole read.
    XmlImageDocument blocks(*this, holder);
    return reader->LoadProfileBlocks(&blocks);
}
