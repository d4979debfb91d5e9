// An update engine over the application's reader object, for the tests and benchmarks of the
// flash procedures.
//
// Thread-safety: as the engine's.
#pragma once

#include <string>

#include "fwupdate/fwupd_module.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace flash_fixture {

// An engine whose reader-object calls go to the application's reader object.
class ReaderEngine : public QSDM_FwUpdModule {
public:
    explicit ReaderEngine(QSDM_VRXReaderModule* reader) : QSDM_FwUpdModule(reader) {}

protected:
    int ReaderHandle() override { return readerObject->GetReaderHandle(); }
    int ReaderPortHandle() override { return readerObject->GetPortHandle(); }
    std::uint8_t ReaderBusAddress() override { return readerObject->GetBusAddress(); }
    unsigned ReaderType() override { return readerObject->GetReaderType(); }
    std::string ReaderTypeName() override { return readerObject->GetReaderTypeName(); }
    int ReadPortParameter(const char* key, std::string& value) override {
        return readerObject->GetPortParameter(key, value);
    }
    int ReaderErrorText(std::string& text, int code) override {
        char buffer[kReaderTextCapacity] = {};
        const int result = readerObject->FormatErrorText(buffer, code);
        text = buffer;
        return result;
    }
    std::string ReaderInfoReport() override { return {}; }
};

}  // namespace flash_fixture
