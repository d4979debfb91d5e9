// The host-side byte image of one reader memory and the IDs that name the memories.
//
// An image is sized once by the reader object and never grown by value access; every
// primitive of QSDM_Base checks a value against the image's current length. Multi-byte
// numbers are stored most significant byte first.
//
// Thread-safety: a plain value; one thread at a time.
#pragma once

#include <vector>

using MemoryImage = std::vector<unsigned char>;

// The memory ID field of an access constant.
enum MemoryId : int {
    kMemoryConfigPermanent = 3,
    kMemoryConfigWorking = 4,
    kMemoryAccConfigPermanent = 5,
    kMemoryAccConfigWorking = 6,
    kMemoryProtocolData = 10,
    kMemoryMultijobProtocolData = 11,
    kMemoryTransponderSerialNumber = 20,
    kMemoryTransponderIdNumber = 21,
    kMemoryTransponderAccount = 22,
    kMemoryTransponderPublic = 23,
    kMemoryTransponderSecret = 24,
    kMemoryTransponderConfig = 25,
    kMemoryTransponderDate = 26,
    kMemoryProfileMask = 30,
};

// The configuration memories end every block with two bytes that values step over: one
// that value access never touches and the block's flag byte.
inline constexpr bool IsConfigurationMemory(int memoryId) {
    return memoryId >= kMemoryConfigPermanent && memoryId <= kMemoryAccConfigWorking;
}

// Flags in the last byte of a configuration block.
inline constexpr unsigned char kBlockFlagReadFromReader = 0x01;
inline constexpr unsigned char kBlockFlagChangedOnHost = 0x02;
