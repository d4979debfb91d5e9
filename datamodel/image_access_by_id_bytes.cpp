// Byte arrays and hex text by access constant.
//
// These forms walk forward and step over the block ends of the configuration memories. The
// hex reads of a bit field instead take contiguous bytes shifted down by the bit offset.

#include <cstring>

#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"
#include "datamodel/image_walk.h"
#include "datamodel/qsdm_base.h"

using datamodel::CheckConstantAccess;
using datamodel::ForwardWalkInside;
using datamodel::Locate;
using datamodel::LowBitMask;
using datamodel::SpanInside;
using datamodel::ValueLocation;
using datamodel::WalkForward;

namespace {

// The array forms' checks in their order; runs `access` on the located value once they pass.
template <typename Access>
int WithArray(const char* ac, const void* buffer, int length, const MemoryImage* image,
              int blockSize, Access access) {
    if (buffer == nullptr || ac == nullptr || image == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length == 0) {
        return kQsdmOk;
    }
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    const ValueLocation at = Locate(ac, blockSize);
    if (length < 0 || length > at.fields.byteCount || at.fields.bitCount != 0) {
        return kQsdmErrParameterOutOfRange;
    }
    if (!ForwardWalkInside(at.address, length, at.skipBlockSize, *image)) {
        return kQsdmErrArrayBoundary;
    }
    return access(at);
}

// The hex reads' bit-field and range checks for `count` bytes.
int CheckHexRead(const ValueLocation& at, int count, int blockSize, const MemoryImage& image) {
    const AccessConstantFields& f = at.fields;
    if (f.bitOffset < 0 || f.bitOffset > 7 || f.bitCount < 0 ||
        static_cast<std::int64_t>(f.bitOffset) + f.bitCount > 8LL * blockSize) {
        return kQsdmErrBitBoundary;
    }
    const bool inside = f.bitCount == 0
                            ? ForwardWalkInside(at.address, count, at.skipBlockSize, image)
                            : SpanInside(at.address, count, image);
    return inside ? kQsdmOk : kQsdmErrArrayBoundary;
}

// Writes `count` bytes of the value as 2 x count upper-case hex characters to `hex`. A bit
// field is read from contiguous bytes, each shifted down by the bit offset and filled from
// the next byte; the first byte then keeps only the low (bit count mod 8) bits.
void ReadHexChars(const ValueLocation& at, int count, const MemoryImage& image, char* hex) {
    const AccessConstantFields& f = at.fields;
    if (f.bitCount == 0) {
        WalkForward(at.address, count, at.skipBlockSize,
                    [&](std::int64_t i, std::int64_t position) {
                        datamodel::WriteHexPair(image[position], hex + 2 * i);
                    });
        return;
    }
    const int shift = f.bitOffset;
    for (int i = 0; i < count; ++i) {
        unsigned value = image[at.address + i] >> shift;
        if (i < count - 1) {
            value |= static_cast<unsigned>(image[at.address + i + 1]) << (8 - shift);
        }
        auto byte = static_cast<unsigned char>(value);
        if (i == 0) {
            byte &= static_cast<unsigned char>(LowBitMask(f.bitCount % 8));
        }
        datamodel::WriteHexPair(byte, hex + 2 * i);
    }
}

// The hex buffer read after the argument checks: `length` characters, no terminator.
int ReadHexBuffer(const ValueLocation& at, int length, int blockSize, const MemoryImage& image,
                  char* hex) {
    if (length < 0) {
        return kQsdmErrParameterOutOfRange;
    }
    if (length % 2 != 0) {
        return kQsdmErrOddLength;
    }
    if (length > 2LL * at.fields.byteCount) {
        return kQsdmErrBufferTooShort;
    }
    if (const int error = CheckHexRead(at, length / 2, blockSize, image); error != kQsdmOk) {
        return error;
    }
    ReadHexChars(at, length / 2, image, hex);
    return kQsdmOk;
}

// The hex string read after the argument checks: the whole byte count.
int ReadHexString(const ValueLocation& at, int blockSize, const MemoryImage& image,
                  std::string* hex) {
    const int count = at.fields.byteCount;
    if (count < 0) {
        return kQsdmErrByteBoundary;
    }
    if (const int error = CheckHexRead(at, count, blockSize, image); error != kQsdmOk) {
        return error;
    }
    hex->resize(2 * static_cast<std::size_t>(count));
    ReadHexChars(at, count, image, hex->data());
    return kQsdmOk;
}

// The hex writes' checks after the length tests: whole bytes only, inside the image.
int CheckHexWrite(const ValueLocation& at, int count, const MemoryImage& image) {
    if (at.fields.bitCount != 0) {
        return kQsdmErrBitBoundary;
    }
    if (!ForwardWalkInside(at.address, count, at.skipBlockSize, image)) {
        return kQsdmErrArrayBoundary;
    }
    return kQsdmOk;
}

void WriteHexChars(const ValueLocation& at, const char* hex, int count, MemoryImage& image) {
    WalkForward(at.address, count, at.skipBlockSize, [&](std::int64_t i, std::int64_t position) {
        image[position] = QsdmHexPairToByte(hex[2 * i], hex[2 * i + 1]);
    });
}

}  // namespace

int QSDM_Base::GetImageDataById(const char* ac, unsigned char* out, int length,
                                const MemoryImage* image, int blockSize) {
    return WithArray(ac, out, length, image, blockSize, [&](const ValueLocation& at) {
        WalkForward(at.address, length, at.skipBlockSize,
                    [&](std::int64_t i, std::int64_t position) { out[i] = (*image)[position]; });
        return kQsdmOk;
    });
}

int QSDM_Base::SetImageDataById(const char* ac, const unsigned char* data, int length,
                                MemoryImage* image, int blockSize) {
    return WithArray(ac, data, length, image, blockSize, [&](const ValueLocation& at) {
        bool changed = false;
        WalkForward(at.address, length, at.skipBlockSize,
                    [&](std::int64_t i, std::int64_t position) {
                        changed = changed || (*image)[position] != data[i];
                        (*image)[position] = data[i];
                    });
        return changed ? 1 : 0;
    });
}

int QSDM_Base::GetImageDataById(const char* ac, std::string* out, const MemoryImage* image,
                                int blockSize) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    return ReadHexString(Locate(ac, blockSize), blockSize, *image, out);
}

int QSDM_Base::GetImageDataById(const char* ac, char* out, int length, const MemoryImage* image,
                                int blockSize) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    return ReadHexBuffer(Locate(ac, blockSize), length, blockSize, *image, out);
}

int QSDM_Base::SetImageDataById(const char* ac, const char* hex, int length, MemoryImage* image,
                                int blockSize) {
    if (hex == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    const ValueLocation at = Locate(ac, blockSize);
    if (length < 0) {
        return kQsdmErrParameterOutOfRange;
    }
    if (length > 2LL * at.fields.byteCount) {
        return kQsdmErrStringLength;
    }
    if (length % 2 != 0) {
        return kQsdmErrOddLength;
    }
    if (const int error = CheckHexWrite(at, length / 2, *image); error != kQsdmOk) {
        return error;
    }
    // The old content is compared over exactly `length` characters; a refused read leaves
    // it all zero, which no hex text matches.
    std::string old(static_cast<std::size_t>(length), '\0');
    ReadHexBuffer(at, length, blockSize, *image, old.data());
    const bool changed = std::memcmp(old.data(), hex, static_cast<std::size_t>(length)) != 0;
    WriteHexChars(at, hex, length / 2, *image);
    return changed ? 1 : 0;
}

int QSDM_Base::SetImageDataById(const char* ac, const std::string& hex, MemoryImage* image,
                                int blockSize) {
    if (const int error = CheckConstantAccess(ac, image, blockSize); error != kQsdmOk) {
        return error;
    }
    const ValueLocation at = Locate(ac, blockSize);
    const auto length = static_cast<std::int64_t>(hex.size());
    if (length == 0 || length > 2LL * at.fields.byteCount) {
        return kQsdmErrStringLength;
    }
    if (length % 2 != 0) {
        return kQsdmErrOddLength;
    }
    const int count = static_cast<int>(length / 2);
    if (const int error = CheckHexWrite(at, count, *image); error != kQsdmOk) {
        return error;
    }
    // Compared with the stored value as upper-case text of the whole byte count, so a shorter
    // text or lower-case digits count as a change.
    std::string old;
    ReadHexString(at, blockSize, *image, &old);
    const bool changed = old != hex;
    WriteHexChars(at, hex.data(), count, *image);
    return changed ? 1 : 0;
}
