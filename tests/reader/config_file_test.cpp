// The reader configuration and profile files of a reader module connected to simulated
// readers: what the file says about each kind of connection, a configuration read from one
// reader and written into a second one, and the profile file the module keeps.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/error_codes.h"
#include "tests/reader/module_fixture.h"
#include "tests/xml/xml_test_support.h"
#include "xml/reader_files.h"
#include "xml/reader_profile_file.h"

namespace {

using reader_test::ModuleTest;
using reader_test::Transport;

// The identifier that takes the block address before a single-block 0x80, and below it the one
// read before 0x81; ForEachBlock picks one of the two by control byte.
constexpr char kCfgReadAddress[] = "03 10 01 02 01 00 00";
constexpr char kCfgWriteAddress[] = "03 10 01 03 01 00 00";
// ORed into a block number to address the EEPROM copy instead of the RAM copy: block 5 is 0x85 in
// EEPROM and 0x05 in RAM.
constexpr std::uint8_t kEepromBit = 0x80;

// The bytes of a configuration block of the simulated reader that differ per reader, block
// and copy.
std::vector<std::uint8_t> BlockPattern(std::size_t size, int block, bool eeprom, int seed) {
    // Byte i is seed + 3 × block + i, plus 0x40 for the RAM copy, cut to eight bits: seed 0x10,
    // block 2 gives 0x16, 0x17, … in EEPROM and 0x56, 0x57, … in RAM, so two seeds or two copies
    // never match byte for byte.
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(seed + block * 3 + i + (eeprom ? 0 : 0x40));
    }
    return data;
}

class ConfigFileTest : public ModuleTest {
protected:
    // Both fixture modules are disconnected before the base teardown runs, but only when they
    // still hold a port, so a test that already disconnected is left alone.
    void TearDown() override {
        for (QSDM_VRXReaderModule* module : {&first_, &second_}) {
            if (module->GetPortType() != kPortNone) {
                module->Disconnect();
            }
        }
        ModuleTest::TearDown();
    }

    // The configuration blocks of the simulated reader `simulator` (EEPROM, and the RAM copy
    // when it has one): every block a pattern of its own.
    static void FillReader(sim::Simulator& simulator, int blocks, bool withRam, int seed) {
        // The block size comes from the simulated reader's own configuration memory, so the
        // pattern always fits whatever data size its type has.
        simulator.WithReader([&](sim::SimulatedReader& reader) {
            sim::ConfigMemory& config = reader.config();
            for (int block = 0; block < blocks; ++block) {
                config.Write(true, block, BlockPattern(config.dataSize(), block, true, seed));
                if (withRam) {
                    config.Write(false, block, BlockPattern(config.dataSize(), block, false, seed));
                }
            }
        });
    }

    // Runs 0x80 or 0x81 for every block of the EEPROM (and RAM) copy.
    static void ForEachBlock(QSDM_VRXReaderModule& module, std::uint8_t controlByte, int blocks,
                             bool withRam) {
        // All EEPROM blocks are run first, then, only when withRam is set, all RAM blocks, each
        // with its block address set just before the command.
        const char* address = controlByte == 0x80 ? kCfgReadAddress : kCfgWriteAddress;
        for (bool eeprom : {true, false}) {
            if (!eeprom && !withRam) {
                continue;
            }
            for (int block = 0; block < blocks; ++block) {
                const auto cfgAddress =
                    static_cast<std::uint8_t>(block | (eeprom ? kEepromBit : 0));
                ASSERT_GE(module.SetDataById(address, cfgAddress), 0);
                ASSERT_EQ(module.ExecuteCommand(controlByte), 0)
                    << "block " << block << (eeprom ? " EEPROM" : " RAM");
            }
        }
    }

    // Returns the text between the first opening tag and the first closing tag of that name, or
    // "(none)" when the opening tag is missing; tags carrying attributes are not matched.
    std::string Element(const std::string& text, const std::string& name) {
        const std::size_t start = text.find("<" + name + ">");
        if (start == std::string::npos) {
            return "(none)";
        }
        // Skips the name and its two angle brackets.
        const std::size_t from = start + name.size() + 2;
        return text.substr(from, text.find("</" + name + ">") - from);
    }

    // Scratch paths for the files written and read back; both modules are made with the XML file
    // kinds, so they can serialize configuration and profile files.
    xml_test::ScratchFolder files_;
    QSDM_VRXReaderModule first_{XmlReaderFileKinds()};
    QSDM_VRXReaderModule second_{XmlReaderFileKinds()};
};

TEST_F(ConfigFileTest, EachConnectionWritesItsOwnElementsAndTheImagesReadBack) {
    struct Case {
        Transport transport;
        std::vector<std::pair<std::string, std::string>> elements;
    };
    // The value Element returns when the file has no such element at all.
    const std::string absent = "(none)";
    const Case cases[] = {
        {Transport::kPty,
         {{"bus-address", "255"},
          {"com-port", "42"},
          {"communication-mode", "Serial"},
          {"protocol-frame-support", "advanced"},
          {"device-id", absent},
          {"host-address", absent}}},
        {Transport::kUsb,
         {{"device-id", "00010001"},
          {"communication-mode", "USB"},
          {"protocol-frame-support", absent},
          {"bus-address", absent}}},
        {Transport::kTcp,
         {{"host-address", "127.0.0.1"},
          {"communication-mode", "TCP"},
          {"protocol-frame-support", "advanced"},
          {"bus-address", absent},
          {"com-port", absent}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.transport));
        sim::Simulator& simulator = Start(Options(42), c.transport);
        // Every block of both copies is filled before the module reads them, so the images written
        // to the file hold known data.
        FillReader(simulator, 64, true, 0x10);
        QSDM_VRXReaderModule module(XmlReaderFileKinds());
        ASSERT_EQ(Connect(module, c.transport), 0);
        ASSERT_NE(module.ReadCompleteReaderInfo(1), nullptr);
        // Reads all 64 blocks of both copies into the module's images before the file is written;
        // images 3 and 4 are compared with what a fresh module loads below.
        ForEachBlock(module, 0x80, 64, true);
        const std::string path = files_.PathOf("reader.xml");
        // The false argument writes the file; the true argument at the fresh module loads it.
        ASSERT_EQ(module.SerializeConfigFile(false, path.c_str()), 0);
        EXPECT_EQ(module.GetLastErrorCode(), 0);
        const std::string text = xml_test::ReadBytes(path);
        EXPECT_EQ(Element(text, "reader-type"), "42");
        for (const auto& [name, value] : c.elements) {
            EXPECT_EQ(Element(text, name), value) << name;
        }
        if (c.transport == Transport::kTcp) {
            // Only the TCP/IP connection records the port, which has to be the simulator's own
            // port.
            EXPECT_EQ(Element(text, "port-number"), std::to_string(simulator.endpoints().tcpPort));
        }

        QSDM_VRXReaderModule fresh(XmlReaderFileKinds());
        ASSERT_EQ(fresh.SerializeConfigFile(true, path.c_str()), 0);
        EXPECT_EQ(fresh.GetReaderType(), 42u);
        for (int memoryId : {3, 4}) {
            std::vector<std::uint8_t> expected(4096), loaded(4096);
            ASSERT_EQ(module.GetData(0, expected.data(), 4096, memoryId), 0);
            ASSERT_EQ(fresh.GetData(0, loaded.data(), 4096, memoryId), 0);
            // The 64 blocks take the first 1024 bytes; the last byte of each 16-byte block, where
            // the block flags sit, is loaded as 3 whatever the source module held, and every other
            // byte as it was.
            for (int i = 0; i < 1024; ++i) {
                ASSERT_EQ(loaded[i], i % 16 == 15 ? 3 : expected[i])
                    << "memory " << memoryId << " byte " << i;
            }
        }
        module.Disconnect();
        // The simulator is dropped after each case so the next transport starts a new one.
        simulator_.reset();
    }
}

TEST_F(ConfigFileTest, AConfigurationSavedFromOneReaderIsWrittenIntoASecond) {
    for (const std::uint32_t type : {42u, 140u}) {
        SCOPED_TRACE(type);
        // A type-140 reader is handled without a RAM copy here, so only its EEPROM blocks are
        // filled, saved and written.
        const bool withRam = type != 140;
        sim::Simulator& source = Start(Options(type), Transport::kTcp);
        // The type number doubles as the seed, so the two types fill their blocks with different
        // bytes.
        FillReader(source, 64, withRam, static_cast<int>(type));
        sim::SimOptions targetOptions = Options(type);
        targetOptions.tcp = true;
        sim::Simulator target(targetOptions);
        // An empty string from Start means the second simulated reader is listening.
        ASSERT_EQ(target.Start(), "");

        ASSERT_EQ(Connect(first_, Transport::kTcp), 0);
        ASSERT_NE(first_.ReadCompleteReaderInfo(1), nullptr);
        ForEachBlock(first_, 0x80, 64, withRam);
        const std::string path = files_.PathOf("copy.xml");
        ASSERT_EQ(first_.SerializeConfigFile(false, path.c_str()), 0);
        // The RAM section shows up in the file exactly when the reader has a RAM copy.
        EXPECT_EQ(xml_test::ReadBytes(path).find("Reader RAM-Parameter") == std::string::npos,
                  !withRam);

        // second_ never reads from the target: its images and reader type come from the file
        // alone, and every 0x81 still has to return 0.
        ASSERT_EQ(second_.SerializeConfigFile(true, path.c_str()), 0);
        EXPECT_EQ(second_.GetReaderType(), type);
        ASSERT_EQ(second_.ConnectTcp("127.0.0.1", target.endpoints().tcpPort), 0);
        ForEachBlock(second_, 0x81, 64, withRam);
        // After the writes, every block of the target matches the source copy for copy.
        for (int block = 0; block < 64; ++block) {
            ASSERT_EQ(target.ConfigBlock(true, block), source.ConfigBlock(true, block))
                << "EEPROM block " << block;
            if (withRam) {
                ASSERT_EQ(target.ConfigBlock(false, block), source.ConfigBlock(false, block))
                    << "RAM block " << block;
            }
        }
        first_.Disconnect();
        second_.Disconnect();
        simulator_.reset();
    }
}

TEST_F(ConfigFileTest, TheModuleKeepsItsProfileFile) {
    Start(Options(42), Transport::kTcp);
    ASSERT_EQ(Connect(first_, Transport::kTcp), 0);
    ASSERT_NE(first_.ReadCompleteReaderInfo(1), nullptr);
    // The profile file belongs to the module, so changes made through this pointer are what the
    // module saves and loads.
    auto* profile = dynamic_cast<QSDM_ReaderProfileFile*>(first_.GetProfileFile());
    ASSERT_NE(profile, nullptr);
    profile->GetProfileData().customerIdPresent = true;
    profile->GetProfileData().customerId = 0x1234;
    const std::string path = files_.PathOf("profile.xml");
    ASSERT_EQ(first_.SerializeProfileModule(profile, false, path.c_str()), 0);

    // Reset clears the data, so the values checked next can only come back from the file.
    profile->GetProfileData().Reset();
    ASSERT_EQ(first_.SerializeProfileModule(profile, true, path.c_str()), 0);
    EXPECT_TRUE(profile->GetProfileData().customerIdPresent);
    EXPECT_EQ(profile->GetProfileData().customerId, 0x1234u);

    // Another reader type refuses the profile; a module made without files has none.
    QSDM_VRXReaderModule other(XmlReaderFileKinds());
    EXPECT_EQ(other.SerializeProfileModule(other.GetProfileFile(), true, path.c_str()),
              kQsdmErrWrongReaderType);
    // A module made without file kinds has no profile file, refuses the configuration file as not
    // supported, and reports a null profile as a null pointer.
    QSDM_VRXReaderModule bare;
    EXPECT_EQ(bare.GetProfileFile(), nullptr);
    EXPECT_EQ(bare.SerializeConfigFile(false, path.c_str()), kQsdmErrNotSupported);
    EXPECT_EQ(bare.SerializeProfileModule(bare.GetProfileFile(), false, path.c_str()),
              kQsdmErrNullPointer);
}

}  // namespace
