// Opening the firmware file for a run: both format versions, damaged images and partitions,
// stored checksums that cannot match, files of no known format, and reading twice.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/fwupdate/test_engine.h"
#include "tests/platform/temp_folder.h"
#include "tests/xml/firmware_file_generator.h"

namespace {

class OpenFirmwareFile : public testing::Test {
protected:
    // Every call writes the same file name, so each call replaces the file before and returns its
    // full path.
    std::string Write(const std::string& text) {
        folder_.Write("update.vorn.fw.xml", text);
        return folder_.File("update.vorn.fw.xml");
    }

    TempFolder folder_;
    fixture::TestEngine engine_;
};

// The CRC16 starts at 0xFFFF and is widened to 32 bits, so a case can set bits above the lowest
// 16.
std::uint32_t ImageCrc(const std::vector<std::uint8_t>& data) {
    return fwtest::ReferenceCrc16(0xFFFF, data.data(), data.size());
}

TEST_F(OpenFirmwareFile, ReadsAndVerifiesBothFormats) {
    for (const int format : {1, 2}) {
        // Setting -1 first means the GetLastError of 0 below can only come from this open clearing
        // it.
        engine_.SetLastError(-1);
        const fwtest::GenFile file = fwtest::TypicalFile(format);
        ASSERT_EQ(engine_.OpenFirmwareFile(Write(fwtest::GenerateFirmwareFile(file))), 0) << format;
        EXPECT_EQ(engine_.GetLastError(), 0);
        // The typical file holds two parts: the RF controller's data must match the generated
        // data, and the access controller carries two partitions.
        ASSERT_EQ(engine_.Parts().size(), 2u);
        EXPECT_EQ(engine_.Parts().find(kFwControllerRfc)->second->data, file.controllers[0].data);
        EXPECT_EQ(engine_.Parts().find(kFwControllerAcc)->second->partitionData.size(), 2u);
    }
}

TEST_F(OpenFirmwareFile, RefusesDamagedImages) {
    const struct {
        const char* name;
        std::function<void(fwtest::GenFile&)> damage;
        int result;
    } cases[] = {
        {"image of a whole part",
         [](fwtest::GenFile& file) {
             auto& rfc = file.controllers[0];
             // XOR with 0x0100 flips bit 8 of the stored checksum; the data stays intact.
             rfc.checksum = ImageCrc(rfc.data) ^ 0x0100;
         },
         -400},
        {"second partition only",
         [](fwtest::GenFile& file) {
             auto& partition = file.controllers[1].partitions[0];  // number 2
             partition.checksum = ImageCrc(partition.data) ^ 1;
         },
         -400},
        {"stored checksum above 16 bits",
         [](fwtest::GenFile& file) {
             auto& rfc = file.controllers[0];
             // Adding 0x10000 leaves the lowest 16 bits equal to the true CRC, yet the file is
             // still refused, so all the stored bits are compared.
             rfc.checksum = ImageCrc(rfc.data) + 0x10000;
         },
         -400},
    };
    for (const auto& test : cases) {
        fwtest::GenFile file = fwtest::TypicalFile(2);
        test.damage(file);
        // Each damage must give -400, both as the return value and as the last error.
        EXPECT_EQ(engine_.OpenFirmwareFile(Write(fwtest::GenerateFirmwareFile(file))), test.result)
            << test.name;
        EXPECT_EQ(engine_.GetLastError(), test.result) << test.name;
    }
}

TEST_F(OpenFirmwareFile, PassesOnTheReadersErrors) {
    // A document with another root element gives -427, and that same code is kept as the last
    // error.
    EXPECT_EQ(engine_.OpenFirmwareFile(Write("<?xml version=\"1.0\"?>\r\n<other/>\r\n")), -427);
    EXPECT_EQ(engine_.GetLastError(), -427);

    fwtest::GenFile file = fwtest::TypicalFile(1);
    // Only the document checksum is spoiled, by flipping its lowest bit, and -146 is passed on
    // unchanged.
    file.checksum = fwtest::DocumentChecksum(file) ^ 1;
    EXPECT_EQ(engine_.OpenFirmwareFile(Write(fwtest::GenerateFirmwareFile(file))), -146);
    EXPECT_EQ(engine_.GetLastError(), -146);
}

TEST_F(OpenFirmwareFile, ReadingTwiceKeepsTheParserAndGivesTheSameParts) {
    const std::string path = Write(fwtest::GenerateFirmwareFile(fwtest::TypicalFile(2)));
    ASSERT_EQ(engine_.OpenFirmwareFile(path), 0);
    const QSDM_XmlParser_Base* parser = engine_.Parser();
    std::vector<FwUpdControllerPart> firstParts;
    // Copies are taken because Parts() maps to pointers, and the second open may change what they
    // point to.
    for (const auto& [type, part] : engine_.Parts()) {
        firstParts.push_back(*part);
    }
    ASSERT_EQ(engine_.OpenFirmwareFile(path), 0);
    // The second open must keep the same parser object, not build a new one.
    EXPECT_EQ(engine_.Parser(), parser);
    std::vector<FwUpdControllerPart> secondParts;
    for (const auto& [type, part] : engine_.Parts()) {
        secondParts.push_back(*part);
    }
    EXPECT_EQ(secondParts, firstParts);
}

}  // namespace
