/*
 * Turns an EPC held in serial-number bytes into its four parts for the layout that the EPC type
 * selects. It also prints them as dotted hex and copies the raw EPC bytes. DecodeEpc checks its
 * input and calls DecodeLayout; each FormatEpc builds on DecodeEpc, and the char-buffer form
 * builds on the string form.
 */
#include "datamodel/epc_code.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "datamodel/error_codes.h"

namespace {

constexpr std::uint8_t kHighestEpcType = 3;

// The parts of each layout, from the serial-number bytes d.
EpcParts DecodeLayout(std::span<const std::uint8_t, 96> d, std::uint8_t epcType) {
    const auto u = [&](int i) {
        return static_cast<std::uint64_t>(d[static_cast<std::size_t>(i)]);
    };
    EpcParts parts;
    switch (epcType) {
        // Type 0 uses 96 bits: an 8-bit header in byte 0, a 28-bit manager, a 24-bit object class
        // and a 36-bit serial number. The splits fall at the nibble boundaries in bytes 4 and 7.
        case 0:
            parts.header = static_cast<std::uint32_t>(u(0));
            parts.manager = u(1) << 20 | u(2) << 12 | u(3) << 4 | u(4) >> 4;
            parts.objectClass = (u(4) & 0x0F) << 20 | u(5) << 12 | u(6) << 4 | u(7) >> 4;
            parts.serialNumber = (u(7) & 0x0F) << 32 | u(8) << 24 | u(9) << 16 | u(10) << 8 | u(11);
            break;
        // Type 1 uses 64 bits: a 2-bit header, then a 21-bit manager, a 17-bit object class and a
        // 24-bit serial number.
        case 1:
            parts.header = static_cast<std::uint32_t>(u(0) >> 6);
            parts.manager = (u(0) & 0x3F) << 15 | u(1) << 7 | u(2) >> 1;
            parts.objectClass = (u(2) & 0x01) << 16 | u(3) << 8 | u(4);
            parts.serialNumber = u(5) << 16 | u(6) << 8 | u(7);
            break;
        // Type 2: a 2-bit header, then a 15-bit manager, a 13-bit object class and a 34-bit serial
        // number.
        case 2:
            parts.header = static_cast<std::uint32_t>(u(0) >> 6);
            parts.manager = (u(0) & 0x3F) << 9 | u(1) << 1 | u(2) >> 7;
            parts.objectClass = (u(2) & 0x7F) << 6 | u(3) >> 2;
            parts.serialNumber = (u(3) & 0x03) << 32 | u(4) << 24 | u(5) << 16 | u(6) << 8 | u(7);
            break;
        // This branch is reached only for type 3, since DecodeEpc refuses higher types. It reads a
        // 2-bit header, a 26-bit manager, a 13-bit object class and a 23-bit serial number.
        default:
            parts.header = static_cast<std::uint32_t>(u(0) >> 6);
            parts.manager = (u(0) & 0x3F) << 20 | u(1) << 12 | u(2) << 4 | u(3) >> 4;
            parts.objectClass = (u(3) & 0x0F) << 9 | u(4) << 1 | u(5) >> 7;
            parts.serialNumber = (u(5) & 0x7F) << 16 | u(6) << 8 | u(7);
            break;
    }
    return parts;
}

}  // namespace

int DecodeEpc(const EpcSource& source, EpcParts* parts) {
    if (parts == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (!source.isEpc) {
        return kQsdmErrIddNotEpc;
    }
    if (source.epcType > kHighestEpcType) {
        return kQsdmErrUnknownEpcType;
    }
    *parts = DecodeLayout(source.serialNumber, source.epcType);
    return kQsdmOk;
}

int FormatEpc(const EpcSource& source, std::string* text) {
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    EpcParts parts;
    if (const int result = DecodeEpc(source, &parts); result < 0) {
        return result;
    }
    // The formats are indexed by EPC type, and each part gets the hex digits that its bit width
    // needs. For type 0 that is 2 + 7 + 6 + 9 digits plus 3 dots, which makes 27 characters.
    static constexpr const char* kFormats[] = {
        "%02X.%07llX.%06llX.%09llX",
        "%02X.%06llX.%05llX.%06llX",
        "%02X.%04llX.%04llX.%09llX",
        "%02X.%07llX.%04llX.%08llX",
    };
    char buffer[kEpcTextCapacity] = {};
    std::snprintf(buffer, sizeof buffer, kFormats[source.epcType], parts.header,
                  static_cast<unsigned long long>(parts.manager),
                  static_cast<unsigned long long>(parts.objectClass),
                  static_cast<unsigned long long>(parts.serialNumber));
    *text = buffer;
    return kQsdmOk;
}

int FormatEpc(const EpcSource& source, char* text, int textLength) {
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    std::string epc;
    if (const int result = FormatEpc(source, &epc); result < 0) {
        return result;
    }
    // The buffer must be longer than the text so the terminator fits. A 27-character type-0 text
    // needs at least 28 bytes.
    if (textLength <= static_cast<int>(epc.size())) {
        return kQsdmErrBufferTooShort;
    }
    std::memcpy(text, epc.c_str(), epc.size() + 1);
    return kQsdmOk;
}

int EpcByteCount(std::uint8_t epcType) {
    if (epcType > kHighestEpcType) {
        return 0;
    }
    return epcType == 0 ? kEpcType0Bytes : kEpc64BitBytes;
}

int GetEpcBytes(const EpcSource& source, std::uint8_t* buffer, int bufferLength) {
    if (buffer == nullptr) {
        return kQsdmErrNullPointer;
    }
    // Only the type sets the count; the EPC flag is not checked here.
    const int count = EpcByteCount(source.epcType);
    if (count == 0) {
        return kQsdmErrUnknownEpcType;
    }
    if (bufferLength < count) {
        return kQsdmErrBufferTooShort;
    }
    std::copy_n(source.serialNumber.begin(), count, buffer);
    return kQsdmOk;
}

std::uint64_t SerialNumberU64(std::span<const std::uint8_t, 96> serialNumber) {
    std::uint64_t value = 0;
    // Byte 0 ends up in the top 8 bits of the result.
    for (int i = 0; i < 8; ++i) {
        value = value << 8 | serialNumber[static_cast<std::size_t>(i)];
    }
    return value;
}
