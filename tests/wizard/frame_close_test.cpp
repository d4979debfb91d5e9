// Cancel and Finish: a running worker is stopped first; the library logs that the wizard
// switched on are switched off and deleted (the serial library's only after the port is
// closed); the settings go back into the engine; the reader is disconnected. Logs
// that are not active are left alone. The window manager's close request (the title bar's
// close button, Alt+F4) does the same.
#include <filesystem>

#include "tests/ui/desktop_input.h"
#include "tests/wizard/close_recorder.h"
#include "tests/wizard/serial_reader_fixture.h"

namespace {

// A reader on a serial port (a simulated one behind a pseudo-terminal), with the serial
// library's log written into the working directory, which the test makes its own folder.
class FrameCloseTest : public SerialReaderFrameTest {
protected:
    void SetUp() override {
        SerialReaderFrameTest::SetUp();
        logFolder.Write(kProtocolLog, "protocol\n");
    }
    // Both library logs on, as the wizard switched them on.
    void SwitchBothLogsOn() {
        SwitchSerialLogOn();
        engine->settings.protocolLogActive = true;
        engine->settings.portLogActive = true;
        engine->protocolLogPath = logFolder.File(kProtocolLog);
    }
    // What closing does then, in order: the serial log's file only after the port is closed.
    const std::vector<CloseStep> closingSteps{
        {"qsvrx LogFile=0", true}, {kProtocolLog, true}, {"LogFile=0", true}, {kSerialLog, false}};
};

TEST_F(FrameCloseTest, CancelDeletesTheActiveLogsTheSerialOneAfterTheDisconnect) {
    SwitchBothLogsOn();
    engine->portLogPath = "kept before";
    const CloseRecorder recorder(kPortNumber);
    RunWizard([&] {
        Click(IDC_NEXT);
        ClickCancel();
    });
    EXPECT_EQ(closingSteps, recorder.Steps());
    EXPECT_FALSE(std::filesystem::exists(logFolder.File(kProtocolLog)));
    EXPECT_FALSE(std::filesystem::exists(logFolder.File(kSerialLog)));
    EXPECT_FALSE(g_ConnectionSettings.protocolLogActive);
    EXPECT_FALSE(g_ConnectionSettings.portLogActive);
    EXPECT_EQ("", engine->protocolLogPath);
    EXPECT_EQ("", engine->portLogPath);
    EXPECT_FALSE(engine->settings.protocolLogActive);
    EXPECT_FALSE(reader.IsConnected());
}

TEST_F(FrameCloseTest, TheWindowManagersCloseRequestIsCancel) {
    SwitchBothLogsOn();
    const CloseRecorder recorder(kPortNumber);
    const INT_PTR result = RunWizard([&] {
        Click(IDC_NEXT);
        ASSERT_TRUE(desktop::RequestClose(*frame));
        EXPECT_FALSE(frame->IsWindowVisible());
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(closingSteps, recorder.Steps());
    EXPECT_FALSE(std::filesystem::exists(logFolder.File(kSerialLog)));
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
