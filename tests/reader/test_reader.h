// The reader object as the tests drive it: a library reader object can be attached, the
// images read directly, and a fake hardware type put where 0x65 leaves it.
#pragma once

#include <cstdint>

#include "reader/qsdm_vrx_reader.h"
#include "reader/qsvrx.h"

class TestReader : public QSDM_VRXReader {
public:
    ~TestReader() override {
        if (GetReaderHandle() != 0) {
            QSVRX_DeleteReader(GetReaderHandle());
        }
    }
    // Makes a library reader object for the given port handle (0: none) and attaches it.
    int AttachLibraryReader(int portHandle) {
        const int handle = QSVRX_NewReader(0);
        SetReaderHandle(handle);
        return handle > 0 ? SetPortHandle(portHandle) : handle;
    }
    MemoryImage& Image(int memoryId) { return *ImageOf(memoryId); }
    void SetHardwareType(std::uint8_t hardwareType) {
        SetDataById("03 10 05 03 01 00 00", hardwareType);
    }
    TransponderTables& MutableTables() { return MutableTransponderTables(); }
    using QSDM_VRXReader::SetReaderHandle;
};
