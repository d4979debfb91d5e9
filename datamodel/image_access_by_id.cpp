// Numbers and bits by access constant: the 8-bit, bool, 32-bit and 64-bit forms.
//
// All four are one scheme: the value's bytes are taken least significant first, walking
// down from address + byte count - 1. The 8-bit and 32-bit forms walk contiguously; the
// 64-bit forms step over the block ends of the configuration memories.

#include <algorithm>

#include "datamodel/error_codes.h"
#include "datamodel/image_walk.h"
#include "datamodel/qsdm_base.h"

using datamodel::BackwardWalkInside;
using datamodel::BitFieldFits;
using datamodel::CheckConstantAccess;
using datamodel::Locate;
using datamodel::LowBitMask;
using datamodel::SpanInside;
using datamodel::ValueLocation;

namespace {

// Byte i of the walk is bits 8i to 8i + 7 of the number.
std::uint64_t ReadWalk(const MemoryImage& image, std::int64_t address, int byteCount,
                       int skipBlockSize) {
    std::uint64_t value = 0;
    std::int64_t position = datamodel::BackwardWalkStart(address, byteCount);
    for (int i = 0; i < byteCount; ++i) {
        value |= std::uint64_t{image[position]} << (8 * i);
        position = datamodel::NextBackward(position, skipBlockSize);
    }
    return value;
}

// Replaces the bits of `mask` in the walked bytes with those of `bits`.
void WriteWalk(MemoryImage& image, std::int64_t address, int byteCount, int skipBlockSize,
               std::uint64_t bits, std::uint64_t mask) {
    std::int64_t position = datamodel::BackwardWalkStart(address, byteCount);
    for (int i = 0; i < byteCount; ++i) {
        const auto maskByte = static_cast<unsigned char>(mask >> (8 * i));
        const auto bitsByte = static_cast<unsigned char>(bits >> (8 * i));
        image[position] =
            static_cast<unsigned char>((image[position] & ~maskByte) | (bitsByte & maskByte));
        position = datamodel::NextBackward(position, skipBlockSize);
    }
}

// The field of bitCount bits at bitOffset; the whole value when bitCount is 0. A field that
// reaches bit 63 is shifted arithmetically, so bit 63 fills the vacated high bits.
std::uint64_t ExtractField(std::uint64_t value, int bitOffset, int bitCount) {
    if (bitCount == 0) {
        return value;
    }
    if (bitOffset + bitCount < 64) {
        return (value >> bitOffset) & LowBitMask(bitCount);
    }
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value) >> bitOffset);
}

// A number form of the primitives.
struct NumberForm {
    int widthBits;     // width of the value the caller passes
    int maxByteCount;  // bytes of the image the value may span
    bool skipsBlocks;  // steps over the block ends of the configuration memories
};

constexpr NumberForm kForm8{8, 1, false};
constexpr NumberForm kForm32{32, 4, false};
constexpr NumberForm kForm64{64, 8, true};

int SkipOf(const NumberForm& form, const ValueLocation& at) {
    return form.skipsBlocks ? at.skipBlockSize : 0;
}

bool ValueInside(const NumberForm& form, const ValueLocation& at, int byteCount,
                 const MemoryImage& image) {
    return BackwardWalkInside(at.address, byteCount, SkipOf(form, at), image);
}

// The getter's own checks and the read. The 8-bit form insists on a byte count of 1.
int ReadNumber(const NumberForm& form, const ValueLocation& at, const MemoryImage& image,
               std::uint64_t* out) {
    const AccessConstantFields& f = at.fields;
    const bool byteCountOk = form.maxByteCount == 1
                                 ? f.byteCount == 1
                                 : f.byteCount >= 0 && f.byteCount <= form.maxByteCount;
    if (!byteCountOk) {
        return kQsdmErrByteBoundary;
    }
    if (!BitFieldFits(f.bitOffset, f.bitCount, form.widthBits)) {
        return kQsdmErrBitBoundary;
    }
    if (!ValueInside(form, at, f.byteCount, image)) {
        return kQsdmErrArrayBoundary;
    }
    const std::uint64_t raw = ReadWalk(image, at.address, f.byteCount, SkipOf(form, at));
    *out = ExtractField(raw, f.bitOffset, f.bitCount);
    return kQsdmOk;
}

// The setter's own checks, the changed answer against the getter's old value, and the
// write. The 8-bit form does not test the byte count and always writes its one byte.
int WriteNumber(const NumberForm& form, const ValueLocation& at, MemoryImage& image,
                std::uint64_t value) {
    const AccessConstantFields& f = at.fields;
    const bool eightBit = form.maxByteCount == 1;
    if (!eightBit && (f.byteCount < 0 || f.byteCount > form.maxByteCount)) {
        return kQsdmErrByteBoundary;
    }
    if (!BitFieldFits(f.bitOffset, f.bitCount, form.widthBits) ||
        (!eightBit && f.bitCount > 8 * f.byteCount)) {
        return kQsdmErrBitBoundary;
    }
    const int rangeBytes = eightBit ? std::max(f.byteCount, 1) : f.byteCount;
    if (!ValueInside(form, at, rangeBytes, image)) {
        return kQsdmErrArrayBoundary;
    }
    // A number of no bytes writes nothing, so nothing changed, whatever the value.
    const int writtenBytes = eightBit ? 1 : f.byteCount;
    if (writtenBytes == 0) {
        return 0;
    }

    std::uint64_t old = 0;
    if (ReadNumber(form, at, image, &old) != kQsdmOk) {
        old = 0;
    }
    const std::uint64_t width = LowBitMask(form.widthBits);
    bool changed;
    if (f.bitCount == 0) {
        changed = old != value;
        WriteWalk(image, at.address, writtenBytes, SkipOf(form, at), value, ~std::uint64_t{0});
    } else {
        const std::uint64_t mask = LowBitMask(f.bitCount) << f.bitOffset;
        const std::uint64_t bits = (value << f.bitOffset) & mask;
        changed = ((old << f.bitOffset) & width) != bits;
        WriteWalk(image, at.address, writtenBytes, SkipOf(form, at), bits, mask);
    }
    return changed ? 1 : 0;
}

template <typename Number>
int GetNumberById(const NumberForm& form, const char* ac, Number* out, const MemoryImage* image,
                  int blockSize) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    std::uint64_t value = 0;
    const int result = ReadNumber(form, Locate(ac, blockSize), *image, &value);
    if (result == kQsdmOk) {
        *out = static_cast<Number>(value);
    }
    return result;
}

int SetNumberById(const NumberForm& form, const char* ac, std::uint64_t value, MemoryImage* image,
                  int blockSize) {
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    return WriteNumber(form, Locate(ac, blockSize), *image, value);
}

// The bool forms: one bit of a one-byte constant. A bit offset of 8 or more lies outside the
// byte, so it reads as false and a write leaves the byte as it is and answers unchanged.
int CheckBool(const ValueLocation& at, const MemoryImage& image) {
    const AccessConstantFields& f = at.fields;
    if (f.byteCount != 1) {
        return kQsdmErrByteBoundary;
    }
    if (f.bitCount != 1 || f.bitOffset < 0) {
        return kQsdmErrBitBoundary;
    }
    if (!SpanInside(at.address, 1, image)) {
        return kQsdmErrArrayBoundary;
    }
    return kQsdmOk;
}

unsigned BitMaskOf(const ValueLocation& at) {
    return at.fields.bitOffset < 8 ? 1u << at.fields.bitOffset : 0u;
}

}  // namespace

int QSDM_Base::GetImageDataById(const char* ac, unsigned char* out, const MemoryImage* image,
                                int blockSize) {
    return GetNumberById(kForm8, ac, out, image, blockSize);
}

int QSDM_Base::GetImageDataById(const char* ac, unsigned int* out, const MemoryImage* image,
                                int blockSize) {
    return GetNumberById(kForm32, ac, out, image, blockSize);
}

int QSDM_Base::GetImageDataById(const char* ac, std::uint64_t* out, const MemoryImage* image,
                                int blockSize) {
    return GetNumberById(kForm64, ac, out, image, blockSize);
}

int QSDM_Base::SetImageDataById(const char* ac, unsigned char value, MemoryImage* image,
                                int blockSize) {
    return SetNumberById(kForm8, ac, value, image, blockSize);
}

int QSDM_Base::SetImageDataById(const char* ac, unsigned int value, MemoryImage* image,
                                int blockSize) {
    return SetNumberById(kForm32, ac, value, image, blockSize);
}

int QSDM_Base::SetImageDataById(const char* ac, std::uint64_t value, MemoryImage* image,
                                int blockSize) {
    return SetNumberById(kForm64, ac, value, image, blockSize);
}

int QSDM_Base::GetImageDataById(const char* ac, bool* out, const MemoryImage* image,
                                int blockSize) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    const ValueLocation at = Locate(ac, blockSize);
    if (const int error = CheckBool(at, *image); error != kQsdmOk) {
        return error;
    }
    *out = ((*image)[at.address] & BitMaskOf(at)) != 0;
    return kQsdmOk;
}

int QSDM_Base::SetImageDataById(const char* ac, bool value, MemoryImage* image, int blockSize) {
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    const ValueLocation at = Locate(ac, blockSize);
    if (const int error = CheckBool(at, *image); error != kQsdmOk) {
        return error;
    }
    const unsigned mask = BitMaskOf(at);
    if (mask == 0) {
        return 0;  // a bit beyond the byte: nothing is written, so nothing changed
    }
    unsigned char& byte = (*image)[at.address];
    const bool old = (byte & mask) != 0;
    byte = static_cast<unsigned char>(value ? byte | mask : byte & ~mask);
    return old != value ? 1 : 0;
}
