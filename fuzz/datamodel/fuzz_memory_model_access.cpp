// The memory model's access by access constant - every read and write form, the changed flags
// of the configuration blocks and the derived bits - given an arbitrary constant, value and
// length, on images sized as the reader object sizes them. None may touch a byte outside its
// image (each image is allocated to its exact size, so the sanitizers see its end); a read
// changes nothing; a refused write changes nothing; a write that answers unchanged flags no
// block; a bool or byte-array write answers changed only when it wrote something (outside the
// configuration memories, see PromiseIn), and a byte-array or hex buffer write answers
// unchanged only when it changed no byte.
//
// Input: byte 0 picks the configuration block size (bits 0-1) and the reader type (bits 2-4),
// bytes 1 to 8 the value, byte 9 the length of the array and hex forms; the rest is the
// access constant's text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "datamodel/access_constant.h"
#include "tests/datamodel/test_database.h"

namespace {

constexpr int kMemories[] = {3, 4, 5, 6, 10, 11, 20, 21, 22, 23, 24, 25, 26, 30};
constexpr int kConfigBlockSizes[] = {16, 32, 64, 16};
// Reader types with and without derived configuration bits.
constexpr std::uint32_t kReaderTypes[] = {0, 42, 43, 44, 55, 64, 84, 94};
constexpr std::size_t kHeaderBytes = 10;

using Images = std::vector<MemoryImage>;

Images Snapshot(TestDataBase& db) {
    Images images;
    for (int memoryId : kMemories) {
        images.push_back(db.Image(memoryId));
    }
    return images;
}

// A derived bit may flag these blocks after any write into memory 3 or 4 that did not fail.
bool DerivedBitBlock(int memoryId, int block) {
    return (memoryId == 3 || memoryId == 4) && (block == 11 || block == 15);
}

// Whether a block of a configuration memory is flagged changed in `after` but not in `before`.
bool NewlyFlagged(TestDataBase& db, const Images& before, const Images& after) {
    for (std::size_t slot = 0; slot < std::size(kMemories); ++slot) {
        const int memoryId = kMemories[slot];
        if (!IsConfigurationMemory(memoryId)) {
            continue;
        }
        const auto blockSize = static_cast<std::size_t>(db.GetBlockSize(memoryId));
        const MemoryImage& old = before[slot];
        const MemoryImage& now = after[slot];
        for (std::size_t flag = blockSize - 1; flag < now.size(); flag += blockSize) {
            const bool newly = (now[flag] & ~old[flag] & kBlockFlagChangedOnHost) != 0;
            if (newly && !DerivedBitBlock(memoryId, static_cast<int>(flag / blockSize))) {
                return true;
            }
        }
    }
    return false;
}

// What a write's answer promises beyond the rules every write keeps. The number and hex string
// forms promise neither: a value wider than its field, lower-case digits or a constant whose
// old value cannot be read all count as changed.
struct Promise {
    bool changedMeansWritten = false;      // bool and byte array
    bool unchangedMeansUntouched = false;  // byte array and hex buffer
};

// In a configuration memory a constant may name a block's reserved and flag bytes themselves;
// the changed flag that a write sets there can put back the very bit it wrote, so there only
// the unchanged answer promises something.
Promise PromiseIn(int memoryId, Promise promise) {
    if (IsConfigurationMemory(memoryId)) {
        promise.changedMeansWritten = false;
    }
    return promise;
}

template <typename Write>
void CheckWrite(TestDataBase& db, Promise promise, Write write) {
    const Images before = Snapshot(db);
    const int result = write();
    const Images after = Snapshot(db);
    const bool imageChanged = after != before;
    if (result < 0 && imageChanged) {
        std::abort();  // a refused write changed an image
    }
    if (result == 0 && NewlyFlagged(db, before, after)) {
        std::abort();  // an unchanged value flagged a block
    }
    if (result == 1 && promise.changedMeansWritten && !imageChanged) {
        std::abort();  // answered changed, and nothing was written
    }
    if (result == 0 && promise.unchangedMeansUntouched && imageChanged) {
        std::abort();  // answered unchanged, and bytes changed
    }
}

template <typename Read>
void CheckRead(TestDataBase& db, Read read) {
    const Images before = Snapshot(db);
    read();
    if (Snapshot(db) != before) {
        std::abort();  // a read changed an image
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) {
        return 0;
    }
    TestDataBase db;
    db.SetType(kReaderTypes[(data[0] >> 2) & 7], kConfigBlockSizes[data[0] & 3]);
    for (int memoryId : kMemories) {
        MemoryImage& image = db.Image(memoryId);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<unsigned char>(i * 37 + memoryId);
        }
    }
    std::uint64_t value = 0;
    for (int i = 1; i <= 8; ++i) {
        value = value << 8 | data[i];
    }
    const int length = data[9];
    const std::string ac(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);
    const char* c = ac.c_str();

    // Upper-case hex digits of the value, so that the hex buffer's changed answer is by bytes.
    std::string hex(static_cast<std::size_t>(length), '0');
    for (std::size_t i = 0; i < hex.size(); ++i) {
        hex[i] = "0123456789ABCDEF"[(value >> (4 * (i % 16))) & 0xF];
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * (i % 8)));
    }

    std::string textOut;
    std::string hexOut(static_cast<std::size_t>(length), '\0');
    std::vector<unsigned char> bytesOut(static_cast<std::size_t>(length));
    std::uint64_t u64 = 0;
    unsigned int u32 = 0;
    unsigned char u8 = 0;
    bool flag = false;
    CheckRead(db, [&] { db.GetDataById(c, hexOut.data(), length); });
    CheckRead(db, [&] { db.GetDataById(c, &textOut); });
    CheckRead(db, [&] { db.GetDataById(c, &u64); });
    CheckRead(db, [&] { db.GetDataById(c, &u32); });
    CheckRead(db, [&] { db.GetDataById(c, bytesOut.data(), length); });
    CheckRead(db, [&] { db.GetDataById(c, &u8); });
    CheckRead(db, [&] { db.GetDataById(c, &flag); });

    const int memoryId = QsdmAccessConstantToMemoryId(c);
    constexpr Promise kNumber{};
    const Promise kHexBuffer = PromiseIn(memoryId, {false, true});
    const Promise kBytes = PromiseIn(memoryId, {true, true});
    const Promise kBool = PromiseIn(memoryId, {true, false});
    const bool bit = (value & 1) != 0;
    CheckWrite(db, kHexBuffer, [&] { return db.SetDataById(c, hex.data(), length); });
    CheckWrite(db, kNumber, [&] { return db.SetDataById(c, hex); });
    CheckWrite(db, kNumber, [&] { return db.SetDataById(c, value); });
    CheckWrite(db, kNumber, [&] { return db.SetDataById(c, static_cast<unsigned int>(value)); });
    CheckWrite(db, kBytes, [&] { return db.SetDataById(c, bytes.data(), length); });
    CheckWrite(db, kNumber, [&] { return db.SetDataById(c, static_cast<unsigned char>(value)); });
    CheckWrite(db, kBool, [&] { return db.SetDataById(c, bit); });
    // The same values again, now that they are stored.
    CheckWrite(db, kBool, [&] { return db.SetDataById(c, bit); });
    CheckWrite(db, kBytes, [&] { return db.SetDataById(c, bytes.data(), length); });
    CheckWrite(db, kNumber, [&] { return db.SetDataById(c, value); });
    return 0;
}
