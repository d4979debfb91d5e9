/*
 * Derives a reader's list name, family, update permission and cell texts from its ReaderInfo
 * record. The database is searched first, then a fixed set of types. Anything unknown gets a
 * placeholder name and may not be updated.
 */
#include "wizard/pages/reader_listing.h"

#include <algorithm>

namespace {

constexpr char kUnknownName[] = "Unknown Reader";
constexpr char kUnknownFamily[] = "VORN ?";

// Reads exactly three bytes, so the array passed must hold at least three; each prints in decimal,
// so {2,1,0} gives "2.1.0".
std::string VersionText(const std::uint8_t* version) {
    return std::to_string(version[0]) + '.' + std::to_string(version[1]) + '.' +
           std::to_string(version[2]);
}

// Type 20 is a studio reader only when page 0x04 says so.
ReaderListing NameStudioReader(const ReaderInfo& info) {
    if (!info.WasRead(0x04) || info.additionalFirmwareInfo[0] != 2) {
        return {kUnknownName, kUnknownFamily, false};
    }
    // Only bit 0x01 of the second byte is looked at; other bits never change the name.
    const bool withKeyboard = (info.additionalFirmwareInfo[1] & 0x01) != 0;
    return {withKeyboard ? "RV KEB61.20-U" : "RV KE61.20-U", "VORN studio", true};
}

}  // namespace

// Compares part by part, major first: 2.0.9 against 2.1.0 is decided at the minor (0 < 1) and
// gives false, while equal versions give true because the result is "not less than".
bool RfcFirmwareAtLeast(const ReaderInfo& info, int major, int minor, int revision) {
    const int version[3] = {info.rfcFirmwareVersion[0], info.rfcFirmwareVersion[1],
                            info.rfcFirmwareVersion[2]};
    const int least[3] = {major, minor, revision};
    return !std::lexicographical_compare(version, version + 3, least, least + 3);
}

ReaderListing NameDetectedReader(const ReaderInfo& info, const MasterDbMap* readers) {
    const std::uint32_t readerType = info.GetReaderType();
    if (readers != nullptr) {
        // Returns the first entry in the map's order whose type matches, so a later entry with the
        // same type is never used; the database family gets a fixed prefix.
        for (const auto& [key, entry] : *readers) {
            if (entry.typeNumber == readerType) {
                return {entry.name, "VORN " + entry.family, true};
            }
        }
    }
    // Only types missing from the database, or all types when no database was read, reach these
    // built-in names.
    switch (readerType) {
        case 11:
            return {"RV VRX.ZUF", "VORN HF Function Unit", true};
        case 12:
            return {"RV VRX.NYPO", "VORN UHF Function Unit", true};
        case 20:
            return NameStudioReader(info);
        case 32:
            return {"RV VRX.P07.P3-B-DM", "VORN t-line", true};
        default:
            return {kUnknownName, kUnknownFamily, false};
    }
}

std::string DeviceIdCell(const ReaderInfo& info) {
    if (!info.WasRead(0x80)) {
        return "0";
    }
    const std::uint8_t* number = info.deviceInfo;
    // The four bytes are big-endian: bytes 00 00 01 02 give 258.
    const std::uint32_t deviceNumber = (std::uint32_t{number[0]} << 24) |
                                       (std::uint32_t{number[1]} << 16) |
                                       (std::uint32_t{number[2]} << 8) | number[3];
    return std::to_string(deviceNumber);
}

std::string FirmwareVersionCell(const ReaderInfo& info) {
    const std::uint32_t readerType = info.GetReaderType();
    // The two-version form also needs page 0x00; without it these types fall back to the single
    // version, read from the record as it stands.
    if (info.WasRead(0x00) && (readerType == 44 || readerType == 93 || readerType == 94)) {
        return "RFC:" + VersionText(info.rfcFirmwareVersion) +
               "; ACC:" + VersionText(info.accFirmwareVersion);
    }
    return VersionText(info.rfcFirmwareVersion);
}
