/*
 * Maps each memory ID to its image and to the block size that access by access constant uses for
 * it, and keeps the block counts of the memories that have one. Every value access goes through
 * that mapping to the static primitives of QSDM_Base. Reads check the output pointer and the
 * memory, then call the primitive. Writes go through WriteAtAddress or WriteById: the primitive
 * writes first, and only a result of 1 in a configuration memory flags the blocks of the bytes it
 * touched. After a non-negative write by access constant into a configuration memory, the
 * derived-bits hook runs, whether or not the value changed.
 */
#include "datamodel/qsdm_database.h"

#include "datamodel/access_constant.h"
#include "datamodel/config_block.h"
#include "datamodel/error_codes.h"
#include "datamodel/image_walk.h"

namespace {

// Block size of memories 5 and 6 and of the protocol data, fixed by the reader.
constexpr int kAccConfigBlockSize = 32;
constexpr int kProtocolDataBlockSize = 32;
// Block size of memory 11; kTransponderBlockSize serves memories 20, 21, 22 and 26.
constexpr int kMultijobBlockSize = 16;
constexpr int kTransponderBlockSize = 16;
// Shared by memories 24 and 25.
constexpr int kTransponderSecretBlockSize = 4;

// Index into the block counts, or -1 for a memory without a count.
int BlockCountIndex(int memoryId) {
    // Memories 3, 4, 5, 6, 10 and 11 take slots 0 to 5 in this order.
    switch (memoryId) {
        case kMemoryConfigPermanent:
            return 0;
        case kMemoryConfigWorking:
            return 1;
        case kMemoryAccConfigPermanent:
            return 2;
        case kMemoryAccConfigWorking:
            return 3;
        case kMemoryProtocolData:
            return 4;
        case kMemoryMultijobProtocolData:
            return 5;
        default:
            break;
    }
    // The transponder memories take slots from 6 in ID order, so serial number (20) gets 6 and
    // date (26) gets 12, the last of the 13 counts; this needs their IDs to be consecutive.
    if (memoryId >= kMemoryTransponderSerialNumber && memoryId <= kMemoryTransponderDate) {
        return 6 + memoryId - kMemoryTransponderSerialNumber;
    }
    return -1;
}

}  // namespace

// Memories 3, 4 and 30 follow configBlockSize_, and memory 23 follows publicMemoryBlockSize_; all
// others use fixed sizes. An unknown ID gives a null image and block size 0, which every caller
// turns into kQsdmErrUnknownMemoryId before using the size.
QSDM_DataBase::Memory QSDM_DataBase::Resolve(int memoryId) {
    switch (memoryId) {
        case kMemoryConfigPermanent:
            return {&configPermanent_, configBlockSize_};
        case kMemoryConfigWorking:
            return {&configWorking_, configBlockSize_};
        case kMemoryAccConfigPermanent:
            return {&accConfigPermanent_, kAccConfigBlockSize};
        case kMemoryAccConfigWorking:
            return {&accConfigWorking_, kAccConfigBlockSize};
        case kMemoryProtocolData:
            return {&protocolData_, kProtocolDataBlockSize};
        case kMemoryMultijobProtocolData:
            return {&multijobProtocolData_, kMultijobBlockSize};
        case kMemoryTransponderSerialNumber:
            return {&transponderSerial_, kTransponderBlockSize};
        case kMemoryTransponderIdNumber:
            return {&transponderId_, kTransponderBlockSize};
        case kMemoryTransponderAccount:
            return {&transponderAccount_, kTransponderBlockSize};
        case kMemoryTransponderPublic:
            return {&transponderPublic_, publicMemoryBlockSize_};
        case kMemoryTransponderSecret:
            return {&transponderSecret_, kTransponderSecretBlockSize};
        case kMemoryTransponderConfig:
            return {&transponderConfig_, kTransponderSecretBlockSize};
        case kMemoryTransponderDate:
            return {&transponderDate_, kTransponderBlockSize};
        case kMemoryProfileMask:
            return {&profileMask_, configBlockSize_};
        default:
            return {};
    }
}

MemoryImage* QSDM_DataBase::ImageOf(int memoryId) {
    return Resolve(memoryId).image;
}

const MemoryImage* QSDM_DataBase::ImageOf(int memoryId) const {
    // Resolve changes no member, so the const overloads reuse it through const_cast.
    return const_cast<QSDM_DataBase*>(this)->Resolve(memoryId).image;
}

int QSDM_DataBase::GetBlockSize(int memoryId) const {
    const Memory memory = const_cast<QSDM_DataBase*>(this)->Resolve(memoryId);
    // Memory 30 has an image and so answers configBlockSize_, though it has no block count.
    return memory.image != nullptr ? memory.blockSize : kQsdmErrUnknownMemoryId;
}

int QSDM_DataBase::GetBlockCount(int memoryId) const {
    const int index = BlockCountIndex(memoryId);
    // Memory 30 and unknown IDs answer 0, not an error.
    return index < 0 ? 0 : blockCounts_[index];
}

void QSDM_DataBase::SetBlockCount(int memoryId, int count) {
    // A memory without a count is ignored silently, with no error recorded.
    if (const int index = BlockCountIndex(memoryId); index >= 0) {
        blockCounts_[index] = count;
    }
}

int QSDM_DataBase::GetAccessConstant(const std::string& name, std::string* accessConstant,
                                     bool eeprom) {
    if (accessConstant == nullptr) {
        return kQsdmErrNullPointer;
    }
    const auto found = parameterNamespace_.find(name);
    if (found == parameterNamespace_.end()) {
        SetLastErrorCode(kQsdmErrParameterNotSupported);
        return kQsdmErrParameterNotSupported;
    }
    *accessConstant = eeprom ? found->second : QsdmEepromToRamAccessConstant(found->second.c_str());
    return kQsdmOk;
}

// ---- By memory ID and absolute address ----

template <typename Write>
int QSDM_DataBase::WriteAtAddress(int address, int byteCount, int memoryId, Write write) {
    // The memory is resolved before `write` runs, so an unknown ID never reaches the primitive.
    const Memory memory = Resolve(memoryId);
    if (memory.image == nullptr) {
        return kQsdmErrUnknownMemoryId;
    }
    const int result = write(memory.image);
    // An unchanged value (0) or a failure flags nothing. The span is computed in 64 bits so that
    // an address near the int limit cannot overflow; for example, address 30 with byteCount 4
    // flags bytes 30 to 33, which in 16-byte blocks are blocks 1 and 2.
    if (result == 1 && IsConfigurationMemory(memoryId)) {
        MarkConfigBlocksChanged(*memory.image, memory.blockSize, address,
                                std::int64_t{address} + byteCount - 1);
    }
    return result;
}

int QSDM_DataBase::GetData(int address, std::uint64_t* out, int memoryId) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    const MemoryImage* image = ImageOf(memoryId);
    return image == nullptr ? kQsdmErrUnknownMemoryId : GetImageData(address, out, image);
}

int QSDM_DataBase::GetData(int address, unsigned int* out, int memoryId) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    const MemoryImage* image = ImageOf(memoryId);
    return image == nullptr ? kQsdmErrUnknownMemoryId : GetImageData(address, out, image);
}

int QSDM_DataBase::GetData(int address, unsigned char* out, int length, int memoryId) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    const MemoryImage* image = ImageOf(memoryId);
    return image == nullptr ? kQsdmErrUnknownMemoryId : GetImageData(address, out, length, image);
}

int QSDM_DataBase::GetData(int address, unsigned char* out, int memoryId) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    const MemoryImage* image = ImageOf(memoryId);
    return image == nullptr ? kQsdmErrUnknownMemoryId : GetImageData(address, out, image);
}

int QSDM_DataBase::SetData(int address, std::uint64_t value, int memoryId) {
    return WriteAtAddress(address, 8, memoryId,
                          [&](MemoryImage* image) { return SetImageData(address, value, image); });
}

int QSDM_DataBase::SetData(int address, unsigned int value, int memoryId) {
    return WriteAtAddress(address, 4, memoryId,
                          [&](MemoryImage* image) { return SetImageData(address, value, image); });
}

int QSDM_DataBase::SetData(int address, const unsigned char* data, int length, int memoryId) {
    // The memory is checked before the data, so an unknown ID with null data answers
    // kQsdmErrUnknownMemoryId; WriteAtAddress resolves it again.
    if (Resolve(memoryId).image == nullptr) {
        return kQsdmErrUnknownMemoryId;
    }
    if (data == nullptr) {
        return kQsdmErrNullPointer;
    }
    return WriteAtAddress(address, length, memoryId, [&](MemoryImage* image) {
        return SetImageData(address, data, length, image);
    });
}

int QSDM_DataBase::SetData(int address, unsigned char value, int memoryId) {
    return WriteAtAddress(address, 1, memoryId,
                          [&](MemoryImage* image) { return SetImageData(address, value, image); });
}

// ---- By access constant ----

template <typename Read>
int QSDM_DataBase::ReadById(const char* ac, bool outputMissing, Read read) {
    // The null checks come before parsing, so the access constant is never parsed from a null
    // pointer; its memory ID alone picks the image and block size.
    if (ac == nullptr || outputMissing) {
        return kQsdmErrNullPointer;
    }
    const Memory memory = Resolve(ParseAccessConstant(ac).memoryId);
    if (memory.image == nullptr) {
        return kQsdmErrUnknownMemoryId;
    }
    return read(memory.image, memory.blockSize);
}

int QSDM_DataBase::GetDataById(const char* ac, char* hex, int length) {
    return ReadById(ac, hex == nullptr, [&](const MemoryImage* image, int blockSize) {
        return GetImageDataById(ac, hex, length, image, blockSize);
    });
}

int QSDM_DataBase::GetDataById(const char* ac, std::string* hex) {
    return ReadById(ac, hex == nullptr, [&](const MemoryImage* image, int blockSize) {
        return GetImageDataById(ac, hex, image, blockSize);
    });
}

int QSDM_DataBase::GetDataById(const char* ac, std::uint64_t* out) {
    return ReadById(ac, out == nullptr, [&](const MemoryImage* image, int blockSize) {
        return GetImageDataById(ac, out, image, blockSize);
    });
}

int QSDM_DataBase::GetDataById(const char* ac, unsigned int* out) {
    return ReadById(ac, out == nullptr, [&](const MemoryImage* image, int blockSize) {
        return GetImageDataById(ac, out, image, blockSize);
    });
}

int QSDM_DataBase::GetDataById(const char* ac, unsigned char* out, int length) {
    return ReadById(ac, out == nullptr, [&](const MemoryImage* image, int blockSize) {
        return GetImageDataById(ac, out, length, image, blockSize);
    });
}

int QSDM_DataBase::GetDataById(const char* ac, unsigned char* out) {
    return ReadById(ac, out == nullptr, [&](const MemoryImage* image, int blockSize) {
        return GetImageDataById(ac, out, image, blockSize);
    });
}

int QSDM_DataBase::GetDataById(const char* ac, bool* out) {
    return ReadById(ac, out == nullptr, [&](const MemoryImage* image, int blockSize) {
        return GetImageDataById(ac, out, image, blockSize);
    });
}

// A write that answered changed wrote at least one byte (a write of no bytes changes nothing),
// so `byteCount` is at least 1.
QSDM_DataBase::TouchedBytes QSDM_DataBase::TouchedBy(WriteShape shape, const char* ac,
                                                     int blockSize, int byteCount) {
    // Locate gives the value's start address and the block size whose block ends a walk steps
    // over.
    const datamodel::ValueLocation at = datamodel::Locate(ac, blockSize);
    // Widened so that address plus count cannot overflow int.
    const std::int64_t count = byteCount;
    switch (shape) {
        case WriteShape::kAtAddress:
            return {at.address, at.address};
        case WriteShape::kContiguous:
            // For example, a 32-bit value at address 10 spans bytes 10 to 13.
            return {at.address, at.address + count - 1};
        case WriteShape::kForward: {
            std::int64_t last = at.address;
            // The walk reports each byte position it writes; the last one reported ends the span.
            datamodel::WalkForward(at.address, count, at.skipBlockSize,
                                   [&](std::int64_t, std::int64_t position) { last = position; });
            return {at.address, last};
        }
        case WriteShape::kBackward:
            // Breaks out to the backward walk below the switch.
            break;
    }
    // The walk starts at the value's highest byte and steps down count − 1 times, so the span runs
    // from the lowest byte reached to that start.
    const std::int64_t highest = datamodel::BackwardWalkStart(at.address, count);
    std::int64_t lowest = highest;
    for (std::int64_t i = 1; i < count; ++i) {
        lowest = datamodel::NextBackward(lowest, at.skipBlockSize);
    }
    return {lowest, highest};
}

// A write that changed a configuration image flags every block it touched, including those
// behind a block-end skip, so that each changed block is written back to the reader.
template <typename Write, typename AfterWrite>
int QSDM_DataBase::WriteById(const char* ac, WriteShape shape, int byteCount, Write write,
                             AfterWrite afterWrite) {
    const int memoryId = ParseAccessConstant(ac).memoryId;
    const Memory memory = Resolve(memoryId);
    if (memory.image == nullptr) {
        return kQsdmErrUnknownMemoryId;
    }
    const int result = write(memory.image, memory.blockSize);
    // Failures and writes outside the configuration memories return here, with no flagging and no
    // hook.
    if (result < 0 || !IsConfigurationMemory(memoryId)) {
        return result;
    }
    // An unchanged value (0) skips the flagging, but the hook below still runs.
    if (result == 1) {
        const TouchedBytes touched = TouchedBy(shape, ac, memory.blockSize, byteCount);
        MarkConfigBlocksChanged(*memory.image, memory.blockSize, touched.first, touched.last);
    }
    afterWrite();
    return result;
}

template <typename Number>
int QSDM_DataBase::WriteNumberById(const char* ac, WriteShape shape, Number value) {
    if (ac == nullptr) {
        return kQsdmErrNullPointer;
    }
    // The 8-bit and bool forms flag only the byte at the address, whatever byte count the constant
    // names; the other forms use the constant's byte count, which serves only the flagged span.
    const int byteCount = shape == WriteShape::kAtAddress ? 1 : ParseAccessConstant(ac).byteCount;
    return WriteById(
        ac, shape, byteCount,
        [&](MemoryImage* image, int blockSize) {
            return SetImageDataById(ac, value, image, blockSize);
        },
        [&] { UpdateDerivedBits(ac, static_cast<std::uint64_t>(value)); });
}

namespace {

// The hook for byte-array and hex writes with a length, which update no derived bit.
constexpr auto kNoDerivedBits = [] {};

}  // namespace

int QSDM_DataBase::SetDataById(const char* ac, const char* hex, int length) {
    if (ac == nullptr || hex == nullptr) {
        return kQsdmErrNullPointer;
    }
    // The span takes length / 2 bytes, so an odd length drops its last character from the span;
    // length 7, for example, spans 3 bytes.
    return WriteById(
        ac, WriteShape::kForward, length / 2,
        [&](MemoryImage* image, int blockSize) {
            return SetImageDataById(ac, hex, length, image, blockSize);
        },
        kNoDerivedBits);
}

int QSDM_DataBase::SetDataById(const char* ac, const std::string& hex) {
    if (ac == nullptr) {
        return kQsdmErrNullPointer;
    }
    // No null check is needed for a std::string; its size halved gives the span.
    return WriteById(
        ac, WriteShape::kForward, static_cast<int>(hex.size() / 2),
        [&](MemoryImage* image, int blockSize) {
            return SetImageDataById(ac, hex, image, blockSize);
        },
        [&] { UpdateDerivedBitsForText(ac, hex); });
}

int QSDM_DataBase::SetDataById(const char* ac, std::uint64_t value) {
    // The 64-bit form is laid backward over the block ends from the value's last byte.
    return WriteNumberById(ac, WriteShape::kBackward, value);
}

int QSDM_DataBase::SetDataById(const char* ac, unsigned int value) {
    // The 32-bit form is contiguous, so its span is plain address arithmetic.
    return WriteNumberById(ac, WriteShape::kContiguous, value);
}

int QSDM_DataBase::SetDataById(const char* ac, const unsigned char* data, int length) {
    if (ac == nullptr || data == nullptr) {
        return kQsdmErrNullPointer;
    }
    return WriteById(
        ac, WriteShape::kForward, length,
        [&](MemoryImage* image, int blockSize) {
            return SetImageDataById(ac, data, length, image, blockSize);
        },
        kNoDerivedBits);
}

int QSDM_DataBase::SetDataById(const char* ac, unsigned char value) {
    // The 8-bit form touches one byte, flagged by kAtAddress.
    return WriteNumberById(ac, WriteShape::kAtAddress, value);
}

int QSDM_DataBase::SetDataById(const char* ac, bool value) {
    // The bool form sets one bit; only its byte is flagged.
    return WriteNumberById(ac, WriteShape::kAtAddress, value);
}
