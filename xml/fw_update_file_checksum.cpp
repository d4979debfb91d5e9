// The document checksum of a firmware update file: a CRC-16 over the document fields that
// matter for an update, from the format's fixed start value. The key is added by the callers.
#include <cstdio>

#include "datamodel/program_keys.h"
#include "xml/crc16.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_file.h"

namespace {

// Port types of a version-1 document below 1.3 enter the checksum as one port code.
constexpr std::uint32_t kPortBitsSinceVersion = 0x0103;

// Collapses a port bit set into one code, tested in priority order: any serial bit gives 0, then
// LAN or WLAN 2, USB 1, Bluetooth 3. For example USB together with LAN gives 2, and a set with
// none of these bits gives 255.
std::uint32_t LegacyPortCode(std::uint32_t bits) {
    if ((bits & (kFirmwarePortSerial | kFirmwarePortSerialRs4xx)) != 0) {
        return 0;
    }
    if ((bits & (kFirmwarePortLan | kFirmwarePortWlan)) != 0) {
        return 2;
    }
    if ((bits & kFirmwarePortUsb) != 0) {
        return 1;
    }
    if ((bits & kFirmwarePortBluetooth) != 0) {
        return 3;
    }
    return 255;
}

// Formats the low three bytes as two-digit fields, so 0x010203 gives "01.02.03"; each field is at
// most 255, so the text stays within the 16-byte buffer.
std::string VersionText(std::uint32_t version) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%02u", version >> 16 & 0xFF, version >> 8 & 0xFF,
                  version & 0xFF);
    return text;
}

// Chains CRC-16 updates over successive fields, so the result depends on both the values and the
// order in which they are fed.
class ChecksumFeed {
public:
    explicit ChecksumFeed(std::uint32_t start) : crc_(start) {}
    void Text(std::string_view text) { crc_ = Crc16Update(crc_, text); }
    void Value(std::uint32_t value) { crc_ = Crc16UpdateU32(crc_, value); }
    void Flag(bool flag) { Value(flag ? 1 : 0); }
    std::uint32_t Result() const { return crc_; }

private:
    std::uint32_t crc_;
};

// Optional fields enter only when their presence flag is set. Partition lengths enter in iteration
// order, without their numbers.
void FeedPart(ChecksumFeed& feed, std::uint32_t controllerType, const FwUpdControllerPart& part) {
    feed.Value(controllerType);
    feed.Value(part.controllerSubType);
    if (part.hasBank) {
        feed.Value(part.bankNumber);
    }
    feed.Flag(part.accReset);
    feed.Flag(part.rfcReset);
    feed.Value(part.dataLength);
    feed.Text(part.FirmwareVersion());
    if (part.hasPartitions) {
        for (const auto& [number, length] : part.partitionDataLength) {
            feed.Value(length);
        }
    }
    if (part.hasOptionalInfo) {
        feed.Value(part.manufacturerId);
        feed.Value(part.chipTypeId);
        if (part.verifyRevisionCode) {
            feed.Value(part.revisionCode);
        }
        if (part.verifyFlashSize) {
            feed.Value(part.flashSize);
        }
    }
}

}  // namespace

// Feeds the header fields, then the reader record, then each part, starting from the format's
// fixed start value. Version 2 also adds the minimum tool version and the reader revisions and
// assemblies. No key is applied here.
std::uint32_t QSDM_XmlParser_FirmwareUpdateFileCommon::ComputeDocumentChecksum() {
    const FwUpdReaderRecord& reader = owner_.ReaderRecord();
    ChecksumFeed feed(program_keys::FirmwareFileCrcStart());
    feed.Text(header_.DocumentType());
    feed.Value(header_.documentVersion);
    if (format_.IsVersion2()) {
        feed.Value(header_.minToolVersion);
    }
    feed.Value(reader.readerType);
    if (format_.IsVersion2()) {
        for (const std::uint8_t revision : reader.readerRevisions) {
            feed.Value(revision);
        }
        for (const std::uint8_t assembly : reader.readerAssemblies) {
            feed.Value(assembly);
        }
    }
    // Required versions enter as text, without their controller code.
    for (const auto& [code, version] : reader.minFirmwareVersions) {
        feed.Text(VersionText(version));
    }
    // Each optional reader number enters only when present, in this fixed order.
    const std::pair<bool, std::uint32_t> optionalNumbers[] = {
        {reader.hasDeviceId, reader.deviceId},
        {reader.hasCustomerId, reader.customerId},
        {reader.hasReaderFunctions, reader.readerFunctions},
        {reader.hasTransponderDriver, reader.transponderDriver},
        {reader.hasRegion, reader.region}};
    for (const auto& [present, value] : optionalNumbers) {
        if (present) {
            feed.Value(value);
        }
    }
    // Version-1 documents below 1.3 feed a single legacy code: version 0x0102 with USB feeds 1,
    // while 0x0103 feeds the bit set itself.
    if (reader.hasPortTypes) {
        const bool legacyCode =
            !format_.IsVersion2() && header_.documentVersion < kPortBitsSinceVersion;
        feed.Value(legacyCode ? LegacyPortCode(reader.portTypes) : reader.portTypes);
    }
    if (reader.hasOptionalItems) {
        for (const std::string& item : reader.optionalItems) {
            feed.Text(item);
        }
    }
    // Parts enter with their controller type, in the order the owner's collection yields them.
    for (const auto& [controllerType, part] : owner_.Parts()) {
        FeedPart(feed, controllerType, *part);
    }
    return feed.Result();
}
