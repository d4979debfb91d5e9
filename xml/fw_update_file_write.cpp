// WriteDocument of the firmware file classes: the owner's reader record, controller parts and
// update list as a firmware update file with its keyed document checksum.
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/crc16.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_file.h"

namespace {

// Longest root name a file can carry.
constexpr std::size_t kMaxRootName = 63;

// "%d" of a 32-bit field: values above 0x7FFFFFFF come out negative, and "%u" reads them back.
std::u16string SignedText(std::uint32_t value) {
    // For example, 4294967295 is written as "-1".
    return WidenBytes(std::to_string(static_cast<std::int32_t>(value)));
}

std::u16string UnsignedText(std::uint32_t value) {
    return WidenBytes(std::to_string(value));
}

// Writes the three low bytes as two-digit fields and drops the top byte: 0x010203 gives "01.02.03"
// and 0x0A0B0C gives "10.11.12". The buffer holds the widest case, "255.255.255".
std::u16string VersionText(std::uint32_t version) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%02u", version >> 16 & 0xFF, version >> 8 & 0xFF,
                  version & 0xFF);
    return WidenBytes(text);
}

// Builds the element tree of a firmware file below a root that the writer's engine owns.
// Every operation returns 0 or the error that ends the write.
class FirmwareDocumentBuilder {
public:
    // Holds references only, so the parser, owner and format must outlive the builder.
    FirmwareDocumentBuilder(QSDM_XmlParser_Base& parser, QSDM_FwUpdBase& owner,
                            const FirmwareFileFormat& format)
        : parser_(parser), owner_(owner), format_(format) {}

    int WriteReader(XmlTreeItem& root);
    int WriteControllers(XmlTreeItem& root);

    // Appends a new element to `parent`; null when it cannot be built (the error is the
    // parser's last error).
    XmlTreeItem* Add(XmlTreeItem* parent, std::u16string_view name, bool container);
    // When `item` is given it receives the new element, so a caller can add an attribute or set
    // the value afterwards.
    int Leaf(XmlTreeItem& parent, std::u16string_view name, std::u16string_view value,
             XmlTreeItem** item = nullptr);

private:
    // A failed build that left no error on the parser is reported as kQsdmErrOutOfMemory.
    int BuildError() const {
        const int code = parser_.GetLastError();
        return code != kQsdmOk ? code : int{kQsdmErrOutOfMemory};
    }
    int WritePart(XmlTreeItem& root, std::uint32_t controllerType, FwUpdControllerPart& part);
    int WriteOptionalInfo(XmlTreeItem& controller, const FwUpdControllerPart& part);
    // The data as base64 text in a `data` element; returns the text's length in `length`.
    int WriteData(XmlTreeItem& parent, const std::vector<std::uint8_t>& data,
                  std::uint32_t& length);

    QSDM_XmlParser_Base& parser_;
    QSDM_FwUpdBase& owner_;
    const FirmwareFileFormat& format_;
};

// The raw pointer is taken before ownership moves into the parser's tree. A null parent adds the
// element as the root, as WriteDocument does.
XmlTreeItem* FirmwareDocumentBuilder::Add(XmlTreeItem* parent, std::u16string_view name,
                                          bool container) {
    std::unique_ptr<XmlTreeItem> item = parser_.BuildTag(name, container, false);
    XmlTreeItem* const added = item.get();
    if (added == nullptr || parser_.AddTagItem(parent, std::move(item)) != kQsdmOk) {
        return nullptr;
    }
    return added;
}

int FirmwareDocumentBuilder::Leaf(XmlTreeItem& parent, std::u16string_view name,
                                  std::u16string_view value, XmlTreeItem** item) {
    XmlTreeItem* const leaf = Add(&parent, name, false);
    if (leaf == nullptr) {
        return BuildError();
    }
    parser_.SetTagValue(leaf, value);
    if (item != nullptr) {
        *item = leaf;
    }
    return kQsdmOk;
}

// Writes the reader children in the order ReadReader searches for them, since reading only finds
// elements behind the ones it read last.
int FirmwareDocumentBuilder::WriteReader(XmlTreeItem& root) {
    const FwUpdReaderRecord& reader = owner_.ReaderRecord();
    XmlTreeItem* const element = Add(&root, u"reader", true);
    if (element == nullptr) {
        return BuildError();
    }
    // reader-name is always written, though reading only checks its length.
    if (const int code = Leaf(*element, u"reader-name", WidenBytes(reader.readerName));
        code != kQsdmOk) {
        return code;
    }
    if (const int code = Leaf(*element, u"reader-type", SignedText(reader.readerType));
        code != kQsdmOk) {
        return code;
    }
    // Each required version needs a controller text for its code, otherwise kXmlErrControllerType.
    // The attribute is added once the element is built.
    for (const auto& [code, version] : reader.minFirmwareVersions) {
        const std::optional<std::string_view> controller = RequiredVersionControllerText(code);
        if (!controller) {
            return kXmlErrControllerType;
        }
        XmlTreeItem* item = nullptr;
        if (const int result =
                Leaf(*element, format_.requiredVersionElement, VersionText(version), &item);
            result != kQsdmOk) {
            return result;
        }
        parser_.AddTagAttribute(item, u"controller-type", WidenBytes(*controller));
    }
    // Optional numbers are written only when their flag is set, through SignedText.
    const std::pair<std::u16string_view, std::pair<bool, std::uint32_t>> numbers[] = {
        {u"device-id", {reader.hasDeviceId, reader.deviceId}},
        {u"customer-id", {reader.hasCustomerId, reader.customerId}},
        {u"reader-functions", {reader.hasReaderFunctions, reader.readerFunctions}},
        {u"transponder-driver", {reader.hasTransponderDriver, reader.transponderDriver}},
        {u"region", {reader.hasRegion, reader.region}},
    };
    for (const auto& [name, field] : numbers) {
        if (!field.first) {
            continue;
        }
        if (const int code = Leaf(*element, name, SignedText(field.second)); code != kQsdmOk) {
            return code;
        }
    }
    // Writes one port-type element for each set bit that FirmwarePortTypeTexts lists, in that
    // list's order. Bits with no text entry are not written.
    if (reader.hasPortTypes) {
        for (const FirmwarePortTypeText& port : FirmwarePortTypeTexts()) {
            if ((reader.portTypes & port.bit) == 0) {
                continue;
            }
            if (const int code = Leaf(*element, u"port-type", WidenBytes(port.text));
                code != kQsdmOk) {
                return code;
            }
        }
    }
    if (reader.hasFirmwareIdentifier) {
        if (const int code =
                Leaf(*element, u"firmware-identifier", WidenBytes(reader.firmwareIdentifier));
            code != kQsdmOk) {
            return code;
        }
    }
    if (reader.hasOptionalItems) {
        for (const std::string& item : reader.optionalItems) {
            if (const int code = Leaf(*element, u"optional", WidenBytes(item)); code != kQsdmOk) {
                return code;
            }
        }
    }
    // A version-2 file must have both byte lists flagged, else FwUpdErrFirmwareRequirement, which
    // WriteDocument returns without recording it.
    if (format_.IsVersion2()) {
        const std::pair<std::u16string_view, std::pair<bool, const std::vector<std::uint8_t>*>>
            lists[] = {
                {u"reader-revision", {reader.hasReaderRevisions, &reader.readerRevisions}},
                {u"reader-assembly", {reader.hasReaderAssemblies, &reader.readerAssemblies}},
            };
        for (const auto& [name, list] : lists) {
            if (!list.first) {
                return FwUpdErrFirmwareRequirement;
            }
            for (const std::uint8_t value : *list.second) {
                if (const int code = Leaf(*element, name, UnsignedText(value)); code != kQsdmOk) {
                    return code;
                }
            }
        }
    }
    return kQsdmOk;
}

// Writes all four children. The verify attribute "1" or "0" mirrors the flag, and the value is
// written even when the flag is off, though reading then stores 0.
int FirmwareDocumentBuilder::WriteOptionalInfo(XmlTreeItem& controller,
                                               const FwUpdControllerPart& part) {
    XmlTreeItem* const info = Add(&controller, u"optional-info", true);
    if (info == nullptr) {
        return BuildError();
    }
    if (const int code = Leaf(*info, u"manufacturer-id", UnsignedText(part.manufacturerId));
        code != kQsdmOk) {
        return code;
    }
    if (const int code = Leaf(*info, u"chip-type-id", UnsignedText(part.chipTypeId));
        code != kQsdmOk) {
        return code;
    }
    const std::tuple<std::u16string_view, std::uint32_t, bool> verified[] = {
        {u"revision-code", part.revisionCode, part.verifyRevisionCode},
        {u"flashsize", part.flashSize, part.verifyFlashSize},
    };
    for (const auto& [name, value, verify] : verified) {
        XmlTreeItem* item = nullptr;
        if (const int code = Leaf(*info, name, UnsignedText(value), &item); code != kQsdmOk) {
            return code;
        }
        parser_.AddTagAttribute(item, u"verify", verify ? u"1" : u"0");
    }
    return kQsdmOk;
}

int FirmwareDocumentBuilder::WriteData(XmlTreeItem& parent, const std::vector<std::uint8_t>& data,
                                       std::uint32_t& length) {
    // Leaves room for 4 characters per started 3 bytes plus a terminator: 10 bytes reserve 17
    // characters and encode to 16.
    std::string text((data.size() + 2) / 3 * 4 + 1, '\0');
    const int written = QSDM_XmlParser_Base::Base64Encode(data, text);
    text.resize(static_cast<std::size_t>(written));
    // `length` is the base64 text's length, not the byte count, and this is what the data-length
    // element carries.
    length = static_cast<std::uint32_t>(written);
    return Leaf(parent, u"data", WidenBytes(text));
}

// Builds one controller element with its children in ReadController's order. `part` is not const
// because its data lengths are replaced by the encoded text lengths.
int FirmwareDocumentBuilder::WritePart(XmlTreeItem& root, std::uint32_t controllerType,
                                       FwUpdControllerPart& part) {
    XmlTreeItem* const controller = Add(&root, u"controller", true);
    if (controller == nullptr) {
        return BuildError();
    }
    std::vector<std::pair<std::u16string_view, std::u16string>> leaves = {
        {u"controller-type", SignedText(controllerType)},
        {u"controller-sub-type", SignedText(part.controllerSubType)}};
    if (part.hasBank) {
        leaves.emplace_back(u"bank-number", SignedText(part.bankNumber));
    }
    // The booleans are written as 0 or 1, and reading treats any nonzero value as set.
    leaves.emplace_back(u"acc-reset", SignedText(part.accReset ? 1 : 0));
    leaves.emplace_back(u"rfc-reset", SignedText(part.rfcReset ? 1 : 0));
    leaves.emplace_back(u"firmware-version", WidenBytes(part.FirmwareVersion()));
    for (const auto& [name, value] : leaves) {
        if (const int code = Leaf(*controller, name, value); code != kQsdmOk) {
            return code;
        }
    }
    if (part.hasOptionalInfo) {
        if (const int code = WriteOptionalInfo(*controller, part); code != kQsdmOk) {
            return code;
        }
    }
    if (const int code = Leaf(*controller, u"checksum", SignedText(part.checksum));
        code != kQsdmOk) {
        return code;
    }
    if (!part.hasPartitions) {
        // The data length goes before the data, so the text is encoded first.
        XmlTreeItem* length = nullptr;
        if (const int code = Leaf(*controller, u"data-length", u"", &length); code != kQsdmOk) {
            return code;
        }
        if (const int code = WriteData(*controller, part.data, part.dataLength); code != kQsdmOk) {
            return code;
        }
        // The placeholder now gets the encoded length; for 10 bytes of data that is 16.
        parser_.SetTagValue(length, SignedText(part.dataLength));
        return kQsdmOk;
    }
    // With partitions, data-length carries part.dataLength unchanged and the data element stays
    // empty. Reading accepts that empty text only when this length is 0.
    if (const int code = Leaf(*controller, u"data-length", SignedText(part.dataLength));
        code != kQsdmOk) {
        return code;
    }
    if (const int code = Leaf(*controller, u"data", u""); code != kQsdmOk) {
        return code;
    }
    // Partitions are written in partitionData's key order. A partition with no checksum entry gets
    // 0 inserted by operator[] and written.
    for (const auto& [number, data] : part.partitionData) {
        XmlTreeItem* const partition = Add(controller, u"partition", true);
        if (partition == nullptr) {
            return BuildError();
        }
        parser_.AddTagAttribute(partition, u"no", UnsignedText(number));
        if (const int code =
                Leaf(*partition, u"checksum", SignedText(part.partitionChecksum[number]));
            code != kQsdmOk) {
            return code;
        }
        XmlTreeItem* length = nullptr;
        if (const int code = Leaf(*partition, u"data-length", u"", &length); code != kQsdmOk) {
            return code;
        }
        // partitionDataLength takes the encoded text length, the same as for an unpartitioned
        // image.
        std::uint32_t& dataLength = part.partitionDataLength[number];
        if (const int code = WriteData(*partition, data, dataLength); code != kQsdmOk) {
            return code;
        }
        parser_.SetTagValue(length, SignedText(dataLength));
    }
    return kQsdmOk;
}

// Writes parts in update-list order and skips a code that has no part. When a code has several
// parts, only FPGA, RFC and ACC are allowed, and each repeat of the code in the list takes the
// next part of equal_range. Two RFC parts with RFC listed twice write both, while a third RFC
// entry fails with kXmlErrMemoryBankType. A single part is written as often as its code is listed.
int FirmwareDocumentBuilder::WriteControllers(XmlTreeItem& root) {
    const QSDM_FwUpdBase::PartMap& parts = owner_.Parts();
    std::map<std::uint32_t, std::size_t> occurrences;
    for (const std::uint32_t code : owner_.UpdateList()) {
        const auto [first, last] = parts.equal_range(code);
        const auto count = static_cast<std::size_t>(std::distance(first, last));
        if (count == 0) {
            continue;
        }
        auto part = first;
        if (count > 1) {
            const bool severalAllowed =
                code == kFwControllerFpga || code == kFwControllerRfc || code == kFwControllerAcc;
            const std::size_t occurrence = occurrences[code]++;
            if (!severalAllowed || occurrence >= count) {
                return kXmlErrMemoryBankType;
            }
            std::advance(part, static_cast<std::ptrdiff_t>(occurrence));
        }
        if (const int result = WritePart(root, code, *part->second); result != kQsdmOk) {
            return result;
        }
    }
    return kQsdmOk;
}

// The `checksum` child of the `file-header` below the root, or null.
XmlTreeItem* HeaderChecksumItem(XmlTreeItem& root) {
    for (const auto& header : root.children) {
        if (header->tagName != u"file-header") {
            continue;
        }
        for (const auto& child : header->children) {
            if (child->tagName == u"checksum") {
                return child.get();
            }
        }
    }
    return nullptr;
}

}  // namespace

int QSDM_XmlParser_FirmwareUpdateFileCommon::WriteDocument(std::string_view fileName,
                                                           std::string_view vendor,
                                                           std::string_view rootName,
                                                           std::string_view key) {
    // An empty file name returns without recording lastError_, unlike an overlong root name.
    if (fileName.empty()) {
        return kQsdmErrStringLength;
    }
    if (rootName.size() > kMaxRootName) {
        lastError_ = kQsdmErrStringLength;
        return kQsdmErrStringLength;
    }
    // header_ is reset and filled before WriteFileHeader is called. minToolVersion is set only for
    // version 2.
    mode_ = XmlDocumentMode::kWrite;
    header_.Clear();
    header_.SetDocumentType(kFirmwareDocumentType);
    header_.documentVersion = documentVersion_;
    if (format_.IsVersion2()) {
        header_.minToolVersion = minToolVersion_;
    }
    const std::string_view root = rootName.empty() ? format_.defaultRoot : rootName;

    FirmwareDocumentBuilder builder(*this, owner_, format_);
    XmlTreeItem* const rootItem = builder.Add(nullptr, WidenBytes(root), true);
    if (rootItem == nullptr) {
        // On failure the parser's current last error is returned.
        DeleteAllTagItems();
        return lastError_;
    }
    // Codes that are only returned, not kept as the last error.
    const auto discard = [this](int code, bool record) {
        DeleteAllTagItems();
        if (record) {
            lastError_ = code;
        }
        return code;
    };
    if (const int code = WriteFileHeader(rootItem, vendor); code < 0) {
        return discard(code, true);
    }
    if (const int code = builder.WriteReader(*rootItem); code != kQsdmOk) {
        // FwUpdErrFirmwareRequirement here and kXmlErrMemoryBankType below are returned without
        // becoming lastError_.
        return discard(code, code != FwUpdErrFirmwareRequirement);
    }
    if (const int code = builder.WriteControllers(*rootItem); code != kQsdmOk) {
        return discard(code, code != kXmlErrMemoryBankType);
    }

    // Computed once the whole tree is built, with the key folded in the same way ReadDocument
    // does, so a read with the same key matches.
    std::uint32_t checksum = ComputeDocumentChecksum();
    if (!key.empty()) {
        checksum = Crc16Update(checksum, key);
    }
    header_.checksum = checksum;
    // The checksum is kept in header_ and also written as the value of the header's checksum
    // element.
    SetTagValue(HeaderChecksumItem(*rootItem), SignedText(checksum));

    // The comment block is set before the file is opened and written.
    SetComment(CommentBlockFor(root));
    if (const int code = OpenDoc(fileName, "w"); code != kQsdmOk) {
        return discard(code, true);
    }
    // WriteDoc's result is both returned and recorded. The file is closed whatever it returned,
    // and on this path the tree is not deleted.
    const int written = WriteDoc();
    CloseDoc();
    lastError_ = written;
    return written;
}
