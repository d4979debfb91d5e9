// The document checksum of the reader master database: a CRC-16 over the content that the
// file must not change, from the database's own start value, continued over the key.
//
// Fed in this order: the document type and version; with an empty vendor text every class
// (names, class number, family names, manual, interface flags, frame support, controllers);
// then every reader type (names, type number, with an empty vendor text the family names,
// manual, interface flags, frame support, controllers). Texts are fed without a terminating
// zero, numbers and flags as four bytes, least significant first. The preferred interface,
// status, support-qsw, a reader's class number and the rest of the header are not covered.
#include "datamodel/program_keys.h"
#include "xml/crc16.h"
#include "xml/master_database.h"

namespace {

// Texts count up to their first zero character, as the file format has always fed them.
std::uint32_t FeedText(std::uint32_t crc, const std::string& text) {
    return Crc16Update(crc, std::string_view(text.c_str()));
}

std::uint32_t FeedInterfaces(std::uint32_t crc, const MasterDbEntry& entry) {
    crc = Crc16UpdateU32(crc, entry.hasUsb ? 1 : 0);
    crc = Crc16UpdateU32(crc, entry.hasTcp ? 1 : 0);
    crc = Crc16UpdateU32(crc, entry.hasSerial ? 1 : 0);
    return Crc16UpdateU32(crc, entry.frameSupport);
}

std::uint32_t FeedControllers(std::uint32_t crc, const MasterDbEntry& entry) {
    for (const auto& [type, controller] : entry.controllers) {
        crc = Crc16UpdateU32(crc, type);
        for (const auto& [bankType, bank] : controller.banks) {
            crc = Crc16UpdateU32(crc, bankType);
            crc = Crc16UpdateU32(crc, bank.firstBlock);
            crc = Crc16UpdateU32(crc, bank.lastBlock);
            crc = Crc16UpdateU32(crc, bank.blockSize);
        }
    }
    return crc;
}

std::uint32_t FeedFamily(std::uint32_t crc, const MasterDbEntry& entry) {
    crc = FeedText(crc, entry.family);
    crc = FeedText(crc, entry.member);
    return FeedText(crc, entry.subMember);
}

}  // namespace

std::uint32_t QSRD_XmlParser_ReaderMasterDatabase::ComputeDocumentChecksum(
    std::string_view vendor) const {
    std::uint32_t crc = program_keys::MasterDatabaseCrcStart();
    crc = FeedText(crc, header_.DocumentType());
    crc = Crc16UpdateU32(crc, header_.documentVersion);
    if (vendor.empty()) {
        for (const auto& [classNumber, entry] : ClassMap) {
            crc = FeedText(crc, entry.name);
            crc = FeedText(crc, entry.shortName);
            crc = Crc16UpdateU32(crc, entry.classNumber);
            crc = FeedFamily(crc, entry);
            crc = FeedText(crc, entry.manual);
            crc = FeedInterfaces(crc, entry);
            crc = FeedControllers(crc, entry);
        }
    }
    for (const auto& [typeNumber, entry] : ReaderMap) {
        crc = FeedText(crc, entry.name);
        crc = FeedText(crc, entry.shortName);
        crc = Crc16UpdateU32(crc, entry.typeNumber);
        if (vendor.empty()) {
            crc = FeedFamily(crc, entry);
        }
        crc = FeedText(crc, entry.manual);
        crc = FeedInterfaces(crc, entry);
        crc = FeedControllers(crc, entry);
    }
    return crc;
}

std::uint32_t QSRD_XmlParser_ReaderMasterDatabase::KeyedDocumentChecksum(
    std::string_view vendor, std::string_view key) const {
    return Crc16Update(ComputeDocumentChecksum(vendor), key);
}
