// Cancel and Finish: a running worker is stopped first; the library logs that the wizard
// switched on are deleted (the serial library's only after its log is switched off and the
// port is closed); the settings go back into the engine; the reader is disconnected. Logs
// that are not active are left alone.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "reader/qscom.h"
#include "sim/simulator.h"
#include "tests/wizard/close_recorder.h"
#include "tests/wizard/wizard_fixture.h"

namespace {

constexpr int kPortNumber = 9;
constexpr char kSerialLog[] = "QSCOM_LogFile_V03.04.00_COM9.txt";
constexpr char kProtocolLog[] = "qsvrx_log.txt";

// A reader on a serial port (a simulated one behind a pseudo-terminal), with the serial
// library's log written into the working directory, which the test makes its own folder.
class FrameCloseTest : public WizardFrameTest {
protected:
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
        logFolder.Write(kProtocolLog, "protocol\n");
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

TEST_F(FrameCloseTest, CancelDeletesTheActiveLogsTheSerialOneAfterTheDisconnect) {
    SwitchSerialLogOn();
    engine->settings.protocolLogActive = true;
    engine->settings.portLogActive = true;
    engine->protocolLogPath = logFolder.File(kProtocolLog);
    engine->portLogPath = "kept before";
    const CloseRecorder recorder(kPortNumber);
    RunWizard([&] {
        Click(IDC_NEXT);
        ClickCancel();
    });
    EXPECT_EQ(
        (std::vector<CloseStep>{{kProtocolLog, true}, {"LogFile=0", true}, {kSerialLog, false}}),
        recorder.Steps());
    EXPECT_FALSE(std::filesystem::exists(logFolder.File(kProtocolLog)));
    EXPECT_FALSE(std::filesystem::exists(logFolder.File(kSerialLog)));
    EXPECT_FALSE(g_ConnectionSettings.protocolLogActive);
    EXPECT_FALSE(g_ConnectionSettings.portLogActive);
    EXPECT_EQ("", engine->protocolLogPath);
    EXPECT_EQ("", engine->portLogPath);
    EXPECT_FALSE(engine->settings.protocolLogActive);
    EXPECT_FALSE(reader.IsConnected());
}

TEST_F(FrameCloseTest, CancelLeavesLogsThatAreNotActiveAndStillDisconnects) {
    SwitchSerialLogOn();
    const CloseRecorder recorder(kPortNumber);
    RunWizard([&] { ClickCancel(); });
    EXPECT_TRUE(recorder.Steps().empty());
    EXPECT_TRUE(std::filesystem::exists(logFolder.File(kProtocolLog)));
    EXPECT_TRUE(std::filesystem::exists(logFolder.File(kSerialLog)));
    EXPECT_FALSE(reader.IsConnected());
}

}  // namespace
