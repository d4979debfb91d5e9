// Reader commands on the configuration memory: blocks move between the reader and the
// configuration images (memories 3 and 4, and 5 and 6 for the second controller), each with
// its flag byte: read from the reader, changed on the host.
//
// A block number, from the reader or from the block list, that does not lie inside its image
// ends the command with -104 before anything is stored or sent.

#include <algorithm>
#include <cstdint>

#include "datamodel/config_block.h"
#include "datamodel/error_codes.h"
#include "reader/command_handlers.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsvrx.h"

namespace reader_commands {

namespace {

// The configuration address byte of 0x80 and 0x81: block number and location.
constexpr std::uint8_t kCfgBlockMask = 0x3F;
constexpr std::uint8_t kCfgEepromBit = 0x80;

// Modes of 0x8A and 0x8B that carry configuration blocks.
constexpr std::uint8_t kModeReaderBlocks = 2;
constexpr std::uint8_t kModeControllerLayout = 3;
// In mode 3, blocks from 64 on belong to the second controller (ACC).
constexpr int kFirstAccBlock = 64;
// In mode 3, the reader controller's blocks are laid out in 16-byte steps.
constexpr int kControllerLayoutStep = 16;
constexpr int kControllerLayoutData = 14;

// Where one block lies in its image.
struct BlockPlace {
    int memoryId;
    std::int64_t offset;  // first data byte
    int dataSize;
    std::int64_t flagOffset;
};

// The place of block `number` in the EEPROM or RAM images for `mode` (2 or 3); `size` is the
// data size per block that the command names, `blockSize` the reader's configuration block
// size.
BlockPlace PlaceOf(std::uint8_t mode, bool eeprom, int number, int size, int blockSize) {
    if (mode == kModeControllerLayout && number >= kFirstAccBlock) {
        const std::int64_t offset = std::int64_t{number} * (size + 2);
        return {eeprom ? kMemoryAccConfigPermanent : kMemoryAccConfigWorking, offset, size,
                offset + size + 1};
    }
    const int memoryId = eeprom ? kMemoryConfigPermanent : kMemoryConfigWorking;
    if (mode == kModeControllerLayout) {
        const std::int64_t offset = std::int64_t{number} * kControllerLayoutStep;
        return {memoryId, offset, kControllerLayoutData, offset + kControllerLayoutStep - 1};
    }
    const std::int64_t offset = std::int64_t{number} * blockSize;
    return {memoryId, offset, blockSize - 2, offset + blockSize - 1};
}

bool Inside(ReaderCommandContext& context, const BlockPlace& place) {
    return place.flagOffset < static_cast<std::int64_t>(context.Image(place.memoryId).size());
}

// Copies at most the block's data size of `data` into the block, zeros what the answer did
// not carry, and marks the block as read and unchanged.
void StoreReadBlock(ReaderCommandContext& context, const BlockPlace& place,
                    const std::uint8_t* data, int size) {
    MemoryImage& image = context.Image(place.memoryId);
    const int copied = std::min(size, place.dataSize);
    std::copy_n(data, copied, image.begin() + place.offset);
    std::fill_n(image.begin() + place.offset + copied, place.dataSize - copied, 0);
    image[place.flagOffset] = kBlockFlagReadFromReader;
}

bool WasRead(ReaderCommandContext& context, const BlockPlace& place) {
    return (context.Image(place.memoryId)[place.flagOffset] & kBlockFlagReadFromReader) != 0;
}

void ClearChanged(ReaderCommandContext& context, const BlockPlace& place) {
    context.Image(place.memoryId)[place.flagOffset] &=
        static_cast<std::uint8_t>(~kBlockFlagChangedOnHost);
}

// After a write to the EEPROM copy (location 1) the reader's RAM copy holds the same data,
// so both images are clean; a write to the RAM copy (location 0) cleans the RAM image only.
void ClearChangedAfterWrite(ReaderCommandContext& context, std::uint8_t location, std::uint8_t mode,
                            int number, int size) {
    const int blockSize = context.ConfigBlockSize();
    if (location == 1) {
        ClearChanged(context, PlaceOf(mode, true, number, size, blockSize));
    }
    if (location <= 1) {
        ClearChanged(context, PlaceOf(mode, false, number, size, blockSize));
    }
}

int BlockNumberAt(const std::uint8_t* bytes) {
    return (bytes[0] << 8) | bytes[1];
}

}  // namespace

int ReadConfBlock(ReaderCommandContext& context) {
    const std::uint8_t cfgAddress = context.Byte("03 10 01 02 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    std::uint8_t data[QSVRX_MAX_CONF_BLOCK_DATA] = {};
    const int status = context.Send([&] {
        return QSVRX_0x80_ReadConfBlock(context.handle(), context.bus(), cfgAddress, data, 0);
    });
    if (!context.Stores(status)) {
        return status;
    }
    const BlockPlace place = PlaceOf(kModeReaderBlocks, (cfgAddress & kCfgEepromBit) != 0,
                                     cfgAddress & kCfgBlockMask, 0, context.ConfigBlockSize());
    if (!Inside(context, place) || place.dataSize > QSVRX_MAX_CONF_BLOCK_DATA) {
        return kQsdmErrArrayBoundary;
    }
    StoreReadBlock(context, place, data, place.dataSize);
    return status;
}

int WriteConfBlock(ReaderCommandContext& context) {
    const std::uint8_t cfgAddress = context.Byte("03 10 01 03 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    const bool eeprom = (cfgAddress & kCfgEepromBit) != 0;
    const int number = cfgAddress & kCfgBlockMask;
    const BlockPlace place =
        PlaceOf(kModeReaderBlocks, eeprom, number, 0, context.ConfigBlockSize());
    if (!Inside(context, place)) {
        return kQsdmErrArrayBoundary;
    }
    if (!WasRead(context, place)) {
        return kQsdmErrConfigBlockNotRead;
    }
    const std::uint8_t* data = context.Image(place.memoryId).data() + place.offset;
    const int status = context.Send([&] {
        return QSVRX_0x81_WriteConfBlock(context.handle(), context.bus(), cfgAddress, data, 0);
    });
    if (context.Stores(status)) {
        ClearChangedAfterWrite(context, eeprom ? 1 : 0, kModeReaderBlocks, number, 0);
    }
    return status;
}

int SaveConfBlock(ReaderCommandContext& context) {
    return WithByteRequest<QSVRX_0x82_SaveConfBlock>(context, "03 10 01 04 01 00 00");
}

int ResetConfBlock(ReaderCommandContext& context) {
    return WithByteRequest<QSVRX_0x83_ResetConfBlock>(context, "03 10 01 05 01 00 00");
}

int ReadConfiguration(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 01 08 01 00 00");
    const std::uint8_t bank = context.Byte("03 10 01 09 01 00 00");
    const std::uint8_t location = context.Byte("03 10 01 10 01 00 00");
    const int firstBlock = context.Value("03 10 01 11 02 00 00");
    const std::uint8_t blockCount = context.Byte("03 10 01 13 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    std::uint8_t count = 0;
    std::uint8_t size = 0;
    // At most 255 entries of 2 + 255 bytes: QSVRX_MAX_CONFIGURATION.
    const std::span<std::uint8_t> blocks = context.CommandData(QSVRX_MAX_CONFIGURATION);
    const int status = context.Send([&] {
        return QSVRX_0x8A_ReadConfiguration(context.handle(), context.bus(), mode, bank, location,
                                            firstBlock, blockCount, &count, &size, blocks.data());
    });
    if (!context.Stores(status)) {
        return status;
    }
    const bool eeprom = (location & 0x01) != 0;
    const bool carriesBlocks = mode == kModeReaderBlocks || mode == kModeControllerLayout;
    const int entrySize = size + 2;
    if (carriesBlocks) {
        for (int i = 0; i < count; ++i) {
            const int number = BlockNumberAt(&blocks[i * entrySize]);
            if (!Inside(context, PlaceOf(mode, eeprom, number, size, context.ConfigBlockSize()))) {
                return kQsdmErrArrayBoundary;
            }
        }
    }
    context.StoreByte("03 10 01 14 01 00 00", count);
    context.StoreByte("03 10 01 15 01 00 00", size);
    if (context.failed() || !carriesBlocks) {
        return context.Result(status);
    }
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = &blocks[i * entrySize];
        const int number = BlockNumberAt(entry);
        StoreReadBlock(context, PlaceOf(mode, eeprom, number, size, context.ConfigBlockSize()),
                       entry + 2, size);
    }
    return status;
}

int WriteConfiguration(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 01 16 01 00 00");
    const std::uint8_t bank = context.Byte("03 10 01 17 01 00 00");
    const std::uint8_t location = context.Byte("03 10 01 18 01 00 00");
    const std::uint8_t count = context.Byte("03 10 01 19 01 00 00");
    const std::uint8_t size = context.Byte("03 10 01 20 01 00 00");
    std::uint8_t list[2 * 255] = {};
    if (count > 0) {
        context.BytesAt(64 * protocol_data::kBlockSize, list, 2 * count);
    }
    if (context.failed()) {
        return context.error();
    }
    const bool eeprom = (location & 0x01) != 0;
    const bool carriesBlocks = mode == kModeReaderBlocks || mode == kModeControllerLayout;
    // Untouched for other modes: the reader gets the command data as they stand.
    const std::span<std::uint8_t> blocks = context.CommandData(0);
    if (carriesBlocks) {
        for (int i = 0; i < count; ++i) {
            const BlockPlace place =
                PlaceOf(mode, eeprom, BlockNumberAt(&list[2 * i]), size, context.ConfigBlockSize());
            if (!Inside(context, place)) {
                return kQsdmErrArrayBoundary;
            }
            if (!WasRead(context, place)) {
                return kQsdmErrConfigBlockNotRead;
            }
        }
        // At most 255 entries of 2 + 255 bytes fit the command data.
        auto out = blocks.begin();
        for (int i = 0; i < count; ++i) {
            const BlockPlace place =
                PlaceOf(mode, eeprom, BlockNumberAt(&list[2 * i]), size, context.ConfigBlockSize());
            out = std::copy_n(&list[2 * i], 2, out);
            out = std::copy_n(context.Image(place.memoryId).begin() + place.offset, place.dataSize,
                              out);
        }
    }
    const int status = context.Send([&] {
        return QSVRX_0x8B_WriteConfiguration(context.handle(), context.bus(), mode, bank, location,
                                             count, size, blocks.data());
    });
    if (context.Stores(status) && carriesBlocks) {
        for (int i = 0; i < count; ++i) {
            ClearChangedAfterWrite(context, location, mode, BlockNumberAt(&list[2 * i]), size);
        }
    }
    return status;
}

int ResetConfiguration(ReaderCommandContext& context) {
    const std::uint8_t mode = context.Byte("03 10 01 21 01 00 00");
    const std::uint8_t bank = context.Byte("03 10 01 22 01 00 00");
    const std::uint8_t location = context.Byte("03 10 01 23 01 00 00");
    const int firstBlock = context.Value("03 10 01 24 02 00 00");
    const std::uint8_t blockCount = context.Byte("03 10 01 26 01 00 00");
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] {
        return QSVRX_0x8C_ResetConfiguration(context.handle(), context.bus(), mode, bank, location,
                                             firstBlock, blockCount);
    });
}

}  // namespace reader_commands
