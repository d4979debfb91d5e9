// Where the bytes of one value lie in a memory image. Internal to the data model.
//
// A value is walked byte by byte. In the configuration memories the forward walk steps from
// the last data byte of a block (offset B - 3) to offset 0 of the next one, and the backward
// walk of the 64-bit forms steps from offset 0 of a block to offset B - 3 of the one before;
// everywhere else the bytes are contiguous. A "skip block size" of 0 stands for contiguous.
//
// The range test of the primitives counts a value's bytes without the skipped ones; these
// helpers also make sure that the walk itself stays inside the image, so that no value can
// reach past its end or below byte 0.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datamodel/access_constant.h"
#include "datamodel/error_codes.h"
#include "datamodel/memory_image.h"

namespace datamodel {

// An access constant resolved against the block size of its memory.
struct ValueLocation {
    AccessConstantFields fields;
    std::int64_t address = 0;  // block x block size + byte offset
    int skipBlockSize = 0;     // the block size in a configuration memory, else 0
};

inline bool IsValidBlockSize(int blockSize) {
    return blockSize == 4 || blockSize == 16 || blockSize == 32 || blockSize == 64;
}

inline int SkipBlockSize(int memoryId, int blockSize) {
    return IsConfigurationMemory(memoryId) ? blockSize : 0;
}

inline ValueLocation Locate(const char* ac, int blockSize) {
    ValueLocation location;
    location.fields = ParseAccessConstant(ac);
    location.address =
        static_cast<std::int64_t>(location.fields.block) * blockSize + location.fields.byteOffset;
    location.skipBlockSize = SkipBlockSize(location.fields.memoryId, blockSize);
    return location;
}

// The tests every primitive by access constant runs first: null pointers, then the block
// size. The caller tests its own output or data pointer before.
inline int CheckConstantAccess(const char* ac, const MemoryImage* image, int blockSize) {
    if (ac == nullptr || image == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (!IsValidBlockSize(blockSize)) {
        return kQsdmErrBlockSize;
    }
    return kQsdmOk;
}

// A bit field of `bitCount` bits from `bitOffset` inside a value of `widthBits` bits.
inline bool BitFieldFits(int bitOffset, int bitCount, std::int64_t widthBits) {
    return bitOffset >= 0 && bitCount >= 0 &&
           static_cast<std::int64_t>(bitOffset) + bitCount <= widthBits;
}

inline std::int64_t NextBackward(std::int64_t position, int skipBlockSize) {
    const bool firstDataByte = skipBlockSize != 0 && position % skipBlockSize == 0;
    return position - (firstDataByte ? 3 : 1);
}

// Calls visit(i, position) for each of the `count` bytes of the forward walk from `address`
// (not negative). The offset inside the block is carried along instead of dividing for it.
template <typename Visit>
void WalkForward(std::int64_t address, std::int64_t count, int skipBlockSize, Visit visit) {
    if (skipBlockSize == 0) {
        for (std::int64_t i = 0; i < count; ++i) {
            visit(i, address + i);
        }
        return;
    }
    const int lastDataOffset = skipBlockSize - 3;
    std::int64_t position = address;
    int offset = static_cast<int>(address % skipBlockSize);
    for (std::int64_t i = 0; i < count; ++i) {
        visit(i, position);
        if (offset == lastDataOffset) {
            position += 3;
            offset = 0;
        } else {
            ++position;
            offset = offset + 1 == skipBlockSize ? 0 : offset + 1;
        }
    }
}

// address >= 0 and address + count <= the image's length: the test every primitive runs.
inline bool SpanInside(std::int64_t address, std::int64_t count, const MemoryImage& image) {
    return address >= 0 && count >= 0 && address + count <= static_cast<std::int64_t>(image.size());
}

// The span test, and the last byte of the forward walk of `count` bytes inside the image.
inline bool ForwardWalkInside(std::int64_t address, std::int64_t count, int skipBlockSize,
                              const MemoryImage& image) {
    if (!SpanInside(address, count, image)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    std::int64_t last = address;
    WalkForward(address, count, skipBlockSize,
                [&](std::int64_t, std::int64_t position) { last = position; });
    return last < static_cast<std::int64_t>(image.size());
}

// The first byte of the backward walk of `count` bytes: address + count - 1, skipped bytes
// not counted.
inline std::int64_t BackwardWalkStart(std::int64_t address, std::int64_t count) {
    return address + count - 1;
}

// The span test, and the lowest byte of the backward walk at or above byte 0.
inline bool BackwardWalkInside(std::int64_t address, std::int64_t count, int skipBlockSize,
                               const MemoryImage& image) {
    if (!SpanInside(address, count, image)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    std::int64_t position = BackwardWalkStart(address, count);
    for (std::int64_t i = 1; i < count; ++i) {
        position = NextBackward(position, skipBlockSize);
    }
    return position >= 0;
}

// 2^bits - 1 for 0 to 64 bits.
constexpr std::uint64_t LowBitMask(int bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

}  // namespace datamodel
