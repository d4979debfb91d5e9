// The simulated reader's bootloader terminal on a serial line, driven through the serial
// library: it hears only what is sent at its own 38400 8N1 (a pseudo-terminal carries the
// baud rate alone, a network serial port the frame too), so a "RESET" typed at the reader's
// own settings is no RESET, while the line end written just before the program goes back to
// them is heard at the speed it was written at.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/qscom.h"
#include "tests/maker/sim_fixture.h"
#include "tests/sim/flash_frames.h"

namespace {

constexpr int kPortNumber = 31;
constexpr std::uint32_t kTerminalType = 61;

struct LineCase {
    bool networkSerial;
    long baud;  // the reader's own line
    const char* frame;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << (c.networkSerial ? "RFC 2217 " : "pty ") << c.baud << " " << c.frame;
}

class TerminalOnSerialLine : public ::testing::TestWithParam<LineCase> {
protected:
    void SetUp() override {
        const LineCase& c = GetParam();
        sim::SimOptions options;
        options.readerType = kTerminalType;
        options.baud = c.baud;
        options.frame = c.frame;
        options.rebootMs = 50;
        options.terminalNcgMs = 60000;
        if (c.networkSerial) {
            options.rfc2217 = true;
        } else {
            options.ptyLink = folder_ / "reader";
        }
        simulator_ = vorn_test::StartSimulator(options);
        const std::string path =
            c.networkSerial
                ? "rfc2217://127.0.0.1:" + std::to_string(simulator_->endpoints().rfc2217Port)
                : options.ptyLink;
        ::setenv(variable_.c_str(), path.c_str(), 1);
        port_ = QSCOM_OpenPort(std::to_string(kPortNumber).c_str());
        ASSERT_GT(port_, 0);
        ASSERT_EQ(QSCOM_SetPortPara(port_, "Timeout", "300"), 0);
        SetLine(ReaderLine());
        vorn_test::ReaderHandle reader(port_);
        ASSERT_EQ(QSVRX_0x55_StartFlashLoaderEx(reader, 0xFF), 0);
        // The terminal, as the update procedure reaches it: its banner, then the prompt.
        SetLine(TerminalLine());
        ASSERT_EQ(QSCOM_SetPortPara(port_, "UseVORN", "0"), 0);
        unsigned char banner[256];
        QSCOM_Receive(port_, banner, sizeof banner);
        ASSERT_TRUE(Holds(Exchange('\r'), '>'));
    }
    void TearDown() override {
        if (port_ > 0) {
            QSCOM_ClosePort(port_);
        }
        simulator_.reset();
        ::unsetenv(variable_.c_str());
    }

    struct Line {
        std::string baud;
        std::string frame;
    };
    static Line TerminalLine() { return {"38400", "8N1"}; }
    static Line ReaderLine() { return {std::to_string(GetParam().baud), GetParam().frame}; }
    void SetLine(const Line& line) {
        ASSERT_EQ(QSCOM_SetPortPara(port_, "Baud", line.baud.c_str()), 0);
        ASSERT_EQ(QSCOM_SetPortPara(port_, "Frame", line.frame.c_str()), 0);
    }

    // One character and what comes back (nothing when the time-out passes).
    std::string Exchange(char c) {
        const auto byte = static_cast<unsigned char>(c);
        unsigned char answer[256];
        const int received = QSCOM_Transceive(port_, &byte, 1, answer, sizeof answer);
        return received > 0 ? std::string(answer, answer + received) : std::string();
    }
    void TypeWithEcho(const std::string& text) {
        for (const char c : text) {
            Exchange(c);
        }
    }
    static bool Holds(const std::string& text, char c) { return text.find(c) != std::string::npos; }
    bool ToldReset() const {
        const std::vector<std::string> events = simulator_->TerminalEvents();
        return std::find(events.begin(), events.end(), "RESET") != events.end();
    }

    vorn_test::TempFolder folder_;
    std::string variable_ = "VORN_COM" + std::to_string(kPortNumber);
    std::unique_ptr<sim::Simulator> simulator_;
    int port_ = 0;
};

TEST_P(TerminalOnSerialLine, ResetTypedAtTheReadersOwnSettingsIsNoReset) {
    SetLine(ReaderLine());
    TypeWithEcho("RESET");
    Exchange('\r');
    EXPECT_FALSE(ToldReset());
    // Still in the bootloader: at the terminal's settings a line end brings the prompt.
    SetLine(TerminalLine());
    EXPECT_TRUE(Holds(Exchange('\r'), '>'));
    EXPECT_FALSE(ToldReset());
    EXPECT_EQ(simulator_->RestartCount(), 0);
}

TEST_P(TerminalOnSerialLine, LineEndWrittenBeforeTheReturnToTheReadersSettingsIsHeard) {
    TypeWithEcho("RESET");
    const unsigned char cr = '\r';
    ASSERT_EQ(QSCOM_Transmit(port_, &cr, 1), 1);
    SetLine(ReaderLine());
    EXPECT_TRUE(flash_test::Eventually([&] { return simulator_->RestartCount() == 1; }));
    EXPECT_TRUE(ToldReset());
    // Back from the reboot, the reader answers at its own settings.
    ASSERT_EQ(QSCOM_SetPortPara(port_, "UseVORN", "1"), 0);
    vorn_test::ReaderHandle reader(port_);
    EXPECT_TRUE(flash_test::Eventually([&] { return QSVRX_0x52_GetBaud(reader, 0xFF) == 0; }));
}

// The line end alone at the reader's settings: a network serial port carries the change in
// step with the data, so the reader knows that it came after the change. (A pseudo-terminal
// cannot tell; it gives a change right before the bytes it reads the benefit of the doubt.)
class TerminalOnNetworkSerialPort : public TerminalOnSerialLine {};

TEST_P(TerminalOnNetworkSerialPort, LineEndSentAfterTheChangeToTheReadersSettingsIsNotHeard) {
    TypeWithEcho("RESET");
    SetLine(ReaderLine());
    Exchange('\r');
    // Had the line end been heard, the reader would be rebooting now and echo nothing.
    SetLine(TerminalLine());
    EXPECT_EQ(Exchange('Z'), "Z");
    EXPECT_FALSE(ToldReset());
    EXPECT_EQ(simulator_->RestartCount(), 0);
}

std::string LineName(const ::testing::TestParamInfo<LineCase>& info) {
    return std::string(info.param.networkSerial ? "rfc2217_" : "pty_") +
           std::to_string(info.param.baud) + "_" + info.param.frame;
}

INSTANTIATE_TEST_SUITE_P(ReaderLines, TerminalOnSerialLine,
                         ::testing::Values(LineCase{false, 115200, "8E1"},
                                           LineCase{false, 9600, "8N1"},
                                           LineCase{true, 57600, "8O1"},
                                           // Only the frame differs from the terminal's.
                                           LineCase{true, 38400, "8E1"}),
                         LineName);

INSTANTIATE_TEST_SUITE_P(ReaderLines, TerminalOnNetworkSerialPort,
                         ::testing::Values(LineCase{true, 9600, "8N1"},
                                           LineCase{true, 38400, "8E1"}),
                         LineName);

}  // namespace
