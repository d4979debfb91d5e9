// The simulated reader's flash loader driven with raw frames through the reader protocol
// library over TCP/IP, the simulated USB bus and a pseudo-terminal: the start with 0x55 and
// the ports it re-connects, the activation forms, the package rules, the captured image, the
// reboot into the new firmware and each kind of injected fault.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "reader/qscom.h"
#include "sim/flash_capture.h"
#include "tests/maker/sim_fixture.h"
#include "tests/sim/flash_frames.h"

namespace {

using flash_test::Bytes;
using flash_test::kAnyBus;
using flash_test::Reply;

// The options and the waits both use this value: a sleep of twice it, as in the start tests,
// outlasts the loader's start before the first activation.
constexpr int kLoaderStartMs = 300;
constexpr int kRebootMs = 300;

// Both delays come from the constants above, and every TCP/IP test that builds its options here
// shares them.
sim::SimOptions FlashOptions(std::uint32_t type) {
    sim::SimOptions options = vorn_test::TcpOptions(type);
    options.loaderStartMs = kLoaderStartMs;
    options.rebootMs = kRebootMs;
    return options;
}

// The buffer starts zeroed, so a read that writes nothing yields {0, 0, 0}. The caller's
// comparison then fails as well as the EXPECT here. EXPECT rather than ASSERT lets the helper
// still return a value.
sim::FirmwareVersion SoftVersion(int reader) {
    unsigned char version[QSVRX_MAX_SOFT_VERSION] = {};
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader, kAnyBus, version, 0), 0);
    return {version[0], version[1], version[2]};
}

// A reader object on a TCP/IP connection to an in-process simulator.
class FlashOverTcp : public ::testing::Test {
protected:
    void TearDown() override { Disconnect(); }

    // The port is kept apart from the socket, so Reconnect can reach the same simulator after it
    // has dropped the connection.
    void Start(const sim::SimOptions& options) {
        simulator_ = vorn_test::StartSimulator(options);
        port_ = simulator_->endpoints().tcpPort;
        Connect();
    }
    // ConnectTcp retries for up to 10 s. A failed ASSERT in this void helper returns from the
    // helper only, and the calling test keeps running.
    void Connect() {
        socket_ = flash_test::ConnectTcp(port_);
        ASSERT_GT(socket_, 0);
        reader_.AttachPort(socket_);
    }
    // Zeroing the socket lets TearDown and a second Disconnect skip a connection that is already
    // closed.
    void Disconnect() {
        if (socket_ > 0) {
            QSTCP_DisConnect(socket_);
            socket_ = 0;
        }
    }
    // Used after TcpRefused has seen the port refuse. ConnectTcp then waits until the simulator
    // accepts again.
    void Reconnect() {
        Disconnect();
        Connect();
    }
    // Gives the library's result: 0 on success, or the status the simulator was told to answer,
    // such as 0x10.
    int StartLoader() { return QSVRX_0x55_StartFlashLoaderEx(reader_, kAnyBus); }
    // Starts the loader on a reader type that keeps its TCP/IP connection.
    void StartKeepingTheSocket(sim::SimOptions options = FlashOptions(50)) {
        // The default type 50 keeps its socket, so the same connection can carry the activation
        // that follows.
        Start(options);
        ASSERT_EQ(StartLoader(), 0);
    }

    // Start assigns this pointer, which destroys any earlier simulator.
    std::unique_ptr<sim::Simulator> simulator_;
    int port_ = 0;
    int socket_ = 0;
    vorn_test::ReaderHandle reader_;
};

TEST_F(FlashOverTcp, StartAnswersAsToldAndDropsTheConnectionOnlyWhereTheTypeDoes) {
    // Type 50 keeps its socket and answers 0x10 when told to.
    auto keeping = FlashOptions(50);
    keeping.loaderStartStatus = 0x10;
    Start(keeping);
    EXPECT_EQ(StartLoader(), 0x10);
    // Waits twice the start delay, so the activation falls after the loader's start and not into
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kLoaderStartMs));
    // The activation still succeeds, so answering 0x10 did not keep the loader from running.
    EXPECT_TRUE(flash_test::Activate(reader_).ok());
    // Closes the first connection before the next Start replaces simulator_ and so destroys the
    // first simulator.
    Disconnect();

    // Type 54 drops it: refused for a while, then accepted, and the loader still runs.
    Start(FlashOptions(54));
    EXPECT_EQ(StartLoader(), 0);
    // Type 54 closes the port when its loader starts. The check waits until a connection is
    // refused.
    EXPECT_TRUE(flash_test::TcpRefused(port_));
    Reconnect();
    EXPECT_TRUE(flash_test::Activate(reader_).ok());
    // Dropping the port for the loader does not count as a restart.
    EXPECT_EQ(simulator_->RestartCount(), 0);
}

// A reader whose update resets its configuration to factory values, the login with it: before
// the update it wants its key, also after a restart, and reads its configuration as always;
// once it has restarted into the new firmware it answers without a login, and its first
// configuration read tells of the reset, once.
TEST_F(FlashOverTcp, TheNewFirmwareAsksForItsOwnLoginAndTellsOfAConfigurationReset) {
    auto options = FlashOptions(54);
    options.loginKey = {0x11, 0x22, 0x33};
    // An empty key for the new firmware. The checks at the end expect answers without any login.
    options.loginKeyAfterUpdate = Bytes{};
    options.configurationResetByUpdate = true;
    Start(options);
    unsigned char version[QSVRX_MAX_SOFT_VERSION] = {};
    unsigned char block[QSVRX_MAX_CONF_BLOCK_DATA] = {};
    const auto logIn = [&] {
        return QSVRX_0xAE_ReaderAuthent(reader_, kAnyBus, 0, 2, 3, options.loginKey.data(), 0);
    };
    // Before any login, even the version read is refused with the authentication status.
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0),
              sim::kStatusAuthenticationRequired);
    ASSERT_EQ(logIn(), 0);
    EXPECT_EQ(QSVRX_0x80_ReadConfBlock(reader_, kAnyBus, 1, block, 0), 0);
    ASSERT_EQ(QSVRX_0x63_CPUReset(reader_, kAnyBus), 0);
    // A plain CPU reset also drops the connection on type 54, so the test reconnects before the
    // next request.
    EXPECT_TRUE(flash_test::TcpRefused(port_));
    Reconnect();
    // After a restart without an update, the old firmware still wants its key.
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0),
              sim::kStatusAuthenticationRequired);
    ASSERT_EQ(logIn(), 0);
    EXPECT_EQ(QSVRX_0x80_ReadConfBlock(reader_, kAnyBus, 1, block, 0), 0);

    ASSERT_EQ(StartLoader(), 0);
    ASSERT_TRUE(flash_test::TcpRefused(port_));
    Reconnect();
    const Reply activation = flash_test::Activate(reader_);
    ASSERT_TRUE(activation.ok());
    // The package length is taken from the activation's answer, Word(6), so the upload follows
    // whatever the loader announced.
    ASSERT_TRUE(
        flash_test::UploadImage(reader_, flash_test::TestImage(300), activation.Word(6), false)
            .ok());
    ASSERT_TRUE(flash_test::ResetLoader(reader_).ok());
    EXPECT_TRUE(flash_test::TcpRefused(port_));
    Reconnect();
    // After the update's restart, the version read succeeds without a login.
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0), 0);
    // The first configuration read reports the factory reset, and the second returns 0. The reset
    // is reported once only.
    EXPECT_EQ(QSVRX_0x80_ReadConfBlock(reader_, kAnyBus, 1, block, 0),
              sim::kStatusConfigurationReset);
    EXPECT_EQ(QSVRX_0x80_ReadConfBlock(reader_, kAnyBus, 1, block, 0), 0);
}

TEST_F(FlashOverTcp, ActivationAnswersPackageLengthAndTimeOutInEveryForm) {
    auto options = FlashOptions(50);
    // Both values must come back in every accepted form: the length in Word(6), the timeout in
    // Word(8).
    options.packetLength = 4000;
    options.loaderTimeoutMs = 3000;
    Start(options);
    // Before 0x55 the RF controller's loader does not run.
    Reply early = flash_test::Activate(reader_);
    // Status 0x18 with a loader code needs a frame of more than 8 bytes, so both status() and
    // code() can read their byte.
    EXPECT_EQ(early.status(), sim::kStatusLoaderError);
    EXPECT_EQ(early.code(), sim::kLoaderNotStarted);
    ASSERT_EQ(StartLoader(), 0);

    struct Form {
        const char* name;
        Bytes fields;
    };
    const Form forms[] = {
        {"standard", {0x00, 0x00, 0x00}},
        {"short", {0x00}},
        {"option block", {0x01, 0x03, 0x01, 0x00}},
        {"bank", {}},
        {"bank and version", {0x01, 0x01, 0x02, 0x01, 0x03, 0x04, 0x05}},
    };
    for (const Form& form : forms) {
        const Reply reply = flash_test::Activate(reader_, form.fields);
        // 12 bytes are 5 before the status, the status, two 2-byte words and 2 check bytes.
        // Word(6) and Word(8) read those two words.
        ASSERT_EQ(reply.result, 12) << form.name;
        EXPECT_EQ(reply.status(), 0) << form.name;
        EXPECT_EQ(reply.Word(6), 4000u) << form.name;
        EXPECT_EQ(reply.Word(8), 3000u) << form.name;
    }
    // The accepted forms carry 3, 1, 4, 0 or 7 field bytes. Two bytes fits none of them.
    EXPECT_EQ(flash_test::Activate(reader_, {0x00, 0x00}).status(), sim::kStatusWrongLength);
    const Reply otherTarget = flash_test::Activate(reader_, flash_test::kNoFields, 0x09);
    EXPECT_EQ(otherTarget.status(), sim::kStatusLoaderError);
    EXPECT_EQ(otherTarget.code(), sim::kLoaderUnknownTarget);

    const auto requests = simulator_->FlashRequests();
    // Seven requests, with the option block at index 2, hold only if the activation refused before
    // 0x55 is not recorded. The target 0x09 request then sits at index 6, in pass 7.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[2].fields, (Bytes{0x01, 0x03, 0x01, 0x00}));
    EXPECT_EQ(requests[6].pass, 7);
}

TEST_F(FlashOverTcp, UpdateIsCapturedAndTheReaderRebootsIntoTheNewFirmware) {
    vorn_test::TempFolder capture;
    auto options = FlashOptions(54);
    options.captureDir = capture / "images";
    options.newFirmware = sim::FirmwareVersion{3, 0, 2};
    Start(options);
    ASSERT_EQ(StartLoader(), 0);
    ASSERT_TRUE(flash_test::TcpRefused(port_));
    Reconnect();

    const Reply activation = flash_test::Activate(reader_);
    ASSERT_TRUE(activation.ok());
    const std::size_t length = activation.Word(6);
    // Type 54 is expected to announce 1024-byte packages.
    EXPECT_EQ(length, 1024u);
    const Reply deleted = flash_test::Delete(reader_);
    // 8 bytes: the 7 around the answer plus its status, with no data after it.
    EXPECT_EQ(deleted.result, 8);
    EXPECT_EQ(deleted.status(), 0);
    // 2 * 1024 + 452 = 2500 bytes, which go out as packages of 1024, 1024 and 452. The flags
    // expected below are 0x80, 0x80, 0x00.
    const Bytes image = flash_test::TestImage(2 * length + 452);
    ASSERT_TRUE(flash_test::UploadImage(reader_, image, length, false).ok());
    const Reply reset = flash_test::ResetLoader(reader_);
    EXPECT_EQ(reset.result, 8);
    EXPECT_EQ(reset.status(), 0);

    EXPECT_TRUE(flash_test::TcpRefused(port_));
    Reconnect();
    EXPECT_EQ(SoftVersion(reader_), (sim::FirmwareVersion{3, 0, 2}));
    EXPECT_EQ(simulator_->RestartCount(), 1);
    const std::string file = options.captureDir + "/" + sim::CaptureFileName(sim::kTargetRfc);
    // Without a number, the capture name is the target's own plain file.
    EXPECT_EQ(file, options.captureDir + "/rfc.bin");
    const std::string captured = vorn_test::ReadFile(file);
    EXPECT_EQ(Bytes(captured.begin(), captured.end()), image);
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    EXPECT_EQ(simulator_->CaptureError(), "");

    Bytes functions, flags;
    for (const sim::FlashRequest& request : simulator_->FlashRequests()) {
        functions.push_back(request.function);
        if (request.function == sim::kFunctionUpload) {
            flags.push_back(request.fields[0]);
        }
    }
    // The expected functions follow the calls in order: activation, delete, three uploads, reset.
    EXPECT_EQ(functions, (Bytes{1, 2, 3, 3, 3, 4}));
    EXPECT_EQ(flags, (Bytes{0x80, 0x80, 0x00}));
    // The loader ended with the reboot.
    EXPECT_EQ(flash_test::Activate(reader_).code(), sim::kLoaderNotStarted);
}

TEST_F(FlashOverTcp, LoaderHoldsTheProgramToThePackageRules) {
    StartKeepingTheSocket();
    struct Package {
        std::uint8_t flags;
        unsigned number;
        std::size_t size;
    };
    struct Sequence {
        const char* name;
        std::vector<Package> packages;  // after an activation; the last one is refused
        int code;
    };
    // Type 50 counts its packages (see LoaderNumbering for the others).
    const Sequence sequences[] = {
        {"number out of turn", {{0x80, 1, 100}, {0x80, 3, 100}}, sim::kLoaderPackageOrder},
        {"number 0 where the loader counts", {{0x80, 0, 100}}, sim::kLoaderPackageNumbering},
        {"package after the last", {{0x00, 1, 100}, {0x00, 2, 100}}, sim::kLoaderPackageOrder},
        {"package longer than announced", {{0x00, 1, 1025}}, sim::kLoaderPackageSize},
        {"empty package", {{0x00, 1, 0}}, sim::kLoaderPackageSize},
        {"unknown flags", {{0x40, 1, 100}}, sim::kLoaderBadFlags},
    };
    // Each sequence starts from a fresh activation. Only the reply to its last package is checked.
    for (const Sequence& sequence : sequences) {
        ASSERT_TRUE(flash_test::Activate(reader_).ok()) << sequence.name;
        Reply reply;
        for (const Package& package : sequence.packages) {
            // Bytes(n, 0xA5) makes n copies of 0xA5, so a size of 0 sends a package without data.
            reply = flash_test::Upload(reader_, package.flags, package.number,
                                       Bytes(package.size, 0xA5));
        }
        EXPECT_EQ(reply.status(), sim::kStatusLoaderError) << sequence.name;
        EXPECT_EQ(reply.code(), sequence.code) << sequence.name;
    }

    struct Frame {
        const char* name;
        Bytes request;  // after an activation and a first package with more to follow
        int status;
        int code;
    };
    const Frame frames[] = {
        {"reset before the last package",
         flash_test::Request(sim::kTargetRfc, sim::kFunctionReset, flash_test::kNoFields),
         sim::kStatusLoaderError, sim::kLoaderImageIncomplete},
        {"unknown function", flash_test::Request(sim::kTargetRfc, 0x09, flash_test::kNoFields),
         sim::kStatusLoaderError, sim::kLoaderUnknownFunction},
        {"delete of a wrong length",
         flash_test::Request(sim::kTargetRfc, sim::kFunctionDelete, {0x00, 0x00}),
         sim::kStatusWrongLength, -1},
        {"target without function",
         {0x02, 0x00, 0x08, kAnyBus, 0x0F, 0x03},
         sim::kStatusWrongLength,
         -1},
    };
    for (const Frame& frame : frames) {
        ASSERT_TRUE(flash_test::Activate(reader_).ok()) << frame.name;
        // Every frame follows a first package flagged 0x80, so the image is still incomplete when
        // the frame arrives.
        ASSERT_TRUE(flash_test::Upload(reader_, 0x80, 1, Bytes(100, 0x5A)).ok()) << frame.name;
        // The handmade frame gives a length field of 0x0008: its 6 bytes plus the 2 check bytes,
        // the same count Request makes.
        const Reply reply = flash_test::Send(reader_, frame.request);
        EXPECT_EQ(reply.status(), frame.status) << frame.name;
        // Wrong-length answers carry only the status, 8 bytes. code() then gives -1.
        EXPECT_EQ(reply.code(), frame.code) << frame.name;
    }
    // None of the refused requests rebooted the reader.
    EXPECT_EQ(simulator_->RestartCount(), 0);
}

TEST_F(FlashOverTcp, ANewActivationOrADeleteStartsTheImageOver) {
    StartKeepingTheSocket();
    // An upload before any activation is refused as not activated.
    EXPECT_EQ(flash_test::Upload(reader_, 0x00, 0, Bytes(10, 1)).code(), sim::kLoaderNotActivated);
    const Bytes first = flash_test::TestImage(700);
    const Bytes second(first.rbegin(), first.rend());
    ASSERT_TRUE(flash_test::Activate(reader_).ok());
    ASSERT_TRUE(flash_test::Upload(reader_, 0x80, 1, std::span(first).first(256)).ok());
    // A restarted pass counts from 1 again.
    ASSERT_TRUE(flash_test::Activate(reader_).ok());
    // Package number 1 is accepted a second time, because the new activation reset the count.
    ASSERT_TRUE(flash_test::Upload(reader_, 0x80, 1, std::span(first).first(256)).ok());
    ASSERT_TRUE(flash_test::Delete(reader_).ok());
    ASSERT_TRUE(flash_test::UploadImage(reader_, second, 256, true).ok());
    // Only the reversed image is captured. The packages sent before the delete were dropped.
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), second);
    ASSERT_TRUE(flash_test::ResetLoader(reader_).ok());
}

TEST_F(FlashOverTcp, InjectedFaultsHitTheirFunctionPassAndPackage) {
    StartKeepingTheSocket();
    // A short timeout, so the requests whose answers are lost below fail quickly.
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "200"), 0);
    // 1280 bytes, which go out as five numbered packages of 256.
    const Bytes image = flash_test::TestImage(5 * 256);
    // Package 3 of pass 2 fails with a loader error; pass 1 and pass 3 go through.
    simulator_->InjectFlashFault(
        {sim::kFunctionUpload, sim::FlashFaultKind::kLoaderError, 7, 2, 3});
    for (int pass = 1; pass <= 3; ++pass) {
        ASSERT_TRUE(flash_test::Activate(reader_).ok()) << pass;
        const Reply upload = flash_test::UploadImage(reader_, image, 256, true);
        if (pass == 2) {
            EXPECT_EQ(upload.status(), sim::kStatusLoaderError);
            EXPECT_EQ(upload.code(), 7);
            // 9 bytes: the 7 around the answer, the status 0x18 and the code 7.
            EXPECT_EQ(upload.result, 9);
        } else {
            EXPECT_TRUE(upload.ok()) << pass;
        }
    }
    // The third pass completed, so the capture holds the whole image despite the failed second
    // pass.
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);

    struct Case {
        const char* name;
        sim::FlashFault fault;
        std::function<Reply()> send;
        int result;  // expected length of the answer, or below 0: an error
        int status;
    };
    // The lambdas capture this copy of the handle by reference.
    const int reader = reader_;
    const Case cases[] = {
        {"no answer to the activation",
         {sim::kFunctionActivate, sim::FlashFaultKind::kNoAnswer},
         [&] { return flash_test::Activate(reader); },
         -1,
         -1},
        {"negative answer to the delete",
         {sim::kFunctionDelete, sim::FlashFaultKind::kStatus, 0x84},
         [&] { return flash_test::Delete(reader); },
         8,
         0x84},
        {"short activation reply",
         {sim::kFunctionActivate, sim::FlashFaultKind::kShortReply, 11},
         [&] { return flash_test::Activate(reader); },
         11,
         0},
        {"short delete reply",
         {-1, sim::FlashFaultKind::kShortReply, 7},
         [&] { return flash_test::Delete(reader); },
         7,
         -1},
        {"status 0x18 on the reset",
         {sim::kFunctionReset, sim::FlashFaultKind::kLoaderError, 2},
         [&] { return flash_test::ResetLoader(reader); },
         9,
         sim::kStatusLoaderError},
    };
    // The activation is sent before the fault is injected. A fault on the activation therefore
    // meets only the request that c.send makes.
    for (const Case& c : cases) {
        ASSERT_TRUE(flash_test::Activate(reader_).ok()) << c.name;
        simulator_->InjectFlashFault(c.fault);
        const Reply reply = c.send();
        if (c.result < 0) {
            // Without an answer, the library returns an error below 0, and no status is checked.
            EXPECT_LT(reply.result, 0) << c.name;
        } else {
            EXPECT_EQ(reply.result, c.result) << c.name;
            EXPECT_EQ(reply.status(), c.status) << c.name;
        }
    }
    // A lost package changes nothing: the program sends it again under its number.
    ASSERT_TRUE(flash_test::Activate(reader_).ok());
    // No answer to package 2 of the current pass.
    simulator_->InjectFlashFault({sim::kFunctionUpload, sim::FlashFaultKind::kNoAnswer, 0, 0, 2});
    ASSERT_TRUE(flash_test::Upload(reader_, 0x80, 1, std::span(image).first(256)).ok());
    EXPECT_LT(flash_test::Upload(reader_, 0x80, 2, std::span(image).subspan(256, 256)).result, 0);
    // The resend under the same number 2 is taken, because the lost package was never counted.
    EXPECT_TRUE(flash_test::Upload(reader_, 0x80, 2, std::span(image).subspan(256, 256)).ok());
    // An answer lost after the package was taken: the resend under its number is answered OK
    // and kept once.
    simulator_->InjectFault({sim::kFlashControlByte, sim::FaultKind::kCorruptChecksum});
    const auto third = std::span(image).subspan(512, 256);
    EXPECT_LT(flash_test::Upload(reader_, 0x80, 3, third).result, 0);
    // The duplicate number 3 is answered OK. The final comparison shows its data was kept only
    // once.
    EXPECT_TRUE(flash_test::Upload(reader_, 0x80, 3, third).ok());
    ASSERT_TRUE(flash_test::Upload(reader_, 0x80, 4, std::span(image).subspan(768, 256)).ok());
    // Flags 0 with the last 256 bytes, from offset 1024, end the image.
    ASSERT_TRUE(flash_test::Upload(reader_, 0x00, 5, std::span(image).subspan(1024)).ok());
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    EXPECT_EQ(simulator_->RestartCount(), 0);
}

TEST_F(FlashOverTcp, LateReturnKeepsTheReaderAwayLongerOnce) {
    // Type 83 keeps its socket when the loader starts and drops it for the reboot.
    auto options = FlashOptions(83);
    options.rebootMs = 50;
    StartKeepingTheSocket(options);
    // The late return is expected to hit one update only. The second update's reboot is again
    // short enough for TcpRefused and Reconnect.
    simulator_->InjectFlashFault({sim::kFunctionReset, sim::FlashFaultKind::kLateReturn, 2500});
    for (int update = 0; update < 2; ++update) {
        ASSERT_TRUE(flash_test::Activate(reader_).ok());
        ASSERT_TRUE(flash_test::UploadImage(reader_, flash_test::TestImage(600), 256, false).ok());
        ASSERT_TRUE(flash_test::ResetLoader(reader_).ok());
        ASSERT_TRUE(flash_test::TcpRefused(port_));
        if (update == 0) {
            // Many times the set reboot time later, the reader is still away.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            const int early = QSTCP_Connect("127.0.0.1", port_);
            EXPECT_LE(early, 0);
            if (early > 0) {
                QSTCP_DisConnect(early);
            }
        }
        Reconnect();
        // Starts the loader again, because each update's reboot ends it.
        ASSERT_EQ(StartLoader(), 0);
    }
    // Without a new version given, each update raises the minor number.
    EXPECT_EQ(SoftVersion(reader_), (sim::FirmwareVersion{2, 3, 0}));
}

TEST_F(FlashOverTcp, ResetWhoseAnswerIsLostStillReboots) {
    StartKeepingTheSocket(FlashOptions(83));
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "200"), 0);
    ASSERT_TRUE(flash_test::Activate(reader_).ok());
    ASSERT_TRUE(flash_test::UploadImage(reader_, flash_test::TestImage(100), 256, false).ok());
    simulator_->InjectFault({sim::kFlashControlByte, sim::FaultKind::kNoAnswer});
    // The answer is dropped, so the library reports an error. The checks below show the reboot
    // still took place.
    EXPECT_LT(flash_test::ResetLoader(reader_).result, 0);
    ASSERT_TRUE(flash_test::TcpRefused(port_));
    Reconnect();
    EXPECT_EQ(simulator_->RestartCount(), 1);
    EXPECT_EQ(SoftVersion(reader_), (sim::FirmwareVersion{2, 2, 0}));
}

TEST_F(FlashOverTcp, DesktopReadersKeepTheirSocketThroughTheRebootAndAreSilentMeanwhile) {
    auto options = FlashOptions(50);
    options.rebootMs = 400;
    StartKeepingTheSocket(options);
    // 100 ms is shorter than the 400 ms reboot, so a request sent during the reboot times out on
    // the socket that stays open.
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "100"), 0);
    ASSERT_TRUE(flash_test::Activate(reader_).ok());
    ASSERT_TRUE(flash_test::UploadImage(reader_, flash_test::TestImage(300), 1024, true).ok());
    ASSERT_TRUE(flash_test::ResetLoader(reader_).ok());
    unsigned char version[QSVRX_MAX_SOFT_VERSION] = {};
    EXPECT_LT(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0), 0);
    // Waits for the restart before raising the timeout and reading the new version.
    ASSERT_TRUE(flash_test::Eventually([&] { return simulator_->RestartCount() == 1; }));
    ASSERT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "1000"), 0);
    EXPECT_EQ(SoftVersion(reader_), (sim::FirmwareVersion{2, 2, 0}));
}

class FlashOnUsb : public ::testing::Test {
protected:
    // Set before each test and removed in TearDown, so the variable names this test's own bus
    // folder while it runs.
    void SetUp() override { ::setenv("VORN_USB_BUS", bus_.path().c_str(), 1); }
    void TearDown() override {
        if (device_ > 0) {
            QSUSB_CloseDevice(device_);
        }
        ::unsetenv("VORN_USB_BUS");
    }
    void Start(std::uint32_t type) {
        sim::SimOptions options;
        options.readerType = type;
        options.usbBus = bus_.path();
        options.deviceId = kDeviceId;
        options.loaderStartMs = kLoaderStartMs;
        options.rebootMs = kRebootMs;
        simulator_ = vorn_test::StartSimulator(options);
        Reopen();
    }
    // Closes the old handle first. OpenUsb waits up to 10 s for the device to be back on the bus.
    void Reopen() {
        if (device_ > 0) {
            QSUSB_CloseDevice(device_);
        }
        device_ = flash_test::OpenUsb(kDeviceId);
        ASSERT_GT(device_, 0);
        reader_.AttachPort(device_);
    }
    // UsbGone waits until this path no longer exists.
    std::string Socket() const { return simulator_->endpoints().usbSocket; }

    // The simulator is given this ID, and OpenUsb opens the device by it.
    static constexpr std::uint32_t kDeviceId = 0x000A0B0C;
    vorn_test::TempFolder bus_;
    std::unique_ptr<sim::Simulator> simulator_;
    int device_ = 0;
    vorn_test::ReaderHandle reader_;
};

TEST_F(FlashOnUsb, DeviceReenumeratesForTheLoaderAndAfterTheUpdate) {
    Start(50);
    const std::string socket = Socket();
    ASSERT_EQ(QSVRX_0x55_StartFlashLoaderEx(reader_, kAnyBus), 0);
    // Type 50 leaves the bus when its loader starts, so the test reopens the device before
    // activating.
    ASSERT_TRUE(flash_test::UsbGone(socket));
    Reopen();

    const Reply activation = flash_test::Activate(reader_);
    ASSERT_TRUE(activation.ok());
    ASSERT_TRUE(flash_test::Delete(reader_).ok());
    // Exactly three full packages, so the last one has the full announced length.
    const Bytes image = flash_test::TestImage(3 * activation.Word(6));
    ASSERT_TRUE(flash_test::UploadImage(reader_, image, activation.Word(6), true).ok());
    ASSERT_TRUE(flash_test::ResetLoader(reader_).ok());
    ASSERT_TRUE(flash_test::UsbGone(socket));
    Reopen();
    // The device comes back under the same socket path after the update.
    EXPECT_EQ(Socket(), socket);

    unsigned char page[QSVRX_MAX_PAGE_DATA] = {};
    ASSERT_EQ(QSVRX_0x66_ReaderInfo(reader_, kAnyBus, 0x00, page, 0), 0);
    // The first three bytes of page 0x00 are expected to be the new firmware's version.
    EXPECT_EQ(Bytes(page, page + 3), (Bytes{2, 2, 0}));
    EXPECT_EQ(simulator_->CapturedImage(sim::kTargetRfc), image);
    EXPECT_EQ(simulator_->RestartCount(), 1);
}

TEST_F(FlashOnUsb, DeviceOfALongRangeReaderStaysOnTheBusWhenTheLoaderStarts) {
    Start(42);
    ASSERT_EQ(QSVRX_0x55_StartFlashLoaderEx(reader_, kAnyBus), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kLoaderStartMs));
    // Type 42 stays on the bus, so the handle opened before 0x55 still carries the activation.
    EXPECT_TRUE(flash_test::Activate(reader_).ok());
}

TEST(FlashOnSerial, PacedLineCarriesTheUpdateAndFallsSilentForTheReboot) {
    vorn_test::TempFolder folder;
    sim::SimOptions options;
    options.readerType = 20;
    options.ptyLink = folder / "reader";
    options.baud = 115200;
    options.frame = "8N1";
    options.paceSerial = true;
    options.rebootMs = kRebootMs;
    auto simulator = vorn_test::StartSimulator(options);
    ::setenv("VORN_COM9", options.ptyLink.c_str(), 1);
    const int port = QSCOM_OpenPort("9");
    ASSERT_GT(port, 0);
    ASSERT_EQ(QSCOM_SetPortPara(port, "Baud", "115200"), 0);
    // 150 ms is shorter than the 300 ms reboot, so the first request after the reset times out.
    ASSERT_EQ(QSCOM_SetPortPara(port, "Timeout", "150"), 0);
    vorn_test::ReaderHandle reader(port);

    // The serial line stays with the reader while its loader starts.
    ASSERT_EQ(QSVRX_0x55_StartFlashLoaderEx(reader, kAnyBus), 0);
    const Reply activation = flash_test::Activate(reader);
    ASSERT_TRUE(activation.ok());
    EXPECT_EQ(activation.Word(6), 256u);
    const Bytes image = flash_test::TestImage(1000);
    ASSERT_TRUE(flash_test::UploadImage(reader, image, 256, false).ok());
    ASSERT_TRUE(flash_test::ResetLoader(reader).ok());
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), QSCOM_ERROR_BASE - QS_PORT_ERR_TIMEOUT);
    // The line answers again once the reboot is over, with no reopening of the port.
    EXPECT_TRUE(flash_test::Eventually([&] { return QSVRX_0x52_GetBaud(reader, kAnyBus) == 0; }));
    EXPECT_EQ(simulator->RestartCount(), 1);
    EXPECT_EQ(simulator->Firmware()[1], 2);
    EXPECT_EQ(SoftVersion(reader), (sim::FirmwareVersion{2, 2, 0}));
    EXPECT_EQ(simulator->CapturedImage(sim::kTargetRfc), image);
    QSCOM_ClosePort(port);
    ::unsetenv("VORN_COM9");
}

// A reader whose new firmware starts on another line answers there after the update's restart,
// and no longer on the line it had; a restart without an update keeps the line. The
// pseudo-terminal carries the baud rate alone, the network serial port the frame too.
TEST(FlashOnSerial, AnUpdatedReaderAnswersOnTheLineItsNewFirmwareStartsOn) {
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "RFC 2217" : "pseudo-terminal");
        vorn_test::TempFolder folder;
        sim::SimOptions options;
        options.readerType = 20;
        options.baud = 115200;
        options.frame = "8O1";
        options.lineAfterUpdate = sim::SerialLine{38400, "8e1"};
        options.rebootMs = kRebootMs;
        options.rfc2217 = network;
        // Empty for the network port, which is reached by its TCP port instead.
        options.ptyLink = network ? std::string() : folder / "reader";
        auto simulator = vorn_test::StartSimulator(options);
        const std::string device =
            network ? "rfc2217://127.0.0.1:" + std::to_string(simulator->endpoints().rfc2217Port)
                    : options.ptyLink;
        ::setenv("VORN_COM9", device.c_str(), 1);
        const int port = QSCOM_OpenPort("9");
        ASSERT_GT(port, 0);
        vorn_test::ReaderHandle reader(port);
        // Sets both line parameters, then asks for the baud rate. The lambda is true only when the
        // reader answers on that line.
        const auto lineAnswers = [&](const char* baud, const char* frame) {
            EXPECT_EQ(QSCOM_SetPortPara(port, "Baud", baud), 0);
            EXPECT_EQ(QSCOM_SetPortPara(port, "Frame", frame), 0);
            return QSVRX_0x52_GetBaud(reader, kAnyBus) == 0;
        };
        ASSERT_EQ(QSCOM_SetPortPara(port, "Timeout", "150"), 0);
        ASSERT_TRUE(lineAnswers("115200", "8O1"));
        ASSERT_EQ(QSVRX_0x63_CPUReset(reader, kAnyBus), 0);
        EXPECT_TRUE(flash_test::Eventually([&] { return simulator->RestartCount() == 1; }));
        // A restart without an update keeps the original line.
        EXPECT_TRUE(flash_test::Eventually([&] { return lineAnswers("115200", "8O1"); }));

        ASSERT_EQ(QSVRX_0x55_StartFlashLoaderEx(reader, kAnyBus), 0);
        const Reply activation = flash_test::Activate(reader);
        ASSERT_TRUE(activation.ok());
        const Bytes image = flash_test::TestImage(300);
        ASSERT_TRUE(flash_test::UploadImage(reader, image, activation.Word(6), false).ok());
        ASSERT_TRUE(flash_test::ResetLoader(reader).ok());
        // Two restarts: the earlier CPU reset and the update's reboot.
        ASSERT_TRUE(flash_test::Eventually([&] { return simulator->RestartCount() == 2; }));
        ASSERT_TRUE(flash_test::Eventually([&] { return simulator->Online(); }));
        EXPECT_TRUE(lineAnswers("38400", "8E1"));
        // The old line no longer answers after the update.
        EXPECT_FALSE(lineAnswers("115200", "8O1"));
        // Only a network serial port tells the reader the parity.
        EXPECT_EQ(lineAnswers("38400", "8O1"), !network);
        EXPECT_EQ(simulator->Line(), (sim::SerialLine{38400, "8E1"}));
        // Closes the port before the next pass points the variable at a new device.
        QSCOM_ClosePort(port);
        ::unsetenv("VORN_COM9");
    }
}

}  // namespace
