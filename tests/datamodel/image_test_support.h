// Images for the primitive tests: every byte holds a known pattern, so that a test sees
// each byte a primitive touched and each one it must have left alone.
#pragma once

#include <cstddef>

#include "datamodel/memory_image.h"

inline MemoryImage PatternImage(std::size_t size) {
    MemoryImage image(size);
    for (std::size_t i = 0; i < size; ++i) {
        image[i] = static_cast<unsigned char>(0xA0 ^ i);
    }
    return image;
}
