#include "reader/iso_codec_support.h"

#include <algorithm>
#include <array>

#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"

namespace iso_codec {

namespace {

constexpr std::uint8_t kIso14443A = 0x04;
constexpr std::uint8_t kIso14443B = 0x05;

}  // namespace

void RequestWriter::Byte(std::uint8_t value) {
    Bytes(&value, 1);
}

void RequestWriter::Bytes(const std::uint8_t* data, int count) {
    if (count <= 0) {
        return;
    }
    if (position_ + count > static_cast<int>(request_.size())) {
        overflowed_ = true;
        return;
    }
    std::copy_n(data, count, request_.begin() + position_);
    position_ += count;
}

std::string HexText(const std::uint8_t* data, int count) {
    std::string text;
    QsdmBytesToHexString(data, count, &text);
    return text;
}

int SelectedEntry(QSDM_VRXReader& reader) {
    return reader.LocateTableEntry(0, kTableIso, TableDataId::IsSelected, true);
}

int ResolveEntry(QSDM_VRXReader& reader, TransponderTables& tables, std::uint8_t addressMode,
                 const std::string& searchText, const EntryRule& rule) {
    auto& entries = tables.isoEntries();
    if (addressMode > kSelected) {
        return kQsdmErrUnknownAddressMode;
    }
    if (entries.empty()) {
        return kQsdmErrTableSizeZero;
    }
    if (addressMode == kNonAddressed) {
        return 0;
    }
    if (addressMode == kSelected) {
        const int found = SelectedEntry(reader);
        if (found < 0 && rule.singleCardFallback && tables.isoFill() == 1 &&
            (entries[0]->transponderType == kIso14443A ||
             entries[0]->transponderType == kIso14443B)) {
            return 0;
        }
        return found;
    }
    const int found = reader.LocateTableEntry(0, kTableIso, TableDataId::SerialNumber, searchText);
    if (found >= 0 || rule.newSerialNumber == nullptr) {
        return found;
    }
    const std::uint32_t fill = tables.isoFill();
    if (fill >= entries.size()) {
        return kQsdmErrArrayBoundary;
    }
    QSDM_IsoTableItem& entry = *entries[fill];
    const int length =
        std::clamp(rule.newSerialNumberLength, 0, static_cast<int>(entry.serialNumber.size()));
    std::copy_n(rule.newSerialNumber, length, entry.serialNumber.begin());
    entry.serialNumberLength = static_cast<std::uint8_t>(length);
    tables.SetIsoFill(fill + 1);
    return static_cast<int>(fill);
}

int AnsweredEntry(QSDM_VRXReader& reader, TransponderTables& tables, Fields& fields,
                  const char* uidField, std::uint8_t addressMode) {
    constexpr int kUidBytes = 8;
    std::array<std::uint8_t, kUidBytes> uid{};
    fields.Bytes(uidField, uid.data(), kUidBytes);
    if (fields.failed()) {
        return fields.error();
    }
    return ResolveEntry(reader, tables, addressMode, HexText(uid.data(), kUidBytes),
                        {uid.data(), kUidBytes});
}

void ClearSelection(TransponderTables& tables) {
    auto& entries = tables.isoEntries();
    const std::size_t fill = std::min<std::size_t>(tables.isoFill(), entries.size());
    for (std::size_t i = 0; i < fill; ++i) {
        entries[i]->flags.isSelected = 0;
    }
}

}  // namespace iso_codec
