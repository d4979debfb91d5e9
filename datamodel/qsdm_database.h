// QSDM_DataBase: the host-side memory model of one reader.
//
// It holds the images of the reader's memories, the reader's identity (bus address, family,
// model name, reader type, the handle of its object inside the reader protocol library), the
// parameter namespace and the block layout of the memories, and gives value access to them:
// by memory ID and absolute address, and by access constant, in every value form of QSDM_Base.
// The memory ID picks the image and the block size. Writes into the configuration memories
// (3 to 6) set the changed flag of every block they touched, and writes of numbers and bits by
// access constant into memories 3 and 4 keep the derived configuration bits of the reader type
// consistent.
//
// The images are also written into, and read from, the XML documents of the reader
// configuration and profile files (memory_image_xml.cpp): the model fills an ImageDocument
// and hands itself to a ReaderFileModule, both implemented by the XML side (xml/), so that
// the model needs nothing of the XML engine.
//
// Every operation that needs a reader is pure here and given by the reader object
// (reader/qsdm_vrx_reader.h). The reader object sizes the images; until then every access
// answers -104, like every access to a memory that the reader object leaves empty.
//
// Results: reads 0; writes 1 when the value changed, 0 when it did not; a negative QsdmError
// (-121 null pointer, -113 unknown memory ID, the primitives' own codes) with nothing written.
//
// Thread-safety: none; one thread uses the object at a time.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "datamodel/image_document.h"
#include "datamodel/memory_image.h"
#include "datamodel/parameter_namespace.h"
#include "datamodel/qsdm_base.h"
#include "datamodel/reader_file_module.h"
#include "datamodel/table_ids.h"

class QSDM_DataBase : public QSDM_Base {
public:
    QSDM_DataBase() = default;
    ~QSDM_DataBase() override = default;

    // ---- Given by the reader object ----

    // Records and answers -118 for an operation this reader cannot do.
    virtual int UnsupportedOperation(std::uint32_t operation) = 0;
    virtual int SerializeConfigFile(bool read, const char* fileName) = 0;

    // ---- Files and the XML form of the images (memory_image_xml.cpp) ----

    // Reads (`read`) or writes the file `fileName` through `file`: its result, -121 for a
    // null file.
    virtual int SerializeConfigModule(ReaderFileModule* file, bool read, const char* fileName);
    virtual int SerializeProfileModule(ReaderFileModule* file, bool read, const char* fileName);
    // Merges the masked bits of the profile element ("Reader EEPROM-Parameter" with a "mask"
    // per block) into memory 3 and keeps the masks in memory 30; writes that element from
    // memories 3 and 30.
    virtual int LoadProfileBlocks(ImageDocument* document);
    virtual int StoreProfileBlocks(ImageDocument* document);

    // ---- Values by memory ID and absolute address (no block-end skip) ----

    virtual int GetData(int address, std::uint64_t* out, int memoryId);
    virtual int GetData(int address, unsigned int* out, int memoryId);
    virtual int GetData(int address, unsigned char* out, int length, int memoryId);
    virtual int GetData(int address, unsigned char* out, int memoryId);

    // ---- Values by access constant ----

    virtual int GetDataById(const char* ac, char* hex, int length);
    virtual int GetDataById(const char* ac, std::string* hex);
    virtual int GetDataById(const char* ac, std::uint64_t* out);
    virtual int GetDataById(const char* ac, unsigned int* out);
    virtual int GetDataById(const char* ac, unsigned char* out, int length);
    virtual int GetDataById(const char* ac, unsigned char* out);
    virtual int GetDataById(const char* ac, bool* out);

    virtual int SetData(int address, std::uint64_t value, int memoryId);
    virtual int SetData(int address, unsigned int value, int memoryId);
    virtual int SetData(int address, const unsigned char* data, int length, int memoryId);
    virtual int SetData(int address, unsigned char value, int memoryId);

    virtual int SetDataById(const char* ac, const char* hex, int length);
    virtual int SetDataById(const char* ac, const std::string& hex);
    virtual int SetDataById(const char* ac, std::uint64_t value);
    virtual int SetDataById(const char* ac, unsigned int value);
    virtual int SetDataById(const char* ac, const unsigned char* data, int length);
    virtual int SetDataById(const char* ac, unsigned char value);
    virtual int SetDataById(const char* ac, bool value);
    // A bare text would silently convert to bool and set one bit; pass a std::string, or the
    // text with its length.
    int SetDataById(const char* ac, const char* hex) = delete;

    // ---- Given by the reader object ----

    virtual int ExecuteCommand(std::uint8_t controlByte) = 0;
    // Copies the last sent or received frame as text into `text` (room for `textSize`
    // characters, terminator included).
    virtual int GetLastFrames(const char* which, char* text, int textSize) = 0;
    virtual int SetPortHandle(int portHandle) = 0;
    virtual int GetPortHandle() = 0;
    virtual int SetFrameSupport(int mode) = 0;
    virtual int GetFrameSupport() = 0;
    virtual int SetReaderType(std::uint32_t readerType) = 0;
    // Copies the image element of `memoryId` from the document into the image; writes it.
    // Results of all four: 0, -121 null document, -106 a memory without an XML form, a count
    // or block size the image does not take, a byte that is not one hex byte; -206 a block
    // count below 1; or the document's error.
    virtual int LoadMemoryImage(int memoryId, ImageDocument* document);
    // The images that a reader configuration file holds, given by the reader object.
    virtual int LoadConfigImages(ImageDocument* document) = 0;
    virtual int StoreMemoryImage(int memoryId, ImageDocument* document);
    virtual int StoreConfigImages(ImageDocument* document) = 0;
    virtual int GetLastErrorCode() = 0;
    virtual int GetLastStatusByte() = 0;
    virtual const char* ErrorTextOf(int code) = 0;
    virtual int FormatErrorText(char* text, int code) = 0;
    virtual const char* StatusTextOf(std::uint8_t status) = 0;
    virtual int FormatStatusText(char* text, std::uint8_t status) = 0;

    // ---- Transponder tables (transponder_tables.h), given by the reader object ----

    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                              std::string* hexText) = 0;
    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                              unsigned char* buffer, int bufferLength) = 0;
    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id,
                              std::string* hexText) = 0;
    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id, char* text,
                              int textLength) = 0;
    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id,
                              std::uint64_t* value) = 0;
    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id,
                              unsigned int* value) = 0;
    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id, unsigned char* buffer,
                              int bufferLength) = 0;
    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id,
                              unsigned char* value) = 0;
    virtual int GetTableValue(int index, std::uint32_t table, TableDataId id, bool* value) = 0;
    virtual int SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                              std::string hexText) = 0;
    virtual int SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                              const unsigned char* data, int length) = 0;
    virtual int SetTableValue(int index, std::uint32_t table, TableDataId id,
                              std::string hexText) = 0;
    virtual int SetTableValue(int index, std::uint32_t table, TableDataId id,
                              std::uint64_t value) = 0;
    virtual int SetTableValue(int index, std::uint32_t table, TableDataId id,
                              unsigned int value) = 0;
    virtual int SetTableValue(int index, std::uint32_t table, TableDataId id,
                              unsigned char value) = 0;
    virtual int SetTableValue(int index, std::uint32_t table, TableDataId id, bool value) = 0;
    virtual int VerifyTableData(int index, std::uint32_t table, int firstBlock, int blockCount) = 0;
    virtual int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                 std::string text) = 0;
    virtual int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                 std::uint64_t value) = 0;
    virtual int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                 unsigned int value) = 0;
    virtual int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                 unsigned char value) = 0;
    virtual int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                                 bool value) = 0;
    virtual int ResizeTable(std::uint32_t table, int size) = 0;
    virtual int GetTableCapacity(std::uint32_t table) = 0;
    virtual int GetTableFill(std::uint32_t table) = 0;
    virtual int ClearTable(std::uint32_t table, int mode) = 0;

    // ---- Identity, layout and namespace ----

    std::uint8_t GetBusAddress() const { return busAddress_; }
    void SetBusAddress(std::uint8_t busAddress) { busAddress_ = busAddress; }
    // The handle of the reader's object inside the reader protocol library; 0 = none.
    int GetReaderHandle() const { return readerHandle_; }
    const char* GetFamilyName() const { return familyName_.c_str(); }
    const char* GetReaderName() const { return readerName_.c_str(); }
    std::uint32_t GetReaderType() const { return readerType_; }

    // Block size of memories 3, 4 and 30 (16, or 32 or 64 for some reader types).
    int GetConfigBlockSize() const { return configBlockSize_; }
    // The block size that access by access constant uses for `memoryId`; -113 for a memory
    // without an image.
    int GetBlockSize(int memoryId) const;
    // Blocks of the memory that its XML form writes; 0 for a memory without a count.
    int GetBlockCount(int memoryId) const;

    const ParameterNamespace& GetParameterNamespace() const { return parameterNamespace_; }

    // Looks `name` up in the parameter namespace. Absent: -150, also as the last error, and
    // `accessConstant` untouched. Present: the constant, turned to the working copy (memory 4)
    // unless `eeprom`; 0. Null `accessConstant`: -121.
    int GetAccessConstant(const std::string& name, std::string* accessConstant, bool eeprom);

protected:
    // The image of `memoryId`, or null for a memory without one.
    MemoryImage* ImageOf(int memoryId);
    const MemoryImage* ImageOf(int memoryId) const;

    void SetReaderHandle(int readerHandle) { readerHandle_ = readerHandle; }
    void SetFamilyName(std::string familyName) { familyName_ = std::move(familyName); }
    void SetReaderName(std::string readerName) { readerName_ = std::move(readerName); }
    void SetReaderTypeCode(std::uint32_t readerType) { readerType_ = readerType; }
    void SetConfigBlockSize(int blockSize) { configBlockSize_ = blockSize; }
    // Ignored for a memory without a count.
    void SetBlockCount(int memoryId, int count);
    ParameterNamespace& MutableParameterNamespace() { return parameterNamespace_; }

private:
    // Keeps `code` as the last error and answers it.
    int Refuse(int code) {
        SetLastErrorCode(code);
        return code;
    }

    // How a write by access constant lays its bytes into a configuration image, which decides
    // the blocks it flags.
    enum class WriteShape {
        kAtAddress,   // 8-bit and bool forms: the one byte at the address
        kContiguous,  // 32-bit form: the byte count, contiguous
        kForward,     // byte-array and hex forms: forward over the block ends
        kBackward,    // 64-bit form: backward over the block ends from the value's last byte
    };

    // First and last byte of an image that a successful write by access constant touched.
    struct TouchedBytes {
        std::int64_t first;
        std::int64_t last;
    };
    static TouchedBytes TouchedBy(WriteShape shape, const char* ac, int blockSize, int byteCount);

    // An image with the block size that access by access constant uses for it.
    struct Memory {
        MemoryImage* image = nullptr;
        int blockSize = 0;
    };
    // The image is null for a memory without one.
    Memory Resolve(int memoryId);

    template <typename Read>
    int ReadById(const char* ac, bool outputMissing, Read read);
    template <typename Write, typename AfterWrite>
    int WriteById(const char* ac, WriteShape shape, int byteCount, Write write,
                  AfterWrite afterWrite);
    // The 8-bit, 32-bit, 64-bit and bool forms, which also update the derived bits.
    template <typename Number>
    int WriteNumberById(const char* ac, WriteShape shape, Number value);
    template <typename Write>
    int WriteAtAddress(int address, int byteCount, int memoryId, Write write);

    // Derived configuration bits (derived_bits.cpp): after a number or bit write by access
    // constant into memory 3 or 4, recompute the bit that the written one drives for the
    // current reader type. The value itself is not used; the rules read the image.
    void UpdateDerivedBits(const char* ac, std::uint64_t value);
    // Hex string writes carry no bit field, so they never trigger a rule.
    void UpdateDerivedBitsForText(const char* ac, const std::string& text);

    MemoryImage configPermanent_;       // memory 3
    MemoryImage configWorking_;         // memory 4
    MemoryImage accConfigPermanent_;    // memory 5
    MemoryImage accConfigWorking_;      // memory 6
    MemoryImage transponderSerial_;     // memory 20
    MemoryImage transponderId_;         // memory 21
    MemoryImage transponderAccount_;    // memory 22
    MemoryImage transponderPublic_;     // memory 23
    MemoryImage transponderSecret_;     // memory 24
    MemoryImage transponderConfig_;     // memory 25
    MemoryImage transponderDate_;       // memory 26
    MemoryImage protocolData_;          // memory 10
    MemoryImage multijobProtocolData_;  // memory 11
    MemoryImage profileMask_;           // memory 30

    int readerHandle_ = 0;
    std::uint8_t busAddress_ = 255;
    std::string familyName_;
    std::string readerName_;
    std::uint32_t readerType_ = 0;
    ParameterNamespace parameterNamespace_;
    // One count each for memories 3, 4, 5, 6, 10, 11 and 20 to 26.
    std::array<int, 13> blockCounts_{};
    int configBlockSize_ = 16;
    int publicMemoryBlockSize_ = 4;
};
