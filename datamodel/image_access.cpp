// Values by absolute address: contiguous bytes, numbers most significant byte first.

#include <cstring>

#include "datamodel/error_codes.h"
#include "datamodel/image_walk.h"
#include "datamodel/qsdm_base.h"

using datamodel::SpanInside;

namespace {

// `out` is zeroed before the bounds check, so a read outside the image leaves 0 there. The bytes
// 12 34 56 78 at `address` read as 0x12345678.
template <typename Number>
int ReadNumber(int address, Number* out, const MemoryImage* image) {
    if (out == nullptr || image == nullptr) {
        return kQsdmErrNullPointer;
    }
    *out = 0;
    if (!SpanInside(address, sizeof(Number), *image)) {
        return kQsdmErrArrayBoundary;
    }
    Number value = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i) {
        value = static_cast<Number>(value << 8) | (*image)[address + i];
    }
    *out = value;
    return kQsdmOk;
}

// Returns 1 when the write changed the image, 0 when the bytes were already equal, or a negative
// error code.
template <typename Number>
int WriteNumber(int address, Number value, MemoryImage* image) {
    if (image == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (!SpanInside(address, sizeof(Number), *image)) {
        return kQsdmErrArrayBoundary;
    }
    // This read cannot fail, because the span was checked just above; its only use is the change
    // report.
    Number old = 0;
    ReadNumber(address, &old, image);
    for (std::size_t i = 0; i < sizeof(Number); ++i) {
        const int shift = static_cast<int>(8 * (sizeof(Number) - 1 - i));
        (*image)[address + i] = static_cast<unsigned char>(value >> shift);
    }
    return old != value ? 1 : 0;
}

// The array forms' checks: pointers, a length of at least one byte, inside the image.
int CheckArray(int address, const void* buffer, int length, const MemoryImage* image) {
    if (buffer == nullptr || image == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length < 1) {
        return kQsdmErrParameterOutOfRange;
    }
    if (!SpanInside(address, length, *image)) {
        return kQsdmErrArrayBoundary;
    }
    return kQsdmOk;
}

}  // namespace

// Goes through the array form with length 1, so it shares its checks and its error codes.
int QSDM_Base::GetImageData(int address, unsigned char* out, const MemoryImage* image) {
    return GetImageData(address, out, 1, image);
}

int QSDM_Base::GetImageData(int address, unsigned char* out, int length, const MemoryImage* image) {
    if (const int error = CheckArray(address, out, length, image); error != kQsdmOk) {
        return error;
    }
    std::memcpy(out, image->data() + address, static_cast<std::size_t>(length));
    return kQsdmOk;
}

int QSDM_Base::GetImageData(int address, unsigned int* out, const MemoryImage* image) {
    return ReadNumber(address, out, image);
}

int QSDM_Base::GetImageData(int address, std::uint64_t* out, const MemoryImage* image) {
    return ReadNumber(address, out, image);
}

// Goes through the array form, so it also reports 1 for a change and 0 when nothing changed.
int QSDM_Base::SetImageData(int address, unsigned char value, MemoryImage* image) {
    return SetImageData(address, &value, 1, image);
}

int QSDM_Base::SetImageData(int address, unsigned int value, MemoryImage* image) {
    return WriteNumber(address, value, image);
}

int QSDM_Base::SetImageData(int address, const unsigned char* data, int length,
                            MemoryImage* image) {
    if (const int error = CheckArray(address, data, length, image); error != kQsdmOk) {
        return error;
    }
    unsigned char* target = image->data() + address;
    // The comparison must come before the copy, since afterwards the bytes are always equal.
    const bool changed = std::memcmp(target, data, static_cast<std::size_t>(length)) != 0;
    // memmove keeps the copy correct when `data` points into the image itself.
    std::memmove(target, data, static_cast<std::size_t>(length));
    return changed ? 1 : 0;
}

int QSDM_Base::SetImageData(int address, std::uint64_t value, MemoryImage* image) {
    return WriteNumber(address, value, image);
}
