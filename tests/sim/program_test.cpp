// vorn-reader-sim as its own process: says "ready" once it listens, answers over TCP/IP and
// a pseudo-terminal, takes a firmware update into its capture folder, and ends on SIGTERM.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "tests/maker/sim_fixture.h"
#include "tests/sim/flash_frames.h"
#include "tests/sim/sim_process.h"

namespace {

using vorn_test::PortAfter;
using vorn_test::SimProcess;

// Bus address for every reader command in this file; the tests do not pick a bus.
constexpr unsigned char kAnyBus = 0xFF;

// A TCP/IP connection to the simulated reader of a process, on which its flash loader has been
// started (the reader leaves the network meanwhile) and which has been made again since.
class LoaderConnection {
public:
    // Order matters here: port_ is read from the "tcp" line in the process's error output, a
    // socket is connected, 0x55 starts the loader, and only after TcpRefused has seen the reader
    // leave the network is the connection made again. started stays false if the socket failed, if
    // 0x55 failed or if the port still took connections. The later steps are skipped once one
    // fails.
    explicit LoaderConnection(const SimProcess& process)
        : port_(PortAfter(process.errors(), "tcp")), socket_(flash_test::ConnectTcp(port_)) {
        // The handle must talk on this socket before 0x55 is sent through it.
        reader.AttachPort(socket_);
        started = socket_ > 0 && QSVRX_0x55_StartFlashLoaderEx(reader, kAnyBus) == 0 &&
                  flash_test::TcpRefused(port_);
        // Runs even when started is false, so each test checks started before using reader.
        Reconnect();
    }
    // Closes the socket that is current, which is the one from the last Reconnect.
    ~LoaderConnection() { QSTCP_DisConnect(socket_); }
    // A copy would close the same socket a second time in its destructor.
    LoaderConnection(const LoaderConnection&) = delete;
    LoaderConnection& operator=(const LoaderConnection&) = delete;

    // Closes the old socket before connecting again to the same port, and points reader at the new
    // one. Call it only once the reader is back on the network.
    void Reconnect() {
        QSTCP_DisConnect(socket_);
        socket_ = flash_test::ConnectTcp(port_);
        reader.AttachPort(socket_);
    }
    int port() const { return port_; }

    // Public so tests can hold a reference to it; the reference stays valid across Reconnect
    // because AttachPort changes the handle in place.
    vorn_test::ReaderHandle reader;
    bool started = false;

private:
    // Declared before socket_ so that it is set before socket_'s initializer connects to it.
    int port_;
    int socket_;
};

TEST(SimProgram, AnswersOverTcpAndAPseudoTerminalAndEndsOnSigterm) {
    vorn_test::TempFolder folder;
    const std::string link = folder / "reader";
    // Port 0 lets the system choose the TCP port, which PortAfter then reads from the process's
    // error output.
    SimProcess process(VORN_SIM_PROGRAM,
                       {"--type", "83", "--tcp", "127.0.0.1:0", "--pty", link, "--baud", "9600"});
    ASSERT_TRUE(process.ready()) << process.errors();
    const int port = PortAfter(process.errors(), "tcp");
    ASSERT_GT(port, 0) << process.errors();

    const int socket = QSTCP_Connect("127.0.0.1", port);
    ASSERT_GT(socket, 0);
    vorn_test::ReaderHandle overTcp(socket);
    // A status of 0 from 0x52 shows the TCP path answers.
    EXPECT_EQ(QSVRX_0x52_GetBaud(overTcp, kAnyBus), 0);
    QSTCP_DisConnect(socket);

    ::setenv("VORN_COM20", link.c_str(), 1);
    // Port "20" is the pseudo-terminal, because VORN_COM20 was just pointed at its link.
    const int serial = QSCOM_OpenPort("20");
    ASSERT_GT(serial, 0);
    // Matches the --baud 9600 given to the process.
    ASSERT_EQ(QSCOM_SetPortPara(serial, "Baud", "9600"), 0);
    vorn_test::ReaderHandle overPty(serial);
    EXPECT_EQ(QSVRX_0x52_GetBaud(overPty, kAnyBus), 0);
    QSCOM_ClosePort(serial);
    ::unsetenv("VORN_COM20");

    // Terminate sends SIGTERM; an exit status of 0 means the process ended cleanly.
    EXPECT_EQ(process.Terminate(), 0);
}

TEST(SimProgram, TakesAnUpdateIntoItsCaptureFolderWithTheFaultsItWasGiven) {
    vorn_test::TempFolder folder;
    const std::string images = folder / "images";
    SimProcess process(
        VORN_SIM_PROGRAM,
        {"--type", "54", "--tcp", "127.0.0.1:0", "--capture-dir", images, "--new-firmware", "4.5.6",
         "--reboot-ms", "300", "--loader-start-ms", "300", "--packet-length", "512",
         "--flash-fault", "upload:loader-error=9:pass=1:package=2"});
    ASSERT_TRUE(process.ready()) << process.errors();
    LoaderConnection connection(process);
    ASSERT_TRUE(connection.started);
    const vorn_test::ReaderHandle& reader = connection.reader;

    // 1500 bytes in 512-byte packages make three packages (512, 512, 476), so the fault's package
    // 2 exists.
    const flash_test::Bytes image = flash_test::TestImage(1500);
    // The fault is aimed at pass 1 only, so pass 1 ends with the loader error 9 and pass 2 uploads
    // the whole image.
    for (int pass = 1; pass <= 2; ++pass) {
        ASSERT_TRUE(flash_test::Activate(reader).ok());
        ASSERT_TRUE(flash_test::Delete(reader).ok());
        // Type 54 counts no packages.
        const flash_test::Reply upload = flash_test::UploadImage(reader, image, 512, false);
        EXPECT_EQ(upload.code(), pass == 1 ? 9 : -1) << pass;
    }
    // Resetting the loader makes the reader leave the network again for the --reboot-ms time; the
    // refused port shows it has gone before the reconnect.
    ASSERT_TRUE(flash_test::ResetLoader(reader).ok());
    ASSERT_TRUE(flash_test::TcpRefused(connection.port()));
    connection.Reconnect();
    unsigned char version[QSVRX_MAX_SOFT_VERSION] = {};
    ASSERT_EQ(QSVRX_0x65_SoftVersion(reader, kAnyBus, version, 0), 0);
    // The first three version bytes come from --new-firmware 4.5.6.
    EXPECT_EQ(flash_test::Bytes(version, version + 3), (flash_test::Bytes{4, 5, 6}));
    // The capture folder holds the RF controller's image under rfc.bin, and it must match the
    // image sent.
    const std::string captured = vorn_test::ReadFile(images + "/rfc.bin");
    EXPECT_EQ(flash_test::Bytes(captured.begin(), captured.end()), image);
    EXPECT_EQ(process.Terminate(), 0);
}

TEST(SimProgram, AimsAFaultFromItsCommandLineAtTheFifthUploadPackage) {
    // Activation and delete are the first two answers to 0x0F; six left alone hit package 5.
    SimProcess process(VORN_SIM_PROGRAM,
                       {"--type", "54", "--tcp", "127.0.0.1:0", "--loader-start-ms", "300",
                        "--packet-length", "100", "--fault", "status:0x0F:0x84:skip=6"});
    ASSERT_TRUE(process.ready()) << process.errors();
    LoaderConnection connection(process);
    ASSERT_TRUE(connection.started);
    const vorn_test::ReaderHandle& reader = connection.reader;

    ASSERT_TRUE(flash_test::Activate(reader).ok());
    ASSERT_TRUE(flash_test::Delete(reader).ok());
    const flash_test::Bytes package(100, 0x5A);
    std::vector<int> statuses;
    // Package number 0 on every upload, because type 54 takes only 00 00.
    for (int sent = 1; sent <= 6; ++sent) {
        statuses.push_back(flash_test::Upload(reader, sim::kFlagMorePackages, 0, package).status());
    }
    // The fault hits one answer only, so package 6 gets 0 again.
    EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0, 0, 0x84, 0}));
    EXPECT_EQ(process.Terminate(), 0);
}

// Only --type is given, so the process has no transport. It reports "no transport" and exits with
// status 2 before it gets ready.
TEST(SimProgram, ExplainsABadCommandLine) {
    SimProcess process(VORN_SIM_PROGRAM, {"--type", "83"});
    EXPECT_FALSE(process.ready());
    EXPECT_NE(process.errors().find("no transport"), std::string::npos) << process.errors();
    EXPECT_EQ(process.Terminate(), 2);
}

}  // namespace
