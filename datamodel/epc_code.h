// Decoding of an EPC held as a transponder serial number, shared by the entries of the
// buffered-read and the ISO table.
//
// The EPC type selects one of the four layouts of the EPC tag data standard: type 0 the 96-bit
// layout, types 1 to 3 the 64-bit layouts I, II and III. Each layout splits the serial-number
// bytes into header, manager number, object class and serial number.
//
// Results: 0, -143 when the serial number is not flagged as an EPC, -134 for an EPC type above
// 3, -105 when a text or buffer is too short, -121 for a null output.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Room for the longest EPC text, terminator included (type 0).
inline constexpr int kEpcTextCapacity = 28;
// Serial-number bytes that an EPC of each type occupies.
inline constexpr int kEpcType0Bytes = 12;
inline constexpr int kEpc64BitBytes = 8;

struct EpcParts {
    std::uint32_t header = 0;
    std::uint64_t manager = 0;
    std::uint64_t objectClass = 0;
    std::uint64_t serialNumber = 0;
};

// The serial number of an entry as EPC decoding sees it.
struct EpcSource {
    std::span<const std::uint8_t, 96> serialNumber;
    std::uint8_t epcType;
    bool isEpc;
};

// Decodes the four parts; `parts` is left as it was on failure.
int DecodeEpc(const EpcSource& source, EpcParts* parts);

// One part of the decoded EPC, or the decoding error.
template <typename Part>
std::int64_t EpcPartOf(const EpcSource& source, Part EpcParts::*part) {
    EpcParts parts;
    if (const int result = DecodeEpc(source, &parts); result < 0) {
        return result;
    }
    return static_cast<std::int64_t>(parts.*part);
}

// Header, manager, object class and serial number joined by dots, each with the fixed number
// of hex digits of its layout: 27, 22, 22 and 24 characters for types 0 to 3. `textLength`
// must hold the text and its terminating zero.
int FormatEpc(const EpcSource& source, char* text, int textLength);
int FormatEpc(const EpcSource& source, std::string* text);

// The bytes of the EPC: 12 for type 0, 8 for types 1 to 3, whatever the EPC flag says.
int GetEpcBytes(const EpcSource& source, std::uint8_t* buffer, int bufferLength);

// Serial-number bytes that an EPC of `epcType` occupies; 0 for a type above 3.
int EpcByteCount(std::uint8_t epcType);

// The first 8 serial-number bytes read big-endian, whatever the length.
std::uint64_t SerialNumberU64(std::span<const std::uint8_t, 96> serialNumber);

// The EPC operations of a table entry, on the serial number that Entry::Epc() describes.
template <typename Entry>
class EpcDecoding {
public:
    int FormatEpc(char* text, int textLength) const {
        return ::FormatEpc(Source(), text, textLength);
    }
    int FormatEpc(std::string* text) const { return ::FormatEpc(Source(), text); }
    // The part, or the decoding error.
    int GetEpcHeader() const { return static_cast<int>(EpcPartOf(Source(), &EpcParts::header)); }
    std::int64_t GetEpcManager() const { return EpcPartOf(Source(), &EpcParts::manager); }
    std::int64_t GetEpcObjectClass() const { return EpcPartOf(Source(), &EpcParts::objectClass); }
    std::int64_t GetEpcSerialNumber() const { return EpcPartOf(Source(), &EpcParts::serialNumber); }
    int GetEpcBytes(std::uint8_t* buffer, int bufferLength) const {
        return ::GetEpcBytes(Source(), buffer, bufferLength);
    }
    std::uint64_t GetSerialNumberU64() const { return SerialNumberU64(Source().serialNumber); }

private:
    EpcSource Source() const { return static_cast<const Entry*>(this)->Epc(); }
};
