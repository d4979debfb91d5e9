// A memory model without a reader: the images sized as the reader object sizes them, the
// reader type and block size set directly, and every reader operation answering -118.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_database.h"

// Adds fixture setters to QSDM_DataBase so tests can fill the images, type and parameters
// directly. Every reader and table operation it overrides ignores its arguments and returns
// kQsdmErrNotSupported, and every text lookup returns an empty string. Tests of the memory model
// therefore touch only the images.
class TestDataBase : public QSDM_DataBase {
public:
    // Only memory IDs 3, 4, 5, 6, 10 and 30 are sized here, each filled with zero bytes.
    TestDataBase() {
        for (int memoryId : {3, 4, 30}) {
            ImageOf(memoryId)->assign(4096, 0);
        }
        ImageOf(5)->assign(8192, 0);
        ImageOf(6)->assign(8192, 0);
        ImageOf(10)->assign(6144, 0);
    }

    // Sets the type code and block size directly, because SetReaderType below only answers
    // not-supported. The block size defaults to 16.
    void SetType(std::uint32_t readerType, int blockSize = 16) {
        SetReaderTypeCode(readerType);
        SetConfigBlockSize(blockSize);
    }
    void AddParameter(const char* name, const char* accessConstant) {
        MutableParameterNamespace().emplace(name, accessConstant);
    }
    // Dereferences what ImageOf returns, so memoryId must be one of the images the constructor
    // sized.
    MemoryImage& Image(int memoryId) { return *ImageOf(memoryId); }
    using QSDM_DataBase::SetBlockCount;
    // The flag byte of `block` in `memoryId`.
    unsigned char Flags(int memoryId, int block) {
        const int blockSize = GetBlockSize(memoryId);
        // The flag byte is the last byte of each block. With a block size of 16, block 3 reads
        // index 3 * 16 + 15 = 63.
        return Image(memoryId)[block * blockSize + blockSize - 1];
    }

    // Each override from here down returns the not-supported code, so a test that reaches a reader
    // operation sees that code and no device is opened.
    int UnsupportedOperation(std::uint32_t) override { return kQsdmErrNotSupported; }
    int SerializeConfigFile(bool, const char*) override { return kQsdmErrNotSupported; }
    int ExecuteCommand(std::uint8_t) override { return kQsdmErrNotSupported; }
    int GetLastFrames(const char*, char*, int) override { return kQsdmErrNotSupported; }
    int SetPortHandle(int) override { return kQsdmErrNotSupported; }
    int GetPortHandle() override { return kQsdmErrNotSupported; }
    int SetFrameSupport(int) override { return kQsdmErrNotSupported; }
    int GetFrameSupport() override { return kQsdmErrNotSupported; }
    int SetReaderType(std::uint32_t) override { return kQsdmErrNotSupported; }
    int LoadConfigImages(ImageDocument*) override { return kQsdmErrNotSupported; }
    int StoreConfigImages(ImageDocument*) override { return kQsdmErrNotSupported; }
    int GetLastErrorCode() override { return kQsdmErrNotSupported; }
    int GetLastStatusByte() override { return kQsdmErrNotSupported; }
    // Text lookups return an empty string rather than a code, so callers never get null.
    const char* ErrorTextOf(int) override { return ""; }
    int FormatErrorText(char*, int) override { return kQsdmErrNotSupported; }
    const char* StatusTextOf(std::uint8_t) override { return ""; }
    int FormatStatusText(char*, std::uint8_t) override { return kQsdmErrNotSupported; }

    // All nine get overloads answer alike, whatever buffer and length they are given, and write
    // nothing into the buffer.
    int GetTableValue(int, std::uint32_t, TableDataId, int, std::string*) override {
        return kQsdmErrNotSupported;
    }
    int GetTableValue(int, std::uint32_t, TableDataId, int, unsigned char*, int) override {
        return kQsdmErrNotSupported;
    }
    int GetTableValue(int, std::uint32_t, TableDataId, std::string*) override {
        return kQsdmErrNotSupported;
    }
    int GetTableValue(int, std::uint32_t, TableDataId, char*, int) override {
        return kQsdmErrNotSupported;
    }
    int GetTableValue(int, std::uint32_t, TableDataId, std::uint64_t*) override {
        return kQsdmErrNotSupported;
    }
    int GetTableValue(int, std::uint32_t, TableDataId, unsigned int*) override {
        return kQsdmErrNotSupported;
    }
    int GetTableValue(int, std::uint32_t, TableDataId, unsigned char*, int) override {
        return kQsdmErrNotSupported;
    }
    int GetTableValue(int, std::uint32_t, TableDataId, unsigned char*) override {
        return kQsdmErrNotSupported;
    }
    int GetTableValue(int, std::uint32_t, TableDataId, bool*) override {
        return kQsdmErrNotSupported;
    }
    // The seven set overloads change no image, so reading Image after a set shows the bytes as
    // they were.
    int SetTableValue(int, std::uint32_t, TableDataId, int, std::string) override {
        return kQsdmErrNotSupported;
    }
    int SetTableValue(int, std::uint32_t, TableDataId, int, const unsigned char*, int) override {
        return kQsdmErrNotSupported;
    }
    int SetTableValue(int, std::uint32_t, TableDataId, std::string) override {
        return kQsdmErrNotSupported;
    }
    int SetTableValue(int, std::uint32_t, TableDataId, std::uint64_t) override {
        return kQsdmErrNotSupported;
    }
    int SetTableValue(int, std::uint32_t, TableDataId, unsigned int) override {
        return kQsdmErrNotSupported;
    }
    int SetTableValue(int, std::uint32_t, TableDataId, unsigned char) override {
        return kQsdmErrNotSupported;
    }
    int SetTableValue(int, std::uint32_t, TableDataId, bool) override {
        return kQsdmErrNotSupported;
    }
    int VerifyTableData(int, std::uint32_t, int, int) override { return kQsdmErrNotSupported; }
    // The five locate overloads, like verify, find nothing and report not-supported.
    int LocateTableEntry(int, std::uint32_t, TableDataId, std::string) override {
        return kQsdmErrNotSupported;
    }
    int LocateTableEntry(int, std::uint32_t, TableDataId, std::uint64_t) override {
        return kQsdmErrNotSupported;
    }
    int LocateTableEntry(int, std::uint32_t, TableDataId, unsigned int) override {
        return kQsdmErrNotSupported;
    }
    int LocateTableEntry(int, std::uint32_t, TableDataId, unsigned char) override {
        return kQsdmErrNotSupported;
    }
    int LocateTableEntry(int, std::uint32_t, TableDataId, bool) override {
        return kQsdmErrNotSupported;
    }
    // Resizing, capacity, fill and clear return the error code rather than a size, so a caller
    // that reads it as a count gets a negative number.
    int ResizeTable(std::uint32_t, int) override { return kQsdmErrNotSupported; }
    int GetTableCapacity(std::uint32_t) override { return kQsdmErrNotSupported; }
    int GetTableFill(std::uint32_t) override { return kQsdmErrNotSupported; }
    int ClearTable(std::uint32_t, int) override { return kQsdmErrNotSupported; }
};
