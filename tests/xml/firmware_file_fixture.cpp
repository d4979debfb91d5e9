/*
 * Each test gets a fresh temporary folder that is removed again on destruction, with helpers to
 * write input files into it and read files back byte for byte. Read lets the holder choose the
 * parser from the file and then drives that shared parser, while ReadAs builds a parser of a given
 * format on the same holder. After a read, DataBlocksMatchTheirCrcs checks every block the holder
 * keeps against its stored CRC-16.
 */
#include "tests/xml/firmware_file_fixture.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace fwtest {

FirmwareFileTest::FirmwareFileTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fwfile-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, which is why the writable data()
    // is passed.
    folder_ = mkdtemp(pattern.data());
}

FirmwareFileTest::~FirmwareFileTest() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(folder_, ignored);
}

std::string FirmwareFileTest::WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (folder_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string FirmwareFileTest::ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int FirmwareFileTest::Read(const std::string& path, ReadKind kind, bool verify) {
    // A nonzero result from selection is returned as is, and the parser is not touched.
    const int selected = holder_.SelectFirmwareFileParser(path);
    if (selected != 0) {
        return selected;
    }
    Parser().SetVerifyChecksum(verify);
    if (kind == ReadKind::kHeaderOnly) {
        return Parser().ReadHeaderOnly(path, "", "", Key(), false);
    }
    // Only this path turns on data-block reading; ReadAs leaves that setting at the parser's
    // default.
    Parser().SetReadDataBlocks(true);
    return Parser().ReadDocument(path, "", "", Key());
}

int FirmwareFileTest::ReadAs(int format, const std::string& text, ReadKind kind, bool verify) {
    const std::string path = WriteFile("input.vorn.fw.xml", text);
    std::unique_ptr<QSDM_XmlParser_FirmwareUpdateFileCommon> parser;
    if (format == 1) {
        parser = std::make_unique<QSDM_XmlParser_ReaderFirmwareUpdateFile>(holder_);
    } else {
        parser = std::make_unique<QSDM_XmlParser_ReaderFirmwareUpdateFileV2>(holder_);
    }
    parser->SetVerifyChecksum(verify);
    if (kind == ReadKind::kHeaderOnly) {
        return parser->ReadHeaderOnly(path, "", "", Key(), false);
    }
    return parser->ReadDocument(path, "", "", Key());
}

bool FirmwareFileTest::DataBlocksMatchTheirCrcs() const {
    const auto matches = [](const std::vector<std::uint8_t>& data, std::uint32_t stored) {
        // Each stored value is compared with a CRC-16 computed from an initial value of 0xFFFF.
        return ReferenceCrc16(0xFFFF, data.data(), data.size()) == stored;
    };
    for (const auto& [type, part] : holder_.Parts()) {
        // Parts with partitions skip the whole-data check and are checked per partition instead;
        // at() throws if a partition has no stored checksum.
        if (!part->hasPartitions && !matches(part->data, part->checksum)) {
            return false;
        }
        for (const auto& [number, data] : part->partitionData) {
            if (!matches(data, part->partitionChecksum.at(number))) {
                return false;
            }
        }
    }
    return true;
}

QSDM_XmlParser_FirmwareUpdateFileCommon& FirmwareFileTest::Parser() {
    // The expectation records a test failure when the holder's parser is not of the common
    // firmware-file type.
    auto* parser = dynamic_cast<QSDM_XmlParser_FirmwareUpdateFileCommon*>(holder_.Parser());
    EXPECT_NE(parser, nullptr);
    return *parser;
}

}  // namespace fwtest
