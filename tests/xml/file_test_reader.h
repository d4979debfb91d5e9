// A memory model that stands in for the reader object in the tests of the reader
// configuration and profile files: a port handle and frame support of the test's choosing,
// the reader type and frame support that a read sets, and the configuration images that
// the reader object keeps in the file (memory 3, then memory 4 unless the type is 140).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tests/datamodel/test_database.h"

class FileTestReader : public TestDataBase {
public:
    explicit FileTestReader(std::uint32_t readerType = 42, int blockSize = 16) {
        SetFamilyName("VRX");
        Describe(readerType, blockSize);
    }

    // The type as the reader-type selection leaves it: name, block size and block counts.
    void Describe(std::uint32_t readerType, int blockSize = 16) {
        SetType(readerType, blockSize);
        SetReaderName(readerType == 0 ? "" : "Reader " + std::to_string(readerType));
        SetBlockCount(3, 4096 / blockSize);
        SetBlockCount(4, 4096 / blockSize);
    }

    int portHandle = 0;
    int frameSupport = 1;
    // What a read gave to the reader.
    std::optional<std::uint32_t> typeSet;
    std::optional<int> frameSupportSet;

    int GetPortHandle() override { return portHandle; }
    int GetFrameSupport() override { return frameSupport; }
    int SetFrameSupport(int mode) override {
        frameSupportSet = mode;
        return 0;
    }
    int SetReaderType(std::uint32_t readerType) override {
        typeSet = readerType;
        Describe(readerType, readerType == 140 ? 64 : 16);
        return 0;
    }
    int LoadConfigImages(ImageDocument* document) override {
        const int result = LoadMemoryImage(3, document);
        return result != 0 || GetReaderType() == 140 ? result : LoadMemoryImage(4, document);
    }
    int StoreConfigImages(ImageDocument* document) override {
        const int result = StoreMemoryImage(3, document);
        return result != 0 ? result : StoreMemoryImage(4, document);
    }

    // Fills memory `memoryId` with a pattern that differs per byte.
    void Fill(int memoryId, std::uint8_t seed) {
        MemoryImage& image = Image(memoryId);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint8_t>(seed + i * 5);
        }
    }
};
