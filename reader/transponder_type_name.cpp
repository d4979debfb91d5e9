// The names of the transponder types that reader-information page 0x08 lists.

#include <algorithm>
#include <iterator>

#include "reader/qsdm_vrx_reader.h"

namespace {

// Pairs a type code with its display name. The codes are not contiguous; 0x02 and 0x0E, for
// example, have no entry.
struct TransponderType {
    std::uint8_t code;
    const char* name;
};

constexpr TransponderType kTransponderTypes[] = {
    {0x00, "NXP I-Code1"},
    {0x01, "Texas Instruments Tag-it HF"},
    {0x03, "ISO 15693"},
    {0x04, "ISO 14443-A"},
    {0x05, "ISO 14443-B"},
    {0x06, "I-CODE EPC"},
    {0x07, "I-CODE UID"},
    {0x08, "Jewel"},
    {0x09, "ISO 18000-3M3"},
    {0x0A, "STMicroelectronics SR176"},
    {0x0B, "STMicroelectronics SRIxx"},
    {0x0C, "Microchip MCRFxxx"},
    {0x0D, "Sony FeliCa"},
    {0x10, "Innovatron (ISO 14443B')"},
    {0x11, "ASK CTx"},
    {0x7F, "Generic Tag"},
    {0x80, "ISO 18000-6-A"},
    {0x81, "ISO 18000-6-B"},
    {0x83, "EM4222"},
    {0x84, "EPC Class 1 Gen 2"},
    {0x88, "EPC Class 0"},
    {0x89, "EPC Class 1 Gen 1"},
    {0xC2, "Barcode"},
};

}  // namespace

// Searches the table linearly by code. An unlisted code such as 0x02 yields an empty string, never
// a null pointer, so the result can always be used as text.
const char* QSDM_VRXReader::TransponderTypeName(std::uint8_t type) {
    const auto found = std::ranges::find(kTransponderTypes, type, &TransponderType::code);
    return found == std::end(kTransponderTypes) ? "" : found->name;
}
