// Which flash procedure the sequencer runs for a controller part on a reader type: the image
// decoding that the procedure expects, the rule that decides whether the reader must come back
// ready after the part, and whether the part is passed over or refused instead.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <cstdint>

#include "fwupdate/procedures/flash_procedure.h"

enum class ImageDecoding {
    kNone,      // the procedure flashes the bytes that the file holds
    kS2,        // S2 records of the part
    kS3,        // S3 records of the part
    kS3ByBank,  // S3 records of the part with the part's bank number
    kIntelHex,  // Intel HEX records of the part
};

// How noResetInBetween is set for the part.
enum class ResetRule {
    kStandard,  // a Repeat run, or more parts follow in a file with several parts
    kClear,     // never
    kAccess,    // a Repeat run, a file with one part, or more parts follow
};

enum class FlashStepKind {
    kFlash,        // run `procedure`
    kNotFitted,    // the reader type has no such controller: the part is passed over
    kSkip,         // a controller that no reader type updates: accepted, never flashed
    kUnsupported,  // a controller type that no procedure knows
};

struct FlashStep {
    FlashStepKind kind = FlashStepKind::kNotFitted;
    FlashProcedureId procedure{};
    ImageDecoding decoding = ImageDecoding::kNone;
    ResetRule resetRule = ResetRule::kStandard;
    // A bootloader part of reader types 55 and 64: flashed only when the reader needs it.
    bool onlyWhenBootloaderNeeded = false;

    bool operator==(const FlashStep&) const = default;
};

// What the choice needs to know besides the two types: of the part, and of the connected
// reader from its information pages.
struct DispatchFacts {
    // The part's image comes in partitions (the access controller of types 44 and 94).
    bool partHasPartitions = false;
    // Bit 7 of the RF controller's hardware type (page 0x00 byte 3): the RF controller of
    // types 91, 101, 130 and 131 takes the file's bytes instead of an S3 image.
    bool rfcHardwareTypeBit7 = false;
    // Page 0x05 (bootloader version) was read: type 92 updates through its flash loader.
    bool bootloaderPageRead = false;
};

FlashStep SelectFlashStep(std::uint32_t controllerType, std::uint32_t readerType,
                          const DispatchFacts& facts);
