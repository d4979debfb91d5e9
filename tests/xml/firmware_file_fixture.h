// A fixture for the firmware file tests: a temporary folder for the files, a holder, and
// short forms of selecting the parser and reading a file whole or header only.
//
// Thread-safety: one test at a time per fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datamodel/program_keys.h"
#include "tests/xml/firmware_file_generator.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_file.h"

namespace fwtest {

enum class ReadKind { kWhole, kHeaderOnly };

class FirmwareFileTest : public ::testing::Test {
protected:
    FirmwareFileTest();
    ~FirmwareFileTest() override;

    // Writes `text` into the temporary folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& text);
    std::string ReadFileText(const std::string& path);

    // Selects the parser for `path` (which must succeed) and reads it with the program's key.
    int Read(const std::string& path, ReadKind kind, bool verify = true);
    int ReadText(const std::string& text, ReadKind kind, bool verify = true) {
        return Read(WriteFile("input.vorn.fw.xml", text), kind, verify);
    }
    QSDM_XmlParser_FirmwareUpdateFileCommon& Parser();

    // Reads `text` with a parser of the given format version made for the holder, without
    // the parser selection, so that the parser's own checks are seen.
    int ReadAs(int format, const std::string& text, ReadKind kind, bool verify = true);

    static const std::string& Key() { return program_keys::FirmwareFileKey(); }

    // Whether every data block that the holder read matches its stored CRC-16 (start
    // 0xFFFF), as the update engine demands before it flashes; computed with the generator's
    // own CRC.
    bool DataBlocksMatchTheirCrcs() const;

    std::filesystem::path folder_;
    QSDM_FwUpdBase holder_;
};

}  // namespace fwtest
