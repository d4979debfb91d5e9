// What the codecs of the transponder host commands share: request and answer fields of the
// temporary protocol data with the first error kept, a request being written with its room
// checked, and the resolution of the ISO table entry that a command addresses.
//
// Internal to the reader object. Thread-safety: lives on the thread of one command.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "datamodel/transponder_tables.h"
#include "reader/command_context.h"
#include "reader/qsdm_vrx_reader.h"

namespace iso_codec {

// The room of a request buffer that the builders write (the reader's command data).
inline constexpr int kRequestCapacity = 65528;

// Address modes of the mode byte (bits 0 to 2).
inline constexpr std::uint8_t kNonAddressed = 0;
inline constexpr std::uint8_t kAddressed = 1;
inline constexpr std::uint8_t kSelected = 2;

// Fields of memory 10, the first error kept: a command context that calls no library.
class Fields : public ReaderCommandContext {
public:
    explicit Fields(QSDM_VRXReader& reader) : ReaderCommandContext(reader, kNoStatuses) {}

private:
    static constexpr StatusSet kNoStatuses{};
};

// A request written from its start, or from `position` (0 to kRequestCapacity) when a part
// of it is already there; a byte beyond its room is an error (-105).
class RequestWriter {
public:
    explicit RequestWriter(std::uint8_t* request, int position = 0)
        : request_(request, kRequestCapacity), position_(position) {}
    void Byte(std::uint8_t value);
    void Bytes(const std::uint8_t* data, int count);
    std::span<std::uint8_t> whole() { return request_; }
    int* position() { return &position_; }
    int length() const { return position_; }
    bool overflowed() const { return overflowed_; }

private:
    std::span<std::uint8_t> request_;
    int position_ = 0;
    bool overflowed_ = false;
};

// The builder and parser of one IC manufacturer code of a manufacturer-specific command.
struct ManufacturerCodec {
    std::uint8_t code;
    int (QSDM_VRXReader::*build)(std::uint8_t command, std::uint8_t* request);
    int (QSDM_VRXReader::*store)(std::uint8_t command, const std::uint8_t* response, int length);
};

// Runs the builder of the manufacturer whose code the field `manufacturerField` holds: -121
// for a null request, the field's error, or -118 (recorded) for a code that `codecs` lacks.
int BuildForManufacturer(QSDM_VRXReader& reader, std::span<const ManufacturerCodec> codecs,
                         const char* manufacturerField, std::uint8_t command,
                         std::uint8_t* request);
// The same with the parser: -121 for a null response, -118 (not recorded) for a code that
// `codecs` lacks.
int StoreForManufacturer(QSDM_VRXReader& reader, std::span<const ManufacturerCodec> codecs,
                         const char* manufacturerField, std::uint8_t command,
                         const std::uint8_t* response, int length);

// Upper-case hexadecimal text of `count` bytes.
std::string HexText(const std::uint8_t* data, int count);

// How an operation finds its entry when the address mode names none that exists.
struct EntryRule {
    // Mode 1: a search that finds nothing takes the entry at the fill, with these serial
    // number bytes (null: the search's error stands).
    const std::uint8_t* newSerialNumber = nullptr;
    int newSerialNumberLength = 8;
    // Mode 2: with none selected, the only entry when it is an ISO 14443-A or -B card.
    bool singleCardFallback = false;
};

// The index of the entry that `addressMode` addresses: mode 0 entry 0, mode 1 the entry whose
// serial number is `searchText`, mode 2 the selected one; -136 for another mode, -126 for an
// empty table, else the search's error (or -104 when a new entry finds the table full).
int ResolveEntry(QSDM_VRXReader& reader, TransponderTables& tables, std::uint8_t addressMode,
                 const std::string& searchText, const EntryRule& rule);

// The entry that an answer goes to in `addressMode`, addressed by the 8-byte UID in the field
// `uidField`: as ResolveEntry, an unknown UID taking a new entry with it. A field's error first.
int AnsweredEntry(QSDM_VRXReader& reader, TransponderTables& tables, Fields& fields,
                  const char* uidField, std::uint8_t addressMode);

// Appends the UID part of an addressed command: `uidLength` bytes of `uidField` name the ISO
// entry. An EPC transponder that answered its inventory with EPC and TID is addressed by its
// TID (-158 when the EPC fills the whole UID); the length byte precedes the UID when `mode`
// bit 4 is set or the bytes sent are not 8. Returns the entry's index or an error (-106 for a
// length above 96).
int AppendAddressedUid(QSDM_VRXReader& reader, Fields& fields, RequestWriter& request,
                       std::uint8_t mode, int uidLength, const char* uidField);

// The byte count of a field, the fifth group of its access constant.
int FieldLength(const char* ac);

// Appends the bytes of field `ac` (at most 32) to the request.
void AppendField(Fields& fields, RequestWriter& request, const char* ac);

// Fills `fields` in order from the answer's start, each as long as its field. An answer too
// short for them all is `shortError` and stores nothing; else 0 or a field's error.
int StoreFieldsInOrder(QSDM_VRXReader& reader, std::span<const char* const> fields,
                       std::span<const std::uint8_t> answer, int shortError);

// The request's length, or the first field error, or -105 when the request overflowed.
int Finish(const Fields& fields, const RequestWriter& request);

// Clears the selected flag of every valid ISO entry.
void ClearSelection(TransponderTables& tables);

// The index of the selected ISO entry, or the search's error.
int SelectedEntry(QSDM_VRXReader& reader);

}  // namespace iso_codec
