/*
 * Reads a firmware update file into a GenFile with TinyXML and the test's own decoders, without
 * going through the system's parser. CheckFirmwareFileIndependently loads the document, takes the
 * format from the root name and fills the header and reader fields. It then hands each controller
 * element to ReadController, which decodes its data with ReferenceBase64Decode and compares each
 * CRC. All results collect in one IndependentCheck: dataCrcsMatch starts true and any mismatch
 * clears it, images gets one entry per controller, and the document checksum is recomputed from
 * the filled GenFile last. A load failure returns early with error set and everything else left at
 * its defaults.
 */
#include "tests/xml/independent_firmware_check.h"

#include <tinyxml.h>

#include <cstdlib>
#include <map>
#include <string_view>

namespace fwtest {

namespace {

// A null element and an element without text both read as "", so a missing element gives an empty
// field instead of a null pointer.
std::string TextOf(const TiXmlElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// Decimal parse with strtoll, so missing or non-numeric text gives 0 and digits stop at the first
// other character; the result is cut to 32 bits.
std::uint32_t NumberOf(const TiXmlElement* element) {
    return static_cast<std::uint32_t>(std::strtoll(TextOf(element).c_str(), nullptr, 10));
}

// The parent must not be null; only the first direct child of that name is returned.
const TiXmlElement* Child(const TiXmlElement* parent, const char* name) {
    return parent->FirstChildElement(name);
}

template <typename Each>
void ForEachChild(const TiXmlElement* parent, const char* name, Each each) {
    // Only direct children with the given name are visited, in document order.
    for (const TiXmlElement* child = parent->FirstChildElement(name); child != nullptr;
         child = child->NextSiblingElement(name)) {
        each(child);
    }
}

// Tells an absent element (nullopt) apart from one whose text parses to 0.
std::optional<std::uint32_t> OptionalNumber(const TiXmlElement* parent, const char* name) {
    const TiXmlElement* element = Child(parent, name);
    return element != nullptr ? std::optional<std::uint32_t>(NumberOf(element)) : std::nullopt;
}

// An absent attribute gives nullopt, while verify="" gives an empty string.
std::optional<std::string> VerifyAttribute(const TiXmlElement* element) {
    const char* value = element->Attribute("verify");
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Fills controller, appends its decoded bytes to image and clears crcsMatch on any CRC mismatch.
// It returns false only when the controller has no data-length-bearing data and no partitions.
bool ReadController(const TiXmlElement* element, GenController& controller,
                    std::vector<std::uint8_t>& image, bool& crcsMatch) {
    controller.type = NumberOf(Child(element, "controller-type"));
    controller.subType = NumberOf(Child(element, "controller-sub-type"));
    controller.bank = OptionalNumber(element, "bank-number");
    controller.accReset = NumberOf(Child(element, "acc-reset"));
    controller.rfcReset = NumberOf(Child(element, "rfc-reset"));
    controller.firmwareVersion = TextOf(Child(element, "firmware-version"));
    if (const TiXmlElement* info = Child(element, "optional-info")) {
        GenOptionalInfo optional;
        optional.manufacturerId = NumberOf(Child(info, "manufacturer-id"));
        optional.chipTypeId = NumberOf(Child(info, "chip-type-id"));
        optional.revisionCode = NumberOf(Child(info, "revision-code"));
        optional.flashSize = NumberOf(Child(info, "flashsize"));
        optional.revisionVerify = VerifyAttribute(Child(info, "revision-code"));
        optional.flashVerify = VerifyAttribute(Child(info, "flashsize"));
        controller.optionalInfo = optional;
    }
    controller.checksum = NumberOf(Child(element, "checksum"));
    controller.dataLength = NumberOf(Child(element, "data-length"));
    // dataLength always holds a value here, because NumberOf gives 0 for a missing element; zero
    // or missing sends the controller down the partition path.
    if (*controller.dataLength != 0) {
        controller.data = ReferenceBase64Decode(TextOf(Child(element, "data")));
        // CRC-16 seeded with 0xFFFF over the decoded bytes, compared with the stored checksum; the
        // &= keeps an earlier failure.
        crcsMatch &= ReferenceCrc16(0xFFFF, controller.data.data(), controller.data.size()) ==
                     *controller.checksum;
        image = controller.data;
        return true;
    }
    // Keyed by the numeric value of the "no" attribute, so the image is joined in ascending number
    // order whatever the file order; partitions "2" then "1" give the data of 1 before 2. A
    // repeated number keeps only the later data in the image, though both entries stay in
    // partitions, and a non-numeric number counts as 0.
    std::map<std::uint32_t, std::vector<std::uint8_t>> byNumber;
    ForEachChild(element, "partition", [&](const TiXmlElement* partition) {
        GenPartition part;
        part.number = partition->Attribute("no") != nullptr ? partition->Attribute("no") : "";
        part.checksum = NumberOf(Child(partition, "checksum"));
        part.dataLength = NumberOf(Child(partition, "data-length"));
        part.data = ReferenceBase64Decode(TextOf(Child(partition, "data")));
        crcsMatch &= ReferenceCrc16(0xFFFF, part.data.data(), part.data.size()) == *part.checksum;
        byNumber[static_cast<std::uint32_t>(std::strtoul(part.number.c_str(), nullptr, 10))] =
            part.data;
        controller.partitions.push_back(std::move(part));
    });
    for (const auto& [number, data] : byNumber) {
        image.insert(image.end(), data.begin(), data.end());
    }
    // A controller without data is complete only if it has at least one partition element.
    return !controller.partitions.empty();
}

}  // namespace

// Collects 6 bits per alphabet character and emits a byte whenever 8 or more are pending; '=',
// whitespace and any other character are skipped, and fewer than 8 leftover bits are dropped. For
// example, "TWE=" gives 19, 22 and 4: after "TW" 12 bits are pending and 1238 >> 4 = 77 ('M') is
// emitted, and after "E" 10 are pending and (79236 >> 2) & 0xFF = 97 ('a') follows, so the result
// is "Ma". Bits shifted out of the 32-bit word are never needed, since at most 14 low bits are
// pending.
std::vector<std::uint8_t> ReferenceBase64Decode(const std::string& text) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const std::size_t value = kAlphabet.find(c);
        if (value == std::string_view::npos) {
            continue;
        }
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return bytes;
}

IndependentCheck CheckFirmwareFileIndependently(const std::string& path) {
    IndependentCheck check;
    TiXmlDocument document(path.c_str());
    if (!document.LoadFile()) {
        check.error = std::string("TinyXML: ") + document.ErrorDesc();
        return check;
    }
    const TiXmlElement* root = document.RootElement();
    GenFile& file = check.content;
    // Only the root name "ORVI" marks format 2; any other root is read as format 1.
    file.format = std::string(root->Value()) == "ORVI" ? 2 : 1;
    const TiXmlElement* header = Child(root, "file-header");
    const TiXmlElement* reader = Child(root, "reader");
    // Both sections are required before any field is read, because Child must not get a null
    // parent.
    if (header == nullptr || reader == nullptr) {
        check.error = "no file-header or reader";
        return check;
    }
    file.documentType = TextOf(Child(header, "document-type"));
    file.documentVersion = TextOf(Child(header, "document-version"));
    file.minToolVersion = TextOf(Child(header, "min-tool-version"));
    file.vendor = TextOf(Child(header, "vendor"));
    check.storedChecksum = NumberOf(Child(header, "checksum"));

    file.readerName = TextOf(Child(reader, "reader-name"));
    file.readerType = NumberOf(Child(reader, "reader-type"));
    // Format 1 lists firmware-version per controller type and format 2 lists min-firmware-version;
    // each is stored with its controller-type attribute, or "" if it has none.
    const char* versionElement = file.format == 1 ? "firmware-version" : "min-firmware-version";
    ForEachChild(reader, versionElement, [&](const TiXmlElement* element) {
        const char* controller = element->Attribute("controller-type");
        file.requiredVersions.emplace_back(controller != nullptr ? controller : "",
                                           TextOf(element));
    });
    file.deviceId = OptionalNumber(reader, "device-id");
    file.customerId = OptionalNumber(reader, "customer-id");
    file.readerFunctions = OptionalNumber(reader, "reader-functions");
    file.transponderDriver = OptionalNumber(reader, "transponder-driver");
    file.region = OptionalNumber(reader, "region");
    ForEachChild(reader, "port-type",
                 [&](const TiXmlElement* element) { file.portTypes.push_back(TextOf(element)); });
    if (const TiXmlElement* identifier = Child(reader, "firmware-identifier")) {
        file.firmwareIdentifier = TextOf(identifier);
    }
    ForEachChild(reader, "optional", [&](const TiXmlElement* element) {
        file.optionalItems.push_back(TextOf(element));
    });
    // Emptied first so that the lists hold only the elements found in the file.
    file.readerRevisions.clear();
    file.readerAssemblies.clear();
    ForEachChild(reader, "reader-revision", [&](const TiXmlElement* element) {
        file.readerRevisions.push_back(NumberOf(element));
    });
    ForEachChild(reader, "reader-assembly", [&](const TiXmlElement* element) {
        file.readerAssemblies.push_back(NumberOf(element));
    });

    // With no controller elements this stays true and complete stays true as well.
    check.dataCrcsMatch = true;
    bool complete = true;
    ForEachChild(root, "controller", [&](const TiXmlElement* element) {
        GenController controller;
        std::vector<std::uint8_t> image;
        // One image is pushed per controller even when ReadController fails, so images lines up
        // with file.controllers by index.
        complete &= ReadController(element, controller, image, check.dataCrcsMatch);
        file.controllers.push_back(std::move(controller));
        check.images.push_back(std::move(image));
    });
    if (!complete) {
        check.error = "a controller without data and without partitions";
    }
    // The checksum is recomputed from the parsed content, so any field read differently from how
    // it was written shows up here.
    check.documentChecksumMatches = DocumentChecksum(file) == check.storedChecksum;
    return check;
}

}  // namespace fwtest
