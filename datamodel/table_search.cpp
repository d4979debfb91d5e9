// The search operation of the transponder tables: the first valid entry whose field equals a
// value.

#include <algorithm>

#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"
#include "datamodel/table_field_access.h"
#include "datamodel/transponder_tables.h"

using namespace table_fields;

namespace {

// These are the codes a match callback returns to Search: a negative value is an error that stops
// the search, kMatch stops it at that index, and anything else moves on. A lambda that returns a
// bool comparison gives 1 or 0 once Search stores it in an int, so true counts as kMatch.
constexpr int kMatch = 1;
constexpr int kNoMatch = 0;

// The serial number as upper-case hex text.
template <typename Entry>
std::string SerialNumberText(const Entry& entry) {
    // Only the first SerialNumberBytes() bytes are converted, so the text has two digits per
    // counted byte. LocateTableEntry compares it with plain string equality, so the caller's text
    // must match it exactly in both length and case.
    std::string text;
    QsdmBytesToHexString(entry.serialNumber.data(), entry.SerialNumberBytes(), &text);
    return text;
}

// A decodable EPC part of an ISO entry; false for another identifier.
bool IsEpcPart(TableDataId id) {
    // Only these three ids are safe to pass to EpcPart, and the ISO part searches check this
    // first.
    return id == TableDataId::EpcManager || id == TableDataId::EpcObjectClass ||
           id == TableDataId::EpcSerialNumber;
}

// Any id other than manager or object class falls through to the serial-number part. A negative
// result is treated by both callers as "no part" and never matches.
std::int64_t EpcPart(const QSDM_IsoTableItem& entry, TableDataId id) {
    if (id == TableDataId::EpcManager) {
        return entry.GetEpcManager();
    }
    return id == TableDataId::EpcObjectClass ? entry.GetEpcObjectClass()
                                             : entry.GetEpcSerialNumber();
}

// The byte that the 8- and 32-bit searches compare; false for a field they do not search.
bool SearchedByte(const QSDM_BufferedReadTableItem& entry, TableDataId id, std::uint8_t* value) {
    // Only antenna and transponder type are compared for buffered-read entries. On false, *value
    // is left as it was.
    if (id == TableDataId::AntennaNumber) {
        *value = entry.antenna;
        return true;
    }
    if (id == TableDataId::TransponderType) {
        *value = entry.transponderType;
        return true;
    }
    return false;
}

bool SearchedByte(const QSDM_IsoTableItem& entry, TableDataId id, std::uint8_t* value) {
    switch (id) {
        case TableDataId::TransponderType:
            *value = entry.transponderType;
            return true;
        case TableDataId::EpcType:
            *value = entry.epcType;
            return true;
        case TableDataId::Afi:
            *value = entry.afi;
            return true;
        case TableDataId::IcReference:
            *value = entry.icReference;
            return true;
        case TableDataId::Dsfid:
        // Dsfid and both identifier-type ids read the same informationByte, so a search on any of
        // them compares the same byte.
        case TableDataId::IdentifierType:
        case TableDataId::IdentifierTypeAlt2:
            *value = entry.informationByte;
            return true;
        default:
            return false;
    }
}

// A temporary entry with index 0 and a null owner is built only to ask SearchedByte whether it
// accepts the id, and the byte is thrown away. Any table other than buffered-read is probed as
// ISO; an unknown table is still rejected later by SearchableRange.
bool IsSearchedByte(std::uint32_t table, TableDataId id) {
    std::uint8_t value = 0;
    return table == kTableBufferedRead
               ? SearchedByte(QSDM_BufferedReadTableItem(0, nullptr), id, &value)
               : SearchedByte(QSDM_IsoTableItem(0, nullptr), id, &value);
}

}  // namespace

// The order of checks decides which error wins when several apply. For example, an empty table
// with a negative start reports table-size-zero, not out-of-range.
int TransponderTables::SearchableRange(int startIndex, std::uint32_t table) const {
    if (table == kTableChannelAnalysis) {
        return kQsdmErrNotSupported;
    }
    if (table != kTableBufferedRead && table != kTableIso) {
        return kQsdmErrUnknownTable;
    }
    if (EntryCount(table) == 0) {
        return kQsdmErrTableSizeZero;
    }
    if (Fill(table) == 0) {
        return kQsdmErrNoTableData;
    }
    if (startIndex < 0) {
        return kQsdmErrParameterOutOfRange;
    }
    // A start equal to EntryCount passes this check. Search's loop then runs zero times and
    // reports no table data.
    if (static_cast<std::size_t>(startIndex) > EntryCount(table)) {
        return kQsdmErrArrayBoundary;
    }
    return kQsdmOk;
}

// Returns the index of the first entry from startIndex whose callback gives kMatch, or a negative
// code passed through record_. The id is used only to choose the error when no callback was built.
int TransponderTables::Search(int startIndex, std::uint32_t table, TableDataId id,
                              const EntryMatch& matches) {
    if (const int result = SearchableRange(startIndex, table); result < 0) {
        return record_(result);
    }
    // An empty callback means the calling overload does not handle this table and id. A field the
    // table has gets not-supported; any other id gets out-of-range.
    if (!matches) {
        const bool known = table == kTableBufferedRead ? IsBufferedReadField(id) : IsIsoField(id);
        return record_(known ? kQsdmErrNotSupported : kQsdmErrParameterOutOfRange);
    }
    // Only filled entries that exist are visited. With fill 5 and 3 entries, end is 3.
    const std::size_t end = std::min<std::size_t>(Fill(table), EntryCount(table));
    for (auto index = static_cast<std::size_t>(startIndex); index < end; ++index) {
        const int result = matches(index);
        // The first error stops the search at once, even if a later entry would have matched.
        if (result < 0) {
            return record_(result);
        }
        if (result == kMatch) {
            return static_cast<int>(index);
        }
    }
    // Running off the end without a match gives the same code as an empty table.
    return record_(kQsdmErrNoTableData);
}

int TransponderTables::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                        std::string text) {
    // The lambdas capture text and id by reference. This is sound because Search calls them only
    // before this function returns.
    EntryMatch matches;
    if (table == kTableBufferedRead && id == TableDataId::SerialNumber) {
        matches = [&](std::size_t i) { return SerialNumberText(*bufferedRead_[i]) == text; };
    } else if (table == kTableBufferedRead && id == TableDataId::Epc) {
        // Only identifiers of type 1 are EPCs; one that cannot be decoded ends the search.
        matches = [&](std::size_t i) {
            const auto& entry = *bufferedRead_[i];
            if (entry.identifierType != 1) {
                return kNoMatch;
            }
            std::string epc;
            const int result = entry.FormatEpc(&epc);
            return result < 0 ? result : (epc == text ? kMatch : kNoMatch);
        };
    } else if (table == kTableIso && id == TableDataId::SerialNumber) {
        matches = [&](std::size_t i) { return SerialNumberText(*iso_[i]) == text; };
    } else if (table == kTableIso && id == TableDataId::Epc) {
        // Entries without a decodable EPC never match.
        matches = [&](std::size_t i) {
            std::string epc;
            // Unlike the buffered-read case, a FormatEpc failure here only means no match and the
            // search goes on.
            return iso_[i]->FormatEpc(&epc) == kQsdmOk && epc == text ? kMatch : kNoMatch;
        };
    } else if (table == kTableIso && IsEpcPart(id)) {
        matches = [&](std::size_t i) {
            const std::int64_t value = EpcPart(*iso_[i], id);
            std::string digits;
            // The part must be non-negative, and its hex conversion must equal the text exactly.
            return value >= 0 &&
                           QsdmU64ToHexString(static_cast<std::uint64_t>(value), &digits) ==
                               kQsdmOk &&
                           digits == text
                       ? kMatch
                       : kNoMatch;
        };
    }
    return Search(startIndex, table, id, matches);
}

int TransponderTables::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                        std::uint64_t value) {
    EntryMatch matches;
    if (table == kTableBufferedRead && id == TableDataId::SerialNumber) {
        // The bool comparison becomes kMatch or kNoMatch when Search stores it.
        matches = [&](std::size_t i) { return bufferedRead_[i]->GetSerialNumberU64() == value; };
    } else if (table == kTableIso && id == TableDataId::SerialNumber) {
        matches = [&](std::size_t i) { return iso_[i]->GetSerialNumberU64() == value; };
    } else if (table == kTableIso && IsEpcPart(id)) {
        matches = [&](std::size_t i) {
            const std::int64_t part = EpcPart(*iso_[i], id);
            // A negative part never matches. Otherwise it is compared as unsigned, so part 42
            // matches value 42.
            return part >= 0 && static_cast<std::uint64_t>(part) == value ? kMatch : kNoMatch;
        };
    }
    return Search(startIndex, table, id, matches);
}

int TransponderTables::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                        unsigned int value) {
    EntryMatch matches;
    // The callback is built only when IsSearchedByte accepts the id. That is why the SearchedByte
    // results inside it can be ignored.
    if (IsSearchedByte(table, id)) {
        matches = [&](std::size_t i) {
            std::uint8_t byte = 0;
            if (table == kTableBufferedRead) {
                SearchedByte(*bufferedRead_[i], id, &byte);
            } else {
                SearchedByte(*iso_[i], id, &byte);
            }
            // The byte widened: a value above 255 never matches.
            return std::uint32_t{byte} == value ? kMatch : kNoMatch;
        };
    }
    return Search(startIndex, table, id, matches);
}

int TransponderTables::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                        unsigned char value) {
    // The byte is widened and searched over the same fields as the unsigned int form.
    return LocateTableEntry(startIndex, table, id, static_cast<unsigned int>(value));
}

int TransponderTables::LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                        bool value) {
    EntryMatch matches;
    // Only the ISO table gets a callback. For buffered-read, Search reports by field membership.
    const bool searched =
        id == TableDataId::BlocksRead || id == TableDataId::IsSelected || id == TableDataId::IsEpc;
    if (table == kTableIso && searched) {
        matches = [&](std::size_t i) {
            // Any non-zero flag byte counts as true.
            return (*IsoFlag(*iso_[i], id) != 0) == value ? kMatch : kNoMatch;
        };
    }
    return Search(startIndex, table, id, matches);
}
