// Fixture of the wizard tests that need the library logs of a real serial connection: a
// simulated reader behind a pseudo-terminal on COM9, the reader object connected to it, and
// the test's own folder as the working directory, where the serial library writes its log.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "reader/qscom.h"
#include "sim/simulator.h"
#include "tests/wizard/wizard_fixture.h"

class SerialReaderFrameTest : public WizardFrameTest {
protected:
    static constexpr int kPortNumber = 9;
    static constexpr char kSerialLog[] = "QSCOM_LogFile_V03.04.00_COM9.txt";
    static constexpr char kProtocolLog[] = "qsvrx_log.txt";

    void SetUp() override {
        WizardFrameTest::SetUp();
        sim::SimOptions options;
        options.ptyLink = logFolder.File("ttyVORN");
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_EQ("", simulator->Start());
        setenv("VORN_COM9", options.ptyLink.c_str(), 1);
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(logFolder.Path());
        ASSERT_EQ(0, reader.ConnectSerial(kPortNumber));
    }
    void TearDown() override {
        reader.Disconnect();
        std::filesystem::current_path(previousDirectory);
        unsetenv("VORN_COM9");
        simulator.reset();
        WizardFrameTest::TearDown();
    }

    void SwitchSerialLogOn() {
        ASSERT_EQ(0, QSCOM_SetPortPara(reader.GetPortHandle(), "LogFile", "1"));
        ASSERT_TRUE(std::filesystem::exists(logFolder.File(kSerialLog)));
    }

    std::unique_ptr<sim::Simulator> simulator;
    std::filesystem::path previousDirectory;
};
