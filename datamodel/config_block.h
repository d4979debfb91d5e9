// The layout of one block of a configuration image (memories 3 to 6): block size B holds
// B - 2 data bytes, a reserved byte and, last, the block's flag byte (kBlockFlagReadFromReader,
// kBlockFlagChangedOnHost). The data model sets the changed flag after host writes; the
// command layer moves whole blocks between reader and image and sets the read flag.
//
// Thread-safety: pure functions over an image that one thread uses at a time.
#pragma once

#include <cstdint>
#include <span>

#include "datamodel/memory_image.h"

// Whether block `block` of size `blockSize` lies wholly inside `image`.
inline bool ConfigBlockInside(const MemoryImage& image, int blockSize, std::int64_t block) {
    return blockSize > 2 && block >= 0 &&
           (block + 1) * blockSize <= static_cast<std::int64_t>(image.size());
}

// The B - 2 data bytes of a block that ConfigBlockInside admits.
inline std::span<unsigned char> ConfigBlockData(MemoryImage& image, int blockSize,
                                                std::int64_t block) {
    return {image.data() + block * blockSize, static_cast<std::size_t>(blockSize - 2)};
}

// The flag byte of a block that ConfigBlockInside admits.
inline unsigned char& ConfigBlockFlags(MemoryImage& image, int blockSize, std::int64_t block) {
    return image[block * blockSize + blockSize - 1];
}

// Sets the changed flag of every block from the one holding byte `firstByte` to the one
// holding byte `lastByte` (both inside the image).
inline void MarkConfigBlocksChanged(MemoryImage& image, int blockSize, std::int64_t firstByte,
                                    std::int64_t lastByte) {
    for (std::int64_t block = firstByte / blockSize; block <= lastByte / blockSize; ++block) {
        ConfigBlockFlags(image, blockSize, block) |= kBlockFlagChangedOnHost;
    }
}
