// vorn-sample-firmware: its files verify with the independent check and with the system's
// reader, and their images are well-formed records of the form the update engine decodes for
// the reader type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/xml/firmware_file_fixture.h"
#include "tests/xml/independent_firmware_check.h"

namespace fwtest {
namespace {

// kBytes is a raw image whose size is its byte count. The other three are text records whose data
// must be decoded to be counted.
enum class Form { kBytes, kS2, kS3, kIntelHex };

std::uint32_t Hex(const std::string& line, std::size_t pos, std::size_t digits) {
    return static_cast<std::uint32_t>(std::stoul(line.substr(pos, digits), nullptr, 16));
}

// The number of image bytes in S-record or Intel HEX text, or -1 when a record is malformed,
// its check byte is wrong, or the data records do not follow each other without gaps.
long RecordImageSize(const std::vector<std::uint8_t>& bytes, Form form) {
    const std::string text(bytes.begin(), bytes.end());
    long size = 0;
    std::uint64_t expected = 0;
    bool first = true;
    std::size_t start = 0;
    bool ended = false;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            return -1;
        }
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        const bool intel = form == Form::kIntelHex;
        // 11 characters is the shortest Intel HEX record (colon, count, four address digits, type,
        // check byte). Any line after an end record is also refused.
        if (line.size() < 11 || line[0] != (intel ? ':' : 'S') || ended) {
            return -1;
        }
        const std::size_t count = Hex(line, intel ? 1 : 2, 2);
        // An S-record count covers the address, data and check byte, while an Intel count covers
        // data only, so 4 is added for the count, address and type bytes. Either way payload + 1
        // bytes follow the start code, e.g. an Intel count of 0x10 gives 1 + 2 * 21 = 43
        // characters.
        const std::size_t payload = intel ? count + 4 : count;
        if (line.size() != (intel ? 1 : 2) + 2 * (payload + 1)) {
            return -1;
        }
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i <= payload; ++i) {
            sum += Hex(line, (intel ? 1 : 2) + 2 * i, 2);
        }
        // S-records store the one's complement of the sum, so all bytes together end in 0xFF.
        // Intel HEX stores the two's complement, so they end in 0x00.
        if ((sum & 0xFF) != (intel ? 0x00u : 0xFFu)) {
            return -1;
        }
        // Turns the Intel type byte into a digit character so both forms compare as characters,
        // e.g. type 04 becomes '4'.
        const char type = intel ? static_cast<char>('0' + Hex(line, 7, 2)) : line[1];
        const char dataType = intel ? '0' : form == Form::kS2 ? '2' : '3';
        const char endType = intel ? '1' : form == Form::kS2 ? '8' : '7';
        if (type == dataType) {
            const std::size_t width = intel ? 2 : form == Form::kS2 ? 3 : 4;
            const std::uint64_t address = Hex(line, intel ? 3 : 4, 2 * width);
            // S-record data is the count less the address and the check byte, e.g. S2 with count
            // 0x14: 20 - 3 - 1 = 16 bytes.
            const std::size_t data = intel ? count : count - width - 1;
            // Intel HEX addresses are the low 16 bits within the current segment.
            const std::uint64_t mask = intel ? 0xFFFF : UINT64_MAX;
            // Each data record must start where the previous one ended. For Intel HEX only the low
            // 16 bits are compared, e.g. 16 bytes at 0xFFF0 expect 0x10000, which a following
            // record at 0x0000 satisfies.
            if (!first && (address & mask) != (expected & mask)) {
                return -1;
            }
            first = false;
            expected = address + data;
            size += static_cast<long>(data);
        } else if (type == endType) {
            ended = true;
        } else if (type != '0' && !(intel && type == '4')) {
            return -1;
        }
    }
    // Text without an end record is malformed even if every line checked.
    return ended ? size : -1;
}

struct ToolCase {
    const char* name;
    std::string arguments;
    // Listed in the order the controllers appear in the written file.
    std::vector<std::pair<std::uint32_t, Form>> parts;  // controller type and its form
    // Whether the file's last controller is expected to carry partitions.
    bool partitioned = false;
};

class SampleFirmwareTool : public FirmwareFileTest, public ::testing::WithParamInterface<ToolCase> {
protected:
    // Both paths are single-quoted for the shell and all output is discarded. The answer is the
    // tool's exit code, or -1 when it did not exit normally.
    int Run(const std::string& arguments) {
        const std::string command = std::string("'") + VORN_SAMPLE_FIRMWARE_TOOL + "' " +
                                    arguments + " --out '" + folder_.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_P(SampleFirmwareTool, WritesFilesThatVerifyWithRecordsOfTheRightForm) {
    const ToolCase& tool = GetParam();
    ASSERT_EQ(Run(tool.arguments + " --image-size 5000"), 0);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        files.push_back(entry.path().string());
    }
    // Every run in this suite is expected to leave exactly two files in the folder.
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const IndependentCheck check = CheckFirmwareFileIndependently(path);
        ASSERT_EQ(check.error, "");
        EXPECT_TRUE(check.documentChecksumMatches);
        EXPECT_TRUE(check.dataCrcsMatch);
        ASSERT_EQ(check.images.size(), tool.parts.size());
        for (std::size_t i = 0; i < tool.parts.size(); ++i) {
            EXPECT_EQ(check.content.controllers[i].type, tool.parts[i].first);
            const Form form = tool.parts[i].second;
            // Raw images are compared by their length, record images by the data bytes decoded
            // from their text.
            const long size = form == Form::kBytes ? static_cast<long>(check.images[i].size())
                                                   : RecordImageSize(check.images[i], form);
            EXPECT_EQ(size, 5000) << "part " << i;
        }
        EXPECT_EQ(!check.content.controllers.back().partitions.empty(), tool.partitioned);

        // Besides the independent check, each file must also read with the system's own reader,
        // both whole and header only.
        ASSERT_EQ(Read(path, ReadKind::kWhole), 0);
        EXPECT_TRUE(DataBlocksMatchTheirCrcs());
        ASSERT_EQ(Read(path, ReadKind::kHeaderOnly), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReaderTypes, SampleFirmwareTool,
    ::testing::Values(ToolCase{"RfcAsS2", "--type 83", {{2, Form::kS2}}},
                      ToolCase{"RfcAsS3", "--type 89", {{2, Form::kS3}}},
                      ToolCase{"RfcAsBytes", "--type 607", {{2, Form::kBytes}}},
                      ToolCase{"AccInPartitions",
                               "--type 44 --partitions 3",
                               {{2, Form::kBytes}, {3, Form::kBytes}},
                               true},
                      ToolCase{"KeyboardAsIntelHex",
                               "--type 84 --controllers 2,4,5",
                               {{2, Form::kS2}, {4, Form::kS2}, {5, Form::kIntelHex}}},
                      ToolCase{"FpgaAndModuleBank",
                               "--type 42 --controllers 1,2,0x60011",
                               {{1, Form::kBytes}, {2, Form::kS2}, {0x60011, Form::kS3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// These tests use TEST_F and never call GetParam, so they need only Run and the folder.
class SampleFirmwareOptions : public SampleFirmwareTool {};

TEST_F(SampleFirmwareOptions, SeedControllerVersionAndLargeIntelHexImages) {
    ASSERT_EQ(Run("--type 100 --controllers 5 --image-size 200000 --seed 7 "
                  "--controller-version 3.1.4"),
              0);
    const std::string path = (folder_ / "sample_type100_v1.vorn.fw.xml").string();
    const IndependentCheck first = CheckFirmwareFileIndependently(path);
    ASSERT_TRUE(first.documentChecksumMatches && first.dataCrcsMatch);
    EXPECT_EQ(first.content.controllers[0].firmwareVersion, "3.1.4");
    EXPECT_EQ(RecordImageSize(first.images[0], Form::kIntelHex), 200000);

    // The image follows from the seed and the version that it carries (stamped at its start).
    ASSERT_EQ(Run("--type 100 --controllers 5 --image-size 200000 --seed 7 "
                  "--controller-version 3.1.4"),
              0);
    // Running again with the same options must give identical images. Changing only the seed or
    // only the version must change them.
    EXPECT_EQ(CheckFirmwareFileIndependently(path).images, first.images);
    for (const char* other :
         {"--seed 8 --controller-version 3.1.4", "--seed 7 --controller-version 3.1.5"}) {
        ASSERT_EQ(Run(std::string("--type 100 --controllers 5 --image-size 200000 ") + other), 0);
        EXPECT_NE(CheckFirmwareFileIndependently(path).images, first.images) << other;
    }
}

// 863 is 0x35F, whose high byte 3 is the expected assembly.
TEST_F(SampleFirmwareOptions, Version2FileNamesTheTypeHighByteAsAssembly) {
    ASSERT_EQ(Run("--type 863 --reader-revisions 1,2 --port-types 0x14"), 0);
    const IndependentCheck check =
        CheckFirmwareFileIndependently((folder_ / "sample_type863_v2.vorn.fw.xml").string());
    EXPECT_EQ(check.content.readerAssemblies, (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(check.content.readerRevisions, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(check.content.portTypes, (std::vector<std::string>{"TCP", "LAN", "USB"}));
}

TEST_F(SampleFirmwareOptions, BanksRegionSubTypesAndAccReset) {
    ASSERT_EQ(Run("--type 45 --banks 1,2 --region 2 --sub-type 5,6 --acc-reset 1"), 0);
    const IndependentCheck check =
        CheckFirmwareFileIndependently((folder_ / "sample_type45_v2.vorn.fw.xml").string());
    ASSERT_TRUE(check.documentChecksumMatches && check.dataCrcsMatch);
    EXPECT_EQ(check.content.region, std::optional<std::uint32_t>(2));
    ASSERT_EQ(check.content.controllers.size(), 2u);
    // The controllers follow the order of --banks and --sub-type, so part 0 is bank 1 with sub
    // type 5, and part 1 is bank 2 with sub type 6.
    for (std::size_t part = 0; part < 2; ++part) {
        const GenController& controller = check.content.controllers[part];
        EXPECT_EQ(controller.type, 2u);
        EXPECT_EQ(controller.bank, static_cast<std::uint32_t>(part + 1));
        EXPECT_EQ(controller.subType, part + 5u);
        EXPECT_EQ(controller.accReset, 1u);
    }
    // Each bank has an image of its own.
    EXPECT_NE(check.images[0], check.images[1]);
}

TEST_F(SampleFirmwareOptions, BadCommandLinesAreRefusedWithoutFiles) {
    for (const std::string& arguments :
         {"--type 83 --controller-version " + std::string(64, '1'), std::string("--type 0"),
          std::string("--type 83 --image-size 0"), std::string("--type 83 --controllers 11"),
          std::string("--type 83 --cpu-info 1,2,3"), std::string("--type 83 --seed x"),
          std::string("--type 83 --reader-revisions 256"), std::string("--type 45 --banks 1,x"),
          std::string("--type 93 --region 4"), std::string("--type 42 --acc-reset 2"),
          std::string("--out-of-options 1")}) {
        // Every refused command line must exit with 2.
        EXPECT_EQ(Run(arguments), 2) << arguments;
    }
    // No refused run may leave a file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
}  // namespace fwtest
