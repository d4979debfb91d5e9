// Readers simulated by vorn-reader-sim in a process of their own, one on each kind of port,
// connected, found, identified and reported as the wizard does it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "reader/qsdm_vrx_reader_module.h"
#include "reader/reader_info_report.h"
#include "tests/maker/sim_fixture.h"
#include "tests/reader/golden_text.h"
#include "tests/reader/module_fixture.h"
#include "tests/sim/sim_process.h"

namespace reader_test {
namespace {

using vorn_test::SimProcess;

// Each test starts its own simulator process; the temporary folder holds the pty link or USB bus
// it is given.
class ReaderProcess : public ::testing::Test {
protected:
    // Identifies the connected reader, checks its type and its report, and disconnects.
    void ExpectIdentifiedAndReported(std::uint32_t readerType) {
        // A null result means the read failed, and the text of the last error code is printed with
        // the failure.
        ASSERT_NE(module_.ReadCompleteReaderInfo(kFrameStandard), nullptr)
            << module_.ErrorTextOf(module_.GetLastErrorCode());
        EXPECT_EQ(module_.GetReaderType(), readerType);
        std::string text;
        QsdmVrxReport_ReaderInfo report(&module_);
        // The report text is compared with a golden file named after the type, such as
        // reader_info_type55.txt.
        ASSERT_EQ(report.ReportPage(0xFF, text), 0);
        ExpectGoldenText(text, "reader_info_type" + std::to_string(readerType) + ".txt");
        EXPECT_EQ(module_.Disconnect(), 0);
    }

    vorn_test::TempFolder folder_;
    QSDM_VRXReaderModule module_;
};

TEST_F(ReaderProcess, OnTcp) {
    // Port 0 lets the process pick a free port, which PortAfter then reads from its error output
    // after "tcp".
    SimProcess sim(VORN_SIM_PROGRAM, {"--type", "55", "--tcp", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready()) << sim.errors();
    ASSERT_EQ(module_.ConnectTcp("127.0.0.1", vorn_test::PortAfter(sim.errors(), "tcp")), 0);
    ExpectIdentifiedAndReported(55);
}

TEST_F(ReaderProcess, OnASerialPortAtASpeedFoundBySearching) {
    const std::string link = folder_ / "reader";
    SimProcess sim(VORN_SIM_PROGRAM, {"--type", "42", "--pty", link, "--baud", "115200"});
    ASSERT_TRUE(sim.ready()) << sim.errors();
    // Points port 7 at the pty link for this scope. ScanSerialSettings then has to find the 115200
    // baud the simulator was started with.
    const SerialPortSetting port(7, link);
    ASSERT_EQ(module_.ConnectSerial(7), 0);
    ASSERT_EQ(module_.ScanSerialSettings(nullptr, 300, 3, nullptr, nullptr), 0);
    std::string baud;
    EXPECT_EQ(module_.GetPortParameter("baud", baud), 0);
    EXPECT_EQ(baud, "115200");
    ExpectIdentifiedAndReported(42);
}

TEST_F(ReaderProcess, OnTheUsbBus) {
    SimProcess sim(VORN_SIM_PROGRAM,
                   {"--type", "93", "--usb-bus", folder_.path(), "--device-id", "00010001"});
    ASSERT_TRUE(sim.ready()) << sim.errors();
    ::setenv("VORN_USB_BUS", folder_.path().c_str(), 1);
    // 0x00010001 is the device id given to the simulator as "00010001".
    ASSERT_EQ(module_.ConnectUsb(0x00010001), 0);
    ExpectIdentifiedAndReported(93);
    ::unsetenv("VORN_USB_BUS");
}

}  // namespace
}  // namespace reader_test
