#include "datamodel/access_constant.h"

#include <climits>
#include <cstdio>

#include "datamodel/error_codes.h"
#include "datamodel/memory_image.h"

namespace {

bool IsScanBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" conversion: optional blanks, an optional sign, decimal digits. Returns false and
// leaves `value` alone when no digit follows.
bool ScanInt(const char*& cursor, int& value) {
    const char* p = cursor;
    while (IsScanBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude <= INT_MAX) {
            magnitude = magnitude * 10 + (*p - '0');
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int>(signedValue < INT_MIN   ? INT_MIN
                             : signedValue > INT_MAX ? INT_MAX
                                                     : signedValue);
    cursor = p;
    return true;
}

}  // namespace

AccessConstantFields ParseAccessConstant(const char* text) {
    AccessConstantFields fields;
    int* const order[] = {&fields.family,    &fields.memoryId,  &fields.block,   &fields.byteOffset,
                          &fields.byteCount, &fields.bitOffset, &fields.bitCount};
    const char* cursor = text;
    for (int* field : order) {
        if (!ScanInt(cursor, *field)) {
            break;
        }
    }
    return fields;
}

int QsdmAccessConstantToAddress(const char* ac, int blockSize) {
    if (ac == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (blockSize != 4 && blockSize != 16 && blockSize != 32) {
        return kQsdmErrBlockSize;
    }
    const AccessConstantFields fields = ParseAccessConstant(ac);
    const long long address = static_cast<long long>(fields.block) * blockSize + fields.byteOffset;
    if (address < INT_MIN || address > INT_MAX) {
        return kQsdmErrArrayBoundary;
    }
    return static_cast<int>(address);
}

int QsdmAccessConstantToMemoryId(const char* ac) {
    if (ac == nullptr) {
        return kQsdmErrNullPointer;
    }
    return ParseAccessConstant(ac).memoryId;
}

const char* QsdmEepromToRamAccessConstant(const char* ac) {
    // Seven fields of at most 11 characters, six blanks and the terminator.
    thread_local char text[7 * 11 + 6 + 1];
    AccessConstantFields fields;
    if (ac != nullptr) {
        fields = ParseAccessConstant(ac);
        if (fields.memoryId == kMemoryConfigPermanent) {
            fields.memoryId = kMemoryConfigWorking;
        } else if (fields.memoryId == kMemoryAccConfigPermanent) {
            fields.memoryId = kMemoryAccConfigWorking;
        }
    }
    std::snprintf(text, sizeof text, "%02d %02d %02d %02d %02d %02d %02d", fields.family,
                  fields.memoryId, fields.block, fields.byteOffset, fields.byteCount,
                  fields.bitOffset, fields.bitCount);
    return text;
}
