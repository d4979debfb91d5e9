// The serial library against the simulated reader on a pseudo-terminal (baud rate only) and on
// an RFC 2217 network serial port (baud rate and character frame), the port-number rule with
// its per-port override, raw receives, the port log and its key masking.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <fstream>
#include <sstream>
#include <string>

#include "maker/common/frame_codec.h"
#include "maker/common/rfc2217.h"
#include "reader/qscom.h"
#include "sim/socket_server.h"
#include "tests/maker/sim_fixture.h"

namespace {

// Bus address given to every reader call in these tests; the raw request frames below carry the
// same byte in their second position.
constexpr unsigned char kAnyBus = 0xFF;

// Owns one serial port for a test: opens it by its number written as text and closes it when the
// scope ends.
class SerialPort {
public:
    explicit SerialPort(int number) : handle_(QSCOM_OpenPort(std::to_string(number).c_str())) {}
    ~SerialPort() {
        // Only a positive handle counts as open, the same rule the tests apply to port.get(), so a
        // failed open is never passed to close.
        if (handle_ > 0) {
            QSCOM_ClosePort(handle_);
        }
    }
    int get() const { return handle_; }
    int Set(const char* key, const char* value) const {
        return QSCOM_SetPortPara(handle_, key, value);
    }
    std::string Get(const char* key) const {
        // Zeroed so that the result is an empty string if the call writes nothing into the buffer.
        char value[QSCOM_MAX_TEXT] = {};
        QSCOM_GetPortPara(handle_, key, value);
        return value;
    }

private:
    int handle_;
};

// The override points port 200 at a path in an empty folder, so detection and open both fail there
// rather than using any device the number would otherwise map to.
TEST(PortMap, NumbersMapToDevicesUnlessOverridden) {
    vorn_test::TempFolder folder;
    vorn_test::PortOverride override(200, folder / "none");
    EXPECT_EQ(QSCOM_DetectPort(200), QSCOM_ERROR_BASE - QS_PORT_ERR_NOT_PRESENT);
    EXPECT_EQ(QSCOM_OpenPort("200"), QSCOM_ERROR_BASE - QS_PORT_ERR_OPEN);
}

// The simulator listens at 115200 baud, while a freshly opened port starts at 38400 8E1, as the
// reads that follow show.
TEST(PseudoTerminal, ReaderAnswersOnlyAtItsBaudRate) {
    vorn_test::TempFolder folder;
    sim::SimOptions options;
    options.ptyLink = folder / "reader";
    options.baud = 115200;
    auto simulator = vorn_test::StartSimulator(options);
    vorn_test::PortOverride override(7, options.ptyLink);
    EXPECT_EQ(QSCOM_DetectPort(7), 0);
    SerialPort port(7);
    ASSERT_GT(port.get(), 0);
    EXPECT_LT(port.get(), 0x10000000);
    EXPECT_EQ(QSCOM_GetPortHnd("7"), port.get());
    // A second open of a number whose handle is still live is refused rather than given a new
    // handle.
    EXPECT_EQ(QSCOM_OpenPort("7"), QSCOM_ERROR_BASE - QS_PORT_ERR_ALREADY_OPEN);
    EXPECT_EQ(port.Get("Baud"), "38400");
    EXPECT_EQ(port.Get("FRAME"), "8E1");
    EXPECT_EQ(port.Get("PortNr"), "7");
    // A short time-out keeps the exchange that is expected to fail at the wrong baud rate quick.
    ASSERT_EQ(port.Set("timeout", "150"), 0);

    vorn_test::ReaderHandle reader;
    reader.AttachPort(port.get());
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), QSCOM_ERROR_BASE - QS_PORT_ERR_TIMEOUT);
    ASSERT_EQ(port.Set("BAUD", "115200"), 0);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);
    // The parity does not reach the other side of a pseudo-terminal.
    ASSERT_EQ(port.Set("Frame", "8N1"), 0);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);
    unsigned char version[QSVRX_MAX_SOFT_VERSION];
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader, kAnyBus, version, 0), 0);
    // A baud rate that is not accepted is refused, and the read-back below still shows the last
    // accepted value.
    EXPECT_EQ(port.Set("Baud", "12345"), QSCOM_ERROR_BASE - QS_PORT_ERR_PARAMETER_VALUE);
    EXPECT_EQ(port.Set("Frame", "9X1"), QSCOM_ERROR_BASE - QS_PORT_ERR_PARAMETER_VALUE);
    EXPECT_EQ(port.Get("Baud"), "115200");
    // Setting what is set already changes nothing, even on a line that carries no parity.
    EXPECT_EQ(port.Set("Frame", "8E1"), 0);
    EXPECT_EQ(port.Set("Baud", "115200"), 0);
    EXPECT_EQ(port.Set("Baud", "115200"), 0);
    // "ON" is an accepted value, "maybe" is a bad value and "Reboot" is not a known command, so
    // each gives a different result.
    EXPECT_EQ(QSCOM_DoPortCmd(port.get(), "SetDTR", "ON"), 0);
    EXPECT_EQ(QSCOM_DoPortCmd(port.get(), "SetRTS", "maybe"),
              QSCOM_ERROR_BASE - QS_PORT_ERR_PARAMETER_VALUE);
    EXPECT_EQ(QSCOM_DoPortCmd(port.get(), "Reboot", "ON"),
              QSCOM_ERROR_BASE - QS_PORT_ERR_UNKNOWN_COMMAND);
}

// The reader stays silent for 400 ms after a reset, so the first request, with a 100 ms time-out,
// must time out. The retries with a 1 s time-out then show that it answers again. The restart
// count confirms that exactly one reset happened.
TEST(PseudoTerminal, ResetSilencesTheLineForItsRebootTime) {
    vorn_test::TempFolder folder;
    sim::SimOptions options;
    options.ptyLink = folder / "reader";
    options.rebootMs = 400;
    auto simulator = vorn_test::StartSimulator(options);
    vorn_test::PortOverride override(8, options.ptyLink);
    SerialPort port(8);
    ASSERT_EQ(port.Set("Timeout", "100"), 0);
    vorn_test::ReaderHandle reader;
    reader.AttachPort(port.get());
    ASSERT_EQ(QSVRX_0x64_SystemReset(reader, kAnyBus, 0), 0);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), QSCOM_ERROR_BASE - QS_PORT_ERR_TIMEOUT);
    ASSERT_EQ(port.Set("Timeout", "1000"), 0);
    int status = -1;
    for (int attempt = 0; attempt < 20 && status != 0; ++attempt) {
        status = QSVRX_0x52_GetBaud(reader, kAnyBus);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(simulator->RestartCount(), 1);
}

// Each pass runs a simulator with one frame at 57600 baud and tries all six frame and baud
// combinations against it. For example, with frame "8N1" only the pair "8N1" and "57600" gets an
// answer.
TEST(NetworkSerialPort, ReaderAnswersOnlyAtItsBaudRateAndFrame) {
    for (const char* frame : {"8E1", "8N1", "8O1"}) {
        SCOPED_TRACE(frame);
        sim::SimOptions options;
        options.rfc2217 = true;
        options.baud = 57600;
        options.frame = frame;
        auto simulator = vorn_test::StartSimulator(options);
        vorn_test::PortOverride override(
            9, "rfc2217://127.0.0.1:" + std::to_string(simulator->endpoints().rfc2217Port));
        SerialPort port(9);
        ASSERT_GT(port.get(), 0);
        ASSERT_EQ(port.Set("Timeout", "150"), 0);
        vorn_test::ReaderHandle reader;
        reader.AttachPort(port.get());
        for (const char* tried : {"8E1", "8N1", "8O1"}) {
            ASSERT_EQ(port.Set("Frame", tried), 0);
            for (const char* baud : {"38400", "57600"}) {
                ASSERT_EQ(port.Set("Baud", baud), 0);
                const bool matches = std::string(tried) == frame && std::string(baud) == "57600";
                EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus),
                          matches ? 0 : QSCOM_ERROR_BASE - QS_PORT_ERR_TIMEOUT)
                    << tried << " " << baud;
            }
        }
        EXPECT_EQ(QSCOM_DoPortCmd(port.get(), "SetRTS", "OFF"), 0);
    }
}

// Every byte of the block is 0xFF, the telnet IAC byte. The RFC 2217 link must escape these bytes
// on the way out and unescape them on the way back for the read to match the write.
TEST(NetworkSerialPort, CarriesBytesThatLookLikeTelnetCommands) {
    sim::SimOptions options;
    options.rfc2217 = true;
    options.frame = "8E1";
    options.readerType = 43;
    auto simulator = vorn_test::StartSimulator(options);
    vorn_test::PortOverride override(
        10, "rfc2217://127.0.0.1:" + std::to_string(simulator->endpoints().rfc2217Port));
    SerialPort port(10);
    vorn_test::ReaderHandle reader;
    reader.AttachPort(port.get());
    ASSERT_EQ(QSVRX_SetReaderPara(reader, "ReaderType", "43"), 0);
    std::vector<unsigned char> block(30, 0xFF);
    ASSERT_EQ(QSVRX_0x81_WriteConfBlock(reader, kAnyBus, 0x81, block.data(), 0), 0);
    unsigned char read[QSVRX_MAX_CONF_BLOCK_DATA] = {};
    ASSERT_EQ(QSVRX_0x80_ReadConfBlock(reader, kAnyBus, 0x81, read, 0), 0);
    EXPECT_EQ(std::vector<unsigned char>(read, read + 30), block);
}

// A network serial port that opens a subnegotiation before its first answer and never closes
// it; the answers themselves are good.
void ServeWithAnUnterminatedSubnegotiation(int fd) {
    namespace t = maker::rfc2217;
    // Feed keeps data bytes in `request` and puts telnet commands in `commands`. Bytes are added
    // until a whole frame has arrived.
    t::Decoder decoder;
    std::vector<std::uint8_t> request;
    std::vector<t::Command> commands;
    bool first = true;
    std::uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        decoder.Feed({buffer, static_cast<std::size_t>(n)}, request, commands);
        const int length = maker::AnnouncedFrameLength(request);
        maker::FrameView view;
        // Until the announced length is known, all of it has arrived and the frame parses, the
        // server just reads more.
        if (length <= 0 || request.size() < static_cast<std::size_t>(length) ||
            maker::ParseFrame(std::span(request).first(length), &view) !=
                maker::FrameError::kNone) {
            continue;
        }
        // The answer repeats the request's format, bus address and control byte, with a single
        // data byte of 0x00.
        std::vector<std::uint8_t> answer;
        maker::AppendFrame(answer, view.format, view.busAddress, view.controlByte,
                           std::vector<std::uint8_t>{0x00});
        std::vector<std::uint8_t> out;
        if (first) {
            // Only before the first answer: IAC SB, the com-port option and the server's
            // set-parity code with value 1, with no closing IAC SE, so the subnegotiation stays
            // open for the rest of the connection.
            out = {t::kIac, t::kSb, t::kOptionComPort, t::kServerOffset + t::kSetParity, 1};
            first = false;
        }
        t::AppendEscaped(out, answer);
        ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        // Only the answered frame is removed; any bytes of a following request stay for the next
        // pass.
        request.erase(request.begin(), request.begin() + length);
    }
}

TEST(NetworkSerialPort, AnswersAfterAnUnterminatedSubnegotiationStillArrive) {
    sim::SocketServer server;
    // Port 0 lets the system pick a free port, which server.port() then reports.
    ASSERT_EQ(server.ListenTcp("127.0.0.1", 0), 0);
    server.Start(ServeWithAnUnterminatedSubnegotiation);
    vorn_test::PortOverride override(11, "rfc2217://127.0.0.1:" + std::to_string(server.port()));
    SerialPort port(11);
    ASSERT_GT(port.get(), 0);
    ASSERT_EQ(port.Set("Timeout", "2000"), 0);
    vorn_test::ReaderHandle reader;
    reader.AttachPort(port.get());
    // Three good answers in a row show the client still finds frames even though the
    // subnegotiation is never closed.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0) << call;
    }
}

TEST(RawTransfers, UseVornOffReceivesWhatTheLineCarries) {
    vorn_test::TempFolder folder;
    sim::SimOptions options;
    options.ptyLink = folder / "reader";
    auto simulator = vorn_test::StartSimulator(options);
    vorn_test::PortOverride override(11, options.ptyLink);
    SerialPort port(11);
    // With UseVORN off, receives are raw: they return whatever the line carries within the
    // time-out.
    ASSERT_EQ(port.Set("UseVORN", "0"), 0);
    ASSERT_EQ(port.Set("Timeout", "200"), 0);
    // Only the first three bytes are copied; AppendCheckBytes then completes the frame.
    const unsigned char request[] = {0x05, 0xFF, 0x52, 0x00, 0x00};
    std::vector<unsigned char> frame(request, request + 3);
    maker::AppendCheckBytes(frame);
    unsigned char answer[256];
    const int received =
        QSCOM_Transceive(port.get(), frame.data(), static_cast<int>(frame.size()), answer, 256);
    // The six-byte answer carries a status of 0x00 at index 3.
    ASSERT_EQ(received, 6);
    EXPECT_EQ(answer[3], 0x00);
    // The raw transceive already took the whole answer, so nothing is left to receive.
    EXPECT_EQ(QSCOM_Receive(port.get(), answer, 256), QSCOM_ERROR_BASE - QS_PORT_ERR_TIMEOUT);
    ASSERT_EQ(port.Set("UseVORN", "1"), 0);
    // A frame-aware receive refuses an answer longer than the room given, and keeps in step.
    EXPECT_EQ(QSCOM_Transceive(port.get(), frame.data(), static_cast<int>(frame.size()), answer, 5),
              QSCOM_ERROR_BASE - QS_PORT_ERR_ANSWER_TOO_LONG);
    EXPECT_EQ(QSCOM_Transceive(port.get(), frame.data(), static_cast<int>(frame.size()), answer, 6),
              6);
}

TEST(PortLog, IsNamedByVersionAndPortAndMasksKeys) {
    vorn_test::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    // The port log is written to the working directory, so the test works inside the temporary
    // folder.
    std::filesystem::current_path(folder.path());
    {
        sim::SimOptions options;
        options.ptyLink = folder / "reader";
        options.loginKey = {0xA1, 0xB2, 0xC3, 0xD4};
        auto simulator = vorn_test::StartSimulator(options);
        vorn_test::PortOverride override(12, options.ptyLink);
        SerialPort port(12);
        ASSERT_EQ(port.Set("LogFile", "1"), 0);
        ASSERT_EQ(port.Set("LogLevel", "2"), 0);
        vorn_test::ReaderHandle reader;
        reader.AttachPort(port.get());
        ASSERT_EQ(QSVRX_0xAE_ReaderAuthent(reader, kAnyBus, 0, 2, 4, options.loginKey.data(), 0),
                  0);
        EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);
        ASSERT_EQ(port.Set("LogFile", "0"), 0);
    }
    const std::string log = vorn_test::ReadFile(folder / "QSCOM_LogFile_V03.04.00_COM12.txt");
    // The previous directory is restored before the checks, which only inspect the string already
    // read.
    std::filesystem::current_path(previous);
    // The GetBaud request is logged with its length as "TX 5".
    EXPECT_NE(log.find("TX 5: 05 FF 52"), std::string::npos) << log;
    // In the authentication frame, everything after the command byte is logged as "**", and none
    // of the key's bytes may appear anywhere in the log.
    EXPECT_NE(log.find("AE ** ** ** ** ** ** ** ** **"), std::string::npos) << log;
    EXPECT_NE(log.find("RX 6: 06 00 AE 00"), std::string::npos) << log;
    EXPECT_EQ(log.find("A1 B2 C3 D4"), std::string::npos) << log;
}

}  // namespace
