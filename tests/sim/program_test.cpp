// vorn-reader-sim as its own process: says "ready" once it listens, answers over TCP/IP and
// a pseudo-terminal, takes a firmware update into its capture folder, and ends on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "tests/maker/sim_fixture.h"
#include "tests/sim/flash_frames.h"

namespace {

constexpr unsigned char kAnyBus = 0xFF;

// Runs the program; collects its standard error up to the "ready" of its standard output.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> arguments) {
        int out[2], err[2];
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(err), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            std::vector<char*> argv{const_cast<char*>(VORN_SIM_PROGRAM)};
            for (auto& a : arguments) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            ::execv(VORN_SIM_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        std::FILE* stdoutOfChild = ::fdopen(out[0], "r");
        char line[256];
        if (std::fgets(line, sizeof line, stdoutOfChild) != nullptr) {
            ready_ = std::string(line) == "ready\n";
        }
        std::fclose(stdoutOfChild);
        std::FILE* stderrOfChild = ::fdopen(err[0], "r");
        ::fcntl(err[0], F_SETFL, O_NONBLOCK);
        while (std::fgets(line, sizeof line, stderrOfChild) != nullptr) {
            errors_ += line;
        }
        std::fclose(stderrOfChild);
    }
    ~SimProcess() {
        if (pid_ > 0 && status_ < 0) {
            Terminate();
        }
    }
    int Terminate() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return status_;
    }
    bool ready() const { return ready_; }
    const std::string& errors() const { return errors_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string errors_;
    int status_ = -1;
};

int PortAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label + " 127.0.0.1:");
    return at == std::string::npos ? 0 : std::stoi(text.substr(at + label.size() + 11));
}

TEST(SimProgram, AnswersOverTcpAndAPseudoTerminalAndEndsOnSigterm) {
    vorn_test::TempFolder folder;
    const std::string link = folder / "reader";
    SimProcess process({"--type", "83", "--tcp", "127.0.0.1:0", "--pty", link, "--baud", "9600"});
    ASSERT_TRUE(process.ready()) << process.errors();
    const int port = PortAfter(process.errors(), "tcp");
    ASSERT_GT(port, 0) << process.errors();

    const int socket = QSTCP_Connect("127.0.0.1", port);
    ASSERT_GT(socket, 0);
    vorn_test::ReaderHandle overTcp(socket);
    EXPECT_EQ(QSVRX_0x52_GetBaud(overTcp, kAnyBus), 0);
    QSTCP_DisConnect(socket);

    ::setenv("VORN_COM20", link.c_str(), 1);
    const int serial = QSCOM_OpenPort("20");
    ASSERT_GT(serial, 0);
    ASSERT_EQ(QSCOM_SetPortPara(serial, "Baud", "9600"), 0);
    vorn_test::ReaderHandle overPty(serial);
    EXPECT_EQ(QSVRX_0x52_GetBaud(overPty, kAnyBus), 0);
    QSCOM_ClosePort(serial);
    ::unsetenv("VORN_COM20");

    EXPECT_EQ(process.Terminate(), 0);
}

TEST(SimProgram, TakesAnUpdateIntoItsCaptureFolderWithTheFaultsItWasGiven) {
    vorn_test::TempFolder folder;
    const std::string images = folder / "images";
    SimProcess process({"--type", "54", "--tcp", "127.0.0.1:0", "--capture-dir", images,
                        "--new-firmware", "4.5.6", "--reboot-ms", "300", "--loader-start-ms", "300",
                        "--packet-length", "512", "--flash-fault",
                        "upload:loader-error=9:pass=1:package=2"});
    ASSERT_TRUE(process.ready()) << process.errors();
    const int port = PortAfter(process.errors(), "tcp");
    int socket = flash_test::ConnectTcp(port);
    ASSERT_GT(socket, 0);
    vorn_test::ReaderHandle reader(socket);
    ASSERT_EQ(QSVRX_0x55_StartFlashLoaderEx(reader, kAnyBus), 0);
    ASSERT_TRUE(flash_test::TcpRefused(port));
    const auto reconnect = [&] {
        QSTCP_DisConnect(socket);
        socket = flash_test::ConnectTcp(port);
        reader.AttachPort(socket);
    };
    reconnect();

    const flash_test::Bytes image = flash_test::TestImage(1500);
    for (int pass = 1; pass <= 2; ++pass) {
        ASSERT_TRUE(flash_test::Activate(reader).ok());
        ASSERT_TRUE(flash_test::Delete(reader).ok());
        const flash_test::Reply upload = flash_test::UploadImage(reader, image, 512, true);
        EXPECT_EQ(upload.code(), pass == 1 ? 9 : -1) << pass;
    }
    ASSERT_TRUE(flash_test::ResetLoader(reader).ok());
    ASSERT_TRUE(flash_test::TcpRefused(port));
    reconnect();
    unsigned char version[QSVRX_MAX_SOFT_VERSION] = {};
    ASSERT_EQ(QSVRX_0x65_SoftVersion(reader, kAnyBus, version, 0), 0);
    EXPECT_EQ(flash_test::Bytes(version, version + 3), (flash_test::Bytes{4, 5, 6}));
    const std::string captured = vorn_test::ReadFile(images + "/rfc.bin");
    EXPECT_EQ(flash_test::Bytes(captured.begin(), captured.end()), image);
    QSTCP_DisConnect(socket);
    EXPECT_EQ(process.Terminate(), 0);
}

TEST(SimProgram, ExplainsABadCommandLine) {
    SimProcess process({"--type", "83"});
    EXPECT_FALSE(process.ready());
    EXPECT_NE(process.errors().find("no transport"), std::string::npos) << process.errors();
    EXPECT_EQ(process.Terminate(), 2);
}

}  // namespace
