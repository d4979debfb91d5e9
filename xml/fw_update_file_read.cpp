// ReadDocument of the firmware file classes: the walk through the elements of a loaded
// document into the owner's reader record, controller parts and update list, and the test of
// the keyed document checksum.
#include <array>
#include <optional>
#include <string>
#include <variant>

#include "datamodel/error_codes.h"
#include "xml/base64.h"
#include "xml/byte_text.h"
#include "xml/crc16.h"
#include "xml/decimal_text.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_file.h"

namespace {

// Element texts other than data pass a working buffer of 128 characters in the format.
constexpr std::size_t kMaxElementText = 127;

// Scans the text into a one-slot, zero-initialised array, so a single value comes back. Every
// numeric element and attribute read by the walk goes through here.
std::uint32_t ScanNumber(std::string_view text) {
    std::array<std::uint32_t, 1> number{};
    ScanDottedNumbers(text, number);
    return number[0];
}

// Walks the elements below the root of a loaded firmware file. Every operation returns 0 or
// the error that ends the read; a missing required element ends it with the error the search
// recorded.
class FirmwareDocumentWalk {
public:
    // Holds references only, so the parser, owner and format must outlive the walk. readData_
    // decides whether data elements are decoded into the parts or skipped.
    FirmwareDocumentWalk(QSDM_XmlParser_Base& parser, QSDM_FwUpdBase& owner,
                         const FirmwareFileFormat& format, bool readData)
        : parser_(parser), owner_(owner), format_(format), readData_(readData) {}

    int ReadReader();
    int ReadControllers();

private:
    // The next element of that name at `level` behind the one read last there.
    std::unique_ptr<XmlTreeItem> Next(std::u16string_view name, int level) {
        return parser_.ReadTag(name, level, true);
    }
    // The error the parser recorded for the search that just failed. The walk returns it
    // unchanged.
    int SearchError() const { return parser_.GetLastError(); }

    // The text of an element, at most kMaxElementText characters (-107 beyond).
    static int Text(const XmlTreeItem& item, std::string& text);
    // Reads a required element's number; the search error when it is missing.
    int RequiredNumber(std::u16string_view name, int level, std::uint32_t& number);
    // Reads an optional element's number and sets `present`; leaves both when it is absent.
    int OptionalNumber(std::u16string_view name, int level, bool& present, std::uint32_t& number);

    int ReadRequiredVersions();
    int ReadByteList(std::u16string_view name, bool& present, std::vector<std::uint8_t>& bytes);
    int ReadController();
    int ReadOptionalInfo(FwUpdControllerPart& part);
    int ReadVerifiedNumber(std::u16string_view name, std::uint32_t& number, bool& verify);
    // Reads a required data element; with `textRequired` an empty text is -205, without it
    // the text is not used.
    int ReadData(int level, bool textRequired, std::vector<std::uint8_t>& data);
    int ReadPartitions(FwUpdControllerPart& part);

    QSDM_XmlParser_Base& parser_;
    QSDM_FwUpdBase& owner_;
    const FirmwareFileFormat& format_;
    const bool readData_;
};

// The limit counts the UTF-16 units of the stored value: 127 pass, while 128 fail with
// kQsdmErrStringLength and leave `text` untouched.
int FirmwareDocumentWalk::Text(const XmlTreeItem& item, std::string& text) {
    if (item.value.size() > kMaxElementText) {
        return kQsdmErrStringLength;
    }
    text = NarrowLowBytes(item.value);
    return kQsdmOk;
}

// `number` is written only on success, so on any error the caller's value stays as it was.
int FirmwareDocumentWalk::RequiredNumber(std::u16string_view name, int level,
                                         std::uint32_t& number) {
    const std::unique_ptr<XmlTreeItem> item = Next(name, level);
    if (!item) {
        return SearchError();
    }
    std::string text;
    if (const int code = Text(*item, text); code != kQsdmOk) {
        return code;
    }
    number = ScanNumber(text);
    return kQsdmOk;
}

// A present element whose text is too long is still an error. Absence is not, and then `present`
// keeps whatever the reset gave it.
int FirmwareDocumentWalk::OptionalNumber(std::u16string_view name, int level, bool& present,
                                         std::uint32_t& number) {
    const std::unique_ptr<XmlTreeItem> item = Next(name, level);
    if (!item) {
        return kQsdmOk;
    }
    std::string text;
    if (const int code = Text(*item, text); code != kQsdmOk) {
        return code;
    }
    number = ScanNumber(text);
    present = true;
    return kQsdmOk;
}

// Reads every required-version element at level 2 until the search finds no more, and none at all
// is allowed. Each needs attribute 0 named controller-type with a value
// RequiredVersionControllerCode accepts, otherwise the read ends with kXmlErrNoAttribute.
int FirmwareDocumentWalk::ReadRequiredVersions() {
    FwUpdReaderRecord& reader = owner_.ReaderRecord();
    while (const std::unique_ptr<XmlTreeItem> item = Next(format_.requiredVersionElement, 2)) {
        std::string attribute;
        std::string controllerText;
        if (const int code = parser_.GetTagAttribute(item.get(), 0, attribute, controllerText);
            code != kQsdmOk) {
            return code;
        }
        const std::optional<std::uint32_t> controller =
            RequiredVersionControllerCode(controllerText);
        if (attribute != "controller-type" || !controller) {
            return kXmlErrNoAttribute;
        }
        std::string text;
        if (const int code = Text(*item, text); code != kQsdmOk) {
            return code;
        }
        reader.minFirmwareVersions.emplace(*controller, ScanThreePartVersion(text));
        // The flags are indexed from zero, so controller code 1 sets slot 0 and code 3 sets slot
        // 2.
        reader.hasMinFirmwareVersion[*controller - 1] = true;
    }
    return kQsdmOk;
}

// The first element of the name is required at level 2 and any further ones are optional. Each
// value keeps only its low 8 bits, so 300 is stored as 44.
int FirmwareDocumentWalk::ReadByteList(std::u16string_view name, bool& present,
                                       std::vector<std::uint8_t>& bytes) {
    std::uint32_t first = 0;
    if (const int code = RequiredNumber(name, 2, first); code != kQsdmOk) {
        return code;
    }
    bytes.push_back(static_cast<std::uint8_t>(first));
    present = true;
    while (const std::unique_ptr<XmlTreeItem> item = Next(name, 2)) {
        std::string text;
        if (const int code = Text(*item, text); code != kQsdmOk) {
            return code;
        }
        bytes.push_back(static_cast<std::uint8_t>(ScanNumber(text)));
    }
    return kQsdmOk;
}

// Reads the reader's children in the fixed order below. Each search continues behind the element
// read last at that level, so an element placed earlier in the file than one already read is not
// found.
int FirmwareDocumentWalk::ReadReader() {
    FwUpdReaderRecord& reader = owner_.ReaderRecord();
    if (!parser_.ReadTag(u"reader", 1, true)) {
        return SearchError();
    }
    // The reader name is not kept, but the format limits it like every other text.
    if (const std::unique_ptr<XmlTreeItem> name = Next(u"reader-name", 2)) {
        std::string text;
        if (const int code = Text(*name, text); code != kQsdmOk) {
            return code;
        }
    }
    // reader-type is the only required number of the reader block; a missing one ends the read
    // with the search error.
    if (const int code = RequiredNumber(u"reader-type", 2, reader.readerType); code != kQsdmOk) {
        return code;
    }
    if (const int code = ReadRequiredVersions(); code != kQsdmOk) {
        return code;
    }
    // Each optional number sets its flag and value only when present. Absent ones keep the values
    // Reset gave them in ReadDocument.
    const std::array<std::tuple<std::u16string_view, bool*, std::uint32_t*>, 5> numbers = {{
        {u"device-id", &reader.hasDeviceId, &reader.deviceId},
        {u"customer-id", &reader.hasCustomerId, &reader.customerId},
        {u"reader-functions", &reader.hasReaderFunctions, &reader.readerFunctions},
        {u"transponder-driver", &reader.hasTransponderDriver, &reader.transponderDriver},
        {u"region", &reader.hasRegion, &reader.region},
    }};
    for (const auto& [name, present, value] : numbers) {
        if (const int code = OptionalNumber(name, 2, *present, *value); code != kQsdmOk) {
            return code;
        }
    }
    // Every port-type element ORs its bit into portTypes, so several port types merge into one
    // mask and a repeated one changes nothing.
    while (const std::unique_ptr<XmlTreeItem> item = Next(u"port-type", 2)) {
        std::string text;
        if (const int code = Text(*item, text); code != kQsdmOk) {
            return code;
        }
        reader.portTypes |= FirmwarePortTypeBit(text);
        reader.hasPortTypes = true;
    }
    // The identifier text is stored directly, so the same 127-character limit bounds it.
    if (const std::unique_ptr<XmlTreeItem> item = Next(u"firmware-identifier", 2)) {
        if (const int code = Text(*item, reader.firmwareIdentifier); code != kQsdmOk) {
            return code;
        }
        reader.hasFirmwareIdentifier = true;
    }
    while (const std::unique_ptr<XmlTreeItem> item = Next(u"optional", 2)) {
        std::string text;
        if (const int code = Text(*item, text); code != kQsdmOk) {
            return code;
        }
        reader.optionalItems.push_back(std::move(text));
        reader.hasOptionalItems = true;
    }
    // Only a version-2 format reads the two byte lists. There each needs at least one element, or
    // the read ends with the search error.
    if (format_.IsVersion2()) {
        if (const int code =
                ReadByteList(u"reader-revision", reader.hasReaderRevisions, reader.readerRevisions);
            code != kQsdmOk) {
            return code;
        }
        if (const int code = ReadByteList(u"reader-assembly", reader.hasReaderAssemblies,
                                          reader.readerAssemblies);
            code != kQsdmOk) {
            return code;
        }
    }
    return kQsdmOk;
}

// Reads a required level-3 number with an optional verify attribute. Verification is on when the
// element has no attributes or its first one is verify="1". With verify="0" the stored number is 0
// whatever the text says, though the text is still length-checked.
int FirmwareDocumentWalk::ReadVerifiedNumber(std::u16string_view name, std::uint32_t& number,
                                             bool& verify) {
    const std::unique_ptr<XmlTreeItem> item = Next(name, 3);
    if (!item) {
        return SearchError();
    }
    std::string text;
    if (const int code = Text(*item, text); code != kQsdmOk) {
        return code;
    }
    verify = item->attributes.empty() ||
             (item->attributes.front().name == u"verify" && item->attributes.front().value == u"1");
    number = verify ? ScanNumber(text) : 0;
    return kQsdmOk;
}

// An absent optional-info leaves hasOptionalInfo false and is not an error. Once it is present,
// its four children are required in this order.
int FirmwareDocumentWalk::ReadOptionalInfo(FwUpdControllerPart& part) {
    if (!Next(u"optional-info", 2)) {
        return kQsdmOk;
    }
    part.hasOptionalInfo = true;
    if (const int code = RequiredNumber(u"manufacturer-id", 3, part.manufacturerId);
        code != kQsdmOk) {
        return code;
    }
    if (const int code = RequiredNumber(u"chip-type-id", 3, part.chipTypeId); code != kQsdmOk) {
        return code;
    }
    if (const int code =
            ReadVerifiedNumber(u"revision-code", part.revisionCode, part.verifyRevisionCode);
        code != kQsdmOk) {
        return code;
    }
    return ReadVerifiedNumber(u"flashsize", part.flashSize, part.verifyFlashSize);
}

int FirmwareDocumentWalk::ReadData(int level, bool textRequired, std::vector<std::uint8_t>& data) {
    // The base64 text, megabytes long, is decoded where the document holds it.
    bool textEmpty = true;
    // textEmpty starts true, so an element whose value never reaches the callback counts as empty.
    const std::unique_ptr<XmlTreeItem> item =
        parser_.ReadTagLendingValue(u"data", level, true, [&](XmlValueView value) {
            // The value arrives as a variant of text views, and the generic lambda handles each
            // alternative the same way.
            std::visit(
                [&](auto text) {
                    textEmpty = text.empty();
                    if (textRequired && !textEmpty) {
                        // Characters outside the base64 alphabet are dropped.
                        data = Base64DecodeLowBytes(text);
                    }
                },
                value);
        });
    if (!item) {
        return SearchError();
    }
    // Without textRequired the element only has to exist; its text, empty or not, is ignored.
    if (!textRequired) {
        return kQsdmOk;
    }
    return textEmpty ? int{kXmlErrNoElementContent} : int{kQsdmOk};
}

// At least one partition element is required. The loop then reads partitions until the search
// finds none.
int FirmwareDocumentWalk::ReadPartitions(FwUpdControllerPart& part) {
    std::unique_ptr<XmlTreeItem> partition = Next(u"partition", 2);
    if (!partition) {
        return SearchError();
    }
    for (; partition; partition = Next(u"partition", 2)) {
        std::string attribute;
        std::string numberText;
        if (const int code = parser_.GetTagAttribute(partition.get(), 0, attribute, numberText);
            code != kQsdmOk) {
            return code;
        }
        // Attribute 0 must be named "no". A differently named first attribute ends the read with
        // FwUpdErrMissingPartition.
        if (attribute != "no") {
            return FwUpdErrMissingPartition;
        }
        if (numberText.size() > kMaxElementText) {
            return kQsdmErrStringLength;
        }
        const std::uint32_t number = ScanNumber(numberText);
        // partitionChecksum gets an entry for every partition read, so its keys catch a repeated
        // number, such as two partitions with no="1".
        if (part.partitionChecksum.contains(number)) {
            return FwUpdErrDuplicatePartition;
        }
        std::uint32_t checksum = 0;
        std::uint32_t dataLength = 0;
        if (const int code = RequiredNumber(u"checksum", 3, checksum); code != kQsdmOk) {
            return code;
        }
        if (const int code = RequiredNumber(u"data-length", 3, dataLength); code != kQsdmOk) {
            return code;
        }
        // Checksum and length are stored before the data is read. If the data then fails,
        // ReadDocument deletes all parts anyway.
        part.partitionChecksum[number] = checksum;
        part.partitionDataLength[number] = dataLength;
        if (readData_) {
            std::vector<std::uint8_t> data;
            if (const int code = ReadData(3, true, data); code != kQsdmOk) {
                return code;
            }
            part.partitionData[number] = std::move(data);
        }
    }
    // Set only after every partition has been read without error.
    part.hasPartitions = true;
    return kQsdmOk;
}

// Reads one controller element's children in document order. A missing required child ends the
// read with the search error.
int FirmwareDocumentWalk::ReadController() {
    std::uint32_t controllerType = 0;
    if (const int code = RequiredNumber(u"controller-type", 2, controllerType); code != kQsdmOk) {
        return code;
    }
    // Parts' emplace yields an iterator directly, so each controller element adds a new part even
    // when its type repeats. The update list records the types in document order.
    FwUpdControllerPart& part =
        *owner_.Parts().emplace(controllerType, std::make_unique<FwUpdControllerPart>())->second;
    owner_.UpdateList().push_back(controllerType);
    part.controllerType = controllerType;

    if (const int code = RequiredNumber(u"controller-sub-type", 2, part.controllerSubType);
        code != kQsdmOk) {
        return code;
    }
    if (const int code = OptionalNumber(u"bank-number", 2, part.hasBank, part.bankNumber);
        code != kQsdmOk) {
        return code;
    }
    std::uint32_t accReset = 0;
    std::uint32_t rfcReset = 0;
    if (const int code = RequiredNumber(u"acc-reset", 2, accReset); code != kQsdmOk) {
        return code;
    }
    if (const int code = RequiredNumber(u"rfc-reset", 2, rfcReset); code != kQsdmOk) {
        return code;
    }
    // Any nonzero reset value counts as set: 2 becomes true.
    part.accReset = accReset != 0;
    part.rfcReset = rfcReset != 0;

    const std::unique_ptr<XmlTreeItem> version = Next(u"firmware-version", 2);
    if (!version) {
        return SearchError();
    }
    std::string versionText;
    if (const int code = Text(*version, versionText); code != kQsdmOk) {
        return code;
    }
    // SetFirmwareVersion can reject the text, and its code then ends the read.
    if (const int code = part.SetFirmwareVersion(versionText); code != kQsdmOk) {
        return code;
    }
    if (const int code = ReadOptionalInfo(part); code != kQsdmOk) {
        return code;
    }
    if (const int code = RequiredNumber(u"checksum", 2, part.checksum); code != kQsdmOk) {
        return code;
    }
    if (const int code = RequiredNumber(u"data-length", 2, part.dataLength); code != kQsdmOk) {
        return code;
    }
    // With readData_ the data element is required. Its text must be non-empty only when dataLength
    // is nonzero, because a zero length marks a partitioned controller.
    if (readData_) {
        if (const int code = ReadData(2, part.dataLength != 0, part.data); code != kQsdmOk) {
            return code;
        }
    }
    // A dataLength of 0 means the image lives in partition elements. These are read even when
    // readData_ is false, so their checksums and lengths are known.
    return part.dataLength == 0 ? ReadPartitions(part) : kQsdmOk;
}

int FirmwareDocumentWalk::ReadControllers() {
    // A document with no controllers is valid; the loop ends at the first failed search at level
    // 1.
    while (parser_.ReadTag(u"controller", 1, true)) {
        if (const int code = ReadController(); code != kQsdmOk) {
            return code;
        }
    }
    return kQsdmOk;
}

}  // namespace

int QSDM_XmlParser_FirmwareUpdateFileCommon::ReadDocument(std::string_view fileName,
                                                          std::string_view vendor,
                                                          std::string_view rootName,
                                                          std::string_view key) {
    // An empty file name returns before anything is cleared, and lastError_ is not updated.
    if (fileName.empty()) {
        return kQsdmErrStringLength;
    }
    header_.Clear();
    owner_.DeleteAllParts();
    owner_.ReaderRecord().Reset();

    // Every failure after the reset goes through here: parts and tree items are freed and the code
    // becomes lastError_. The reader record and header keep whatever was read so far.
    const auto fail = [this](int code) {
        owner_.DeleteAllParts();
        DeleteAllTagItems();
        lastError_ = code;
        return code;
    };
    const std::string_view root = rootName.empty() ? format_.defaultRoot : rootName;
    // With textSupplied_ the document is already loaded, so no file is measured or opened.
    if (!textSupplied_) {
        std::uint64_t size = 0;
        // MeasureFirmwareFile must succeed before the file is opened.
        if (const int code = MeasureFirmwareFile(fileName, size); code != kQsdmOk) {
            return fail(code);
        }
        if (const int code = OpenDoc(fileName, "r"); code != kQsdmOk) {
            return fail(code);
        }
        // The engine's default root is VORN; a version-2 file names its own.
        const int code = ReadDoc(format_.IsVersion2() ? root : rootName);
        if (code != kQsdmOk) {
            return fail(code);
        }
    }
    mode_ = XmlDocumentMode::kRead;
    readComplete_ = false;

    // The root is searched at level 0 by the resolved name, so the format's default root applies
    // when rootName is empty.
    std::unique_ptr<XmlTreeItem> rootItem = ReadTag(WidenBytes(root), 0, false);
    if (!rootItem) {
        return fail(lastError_);
    }
    // Only negative codes fail; a zero or positive result from ReadFileHeader lets the read go on.
    if (const int code = ReadFileHeader(rootItem.get(), vendor); code < 0) {
        return fail(code);
    }
    if (header_.DocumentType() != kFirmwareDocumentType) {
        return fail(kXmlErrFileType);
    }
    // A version-2 file needs exactly the format's document version and a minimum tool version no
    // newer than kUpdateToolVersionText. Other formats accept any document version from
    // lowestDocumentVersion up.
    if (format_.IsVersion2()) {
        if (header_.documentVersion != format_.documentVersion) {
            return fail(kXmlErrDocumentVersion);
        }
        if (header_.minToolVersion > ScanMajorMinor(kUpdateToolVersionText)) {
            return fail(FwUpdErrNewerToolRequired);
        }
    } else if (header_.documentVersion < format_.lowestDocumentVersion) {
        return fail(kXmlErrDocumentVersion);
    }

    FirmwareDocumentWalk walk(*this, owner_, format_, readDataBlocks_);
    if (const int code = walk.ReadReader(); code != kQsdmOk) {
        return fail(code);
    }
    if (const int code = walk.ReadControllers(); code != kQsdmOk) {
        return fail(code);
    }
    // The tree is released and readComplete_ set before the checksum test, so a checksum failure
    // leaves readComplete_ true while the parts are deleted.
    DeleteAllTagItems();
    readComplete_ = true;

    // With a non-empty key, the key bytes are folded into the CRC after the document checksum. The
    // writer does the same, so reading needs the key the file was written with.
    if (verifyChecksum_) {
        std::uint32_t checksum = ComputeDocumentChecksum();
        if (!key.empty()) {
            checksum = Crc16Update(checksum, key);
        }
        if (checksum != header_.checksum) {
            return fail(kQsdmErrChecksum);
        }
    }
    lastError_ = kQsdmOk;
    return kQsdmOk;
}
