// The identification and configuration roads over TCP/IP against the simulated reader:
// 0x52, 0x65, 0x66 (all pages and page by page), configuration blocks, login, the advanced
// frame, a reset that takes the reader away and brings it back, and the peripheral bus.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "reader/qstcp.h"
#include "sim/reader_pages.h"
#include "sim/reader_profile.h"
#include "tests/maker/call_on_thread.h"
#include "tests/maker/sim_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Passed as the bus address to every reader command in this file.
constexpr unsigned char kAnyBus = 0xFF;

// The simulator is a member, so it is destroyed only after TearDown and is still running when the
// socket is disconnected.
class TcpReader : public ::testing::Test {
protected:
    void Open(const sim::SimOptions& options) {
        simulator_ = vorn_test::StartSimulator(options);
        socket_ = QSTCP_Connect("127.0.0.1", simulator_->endpoints().tcpPort);
        ASSERT_GT(socket_, 0);
        reader_.AttachPort(socket_);
    }
    void TearDown() override {
        // Skips both the untouched 0 of a test that never opened and the negative result of a
        // failed connect.
        if (socket_ > 0) {
            QSTCP_DisConnect(socket_);
        }
    }
    std::unique_ptr<sim::Simulator> simulator_;
    vorn_test::ReaderHandle reader_;
    int socket_ = 0;
};

TEST_F(TcpReader, IdentifiesTheReader) {
    auto options = vorn_test::TcpOptions(42);
    options.firmware[0] = 3;
    options.firmware[1] = 7;
    options.firmware[2] = 1;
    Open(options);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
    EXPECT_EQ(reader_.Para("RecBusAdr"), "0");

    unsigned char version[QSVRX_MAX_SOFT_VERSION];
    // 0xEE marks bytes the call never wrote, so the zero checks below show padding rather than
    // leftovers.
    std::fill(std::begin(version), std::end(version), 0xEE);
    ASSERT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0), 0);
    // The three firmware bytes, a zero, then the reader type 42 from TcpOptions.
    EXPECT_EQ(Bytes(version, version + 5), (Bytes{3, 7, 1, 0, 42}));
    EXPECT_EQ(Bytes(version + 11, version + 16), Bytes(5, 0));  // filled up to 16 bytes

    std::vector<unsigned char> info(QSVRX_MAX_READER_INFO);
    // Page 0xFF asks for all pages: a count byte, then one 31-byte entry per page, its page number
    // followed by that page's data.
    ASSERT_EQ(QSVRX_0x66_ReaderInfo(reader_, kAnyBus, 0xFF, info.data(), 0), 0);
    const auto profile = sim::ProfileOfType(42);
    ASSERT_TRUE(profile);
    ASSERT_EQ(info[0], profile->pages.size());
    for (std::size_t i = 0; i < profile->pages.size(); ++i) {
        // Entry i starts at 1 + i*31; the third, i = 2, starts at 63.
        const unsigned char* entry = &info[1 + i * 31];
        EXPECT_EQ(entry[0], profile->pages[i]);
        const sim::PageData expected = sim::ReaderInfoPage(options, *profile, entry[0]);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), entry + 1)) << int(entry[0]);
    }
    // Each page asked for singly must match the same data the all-pages answer held.
    for (std::uint8_t page : profile->pages) {
        unsigned char data[QSVRX_MAX_PAGE_DATA];
        ASSERT_EQ(QSVRX_0x66_ReaderInfo(reader_, kAnyBus, page, data, 0), 0);
        const sim::PageData expected = sim::ReaderInfoPage(options, *profile, page);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data)) << int(page);
    }
    unsigned char data[QSVRX_MAX_PAGE_DATA];
    // A page outside the profile's list comes back as status 0x11 in the return value, not as a
    // negative error code.
    EXPECT_EQ(QSVRX_0x66_ReaderInfo(reader_, kAnyBus, 0x0B, data, 0), 0x11);  // not a type 42 page
}

TEST_F(TcpReader, ReportsTypesWithAnAssemblyByteInPageZero) {
    Open(vorn_test::TcpOptions(607));
    unsigned char page[QSVRX_MAX_PAGE_DATA];
    ASSERT_EQ(QSVRX_0x66_ReaderInfo(reader_, kAnyBus, 0x00, page, 0), 0);
    // 607 is 0x25F, more than one byte holds: byte 14 carries the high byte 0x02 and byte 4 the
    // low byte 0x5F.
    EXPECT_EQ((page[14] << 8) | page[4], 607);
}

TEST_F(TcpReader, ReadsAndWritesConfigurationBlocks) {
    Open(vorn_test::TcpOptions(43));  // 32-byte blocks
    ASSERT_EQ(QSVRX_SetReaderPara(reader_, "ReaderType", "43"), 0);
    Bytes block(30);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i + 1);
    }
    // With 0x80 set in the block number, the write reaches both of the simulator's copies of block
    // 5, as the two ConfigBlock checks show.
    ASSERT_EQ(QSVRX_0x81_WriteConfBlock(reader_, kAnyBus, 0x80 | 5, block.data(), 0), 0);
    EXPECT_EQ(simulator_->ConfigBlock(true, 5), block);
    EXPECT_EQ(simulator_->ConfigBlock(false, 5), block);

    unsigned char read[QSVRX_MAX_CONF_BLOCK_DATA];
    std::fill(std::begin(read), std::end(read), 0xEE);
    ASSERT_EQ(QSVRX_0x80_ReadConfBlock(reader_, kAnyBus, 5, read, 0), 0);
    EXPECT_EQ(Bytes(read, read + 30), block);
    // The read copies exactly the 30 written bytes; the sentinel after them stays.
    EXPECT_EQ(read[30], 0xEE);  // nothing beyond the block's data
    EXPECT_EQ(QSVRX_0x80_ReadConfBlock(reader_, kAnyBus, 0x80 | 63, read, 0), 0);
    ASSERT_EQ(QSVRX_SetReaderPara(reader_, "ReaderType", "83"), 0);
    // Under reader type 83 the same write is refused with status 0x81, so the type set through
    // SetReaderPara decides what a command may do.
    EXPECT_EQ(QSVRX_0x81_WriteConfBlock(reader_, kAnyBus, 5, block.data(), 0), 0x81);

    ASSERT_EQ(QSVRX_SetReaderPara(reader_, "ReaderType", "43"), 0);
    unsigned char count = 0, size = 0;
    std::vector<unsigned char> blocks(QSVRX_MAX_CONFIGURATION);
    // Each returned entry is a two-byte block number followed by size data bytes, 32 bytes in all,
    // so offset 32 starts the second entry, block 5.
    ASSERT_EQ(
        QSVRX_0x8A_ReadConfiguration(reader_, kAnyBus, 2, 0, 1, 4, 3, &count, &size, blocks.data()),
        0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(size, 30);
    EXPECT_EQ(blocks[32], 0x00);
    EXPECT_EQ(blocks[33], 0x05);
    EXPECT_EQ(Bytes(blocks.begin() + 34, blocks.begin() + 64), block);

    // One entry: block number 0x0007, then the block's bytes reversed.
    Bytes entries = {0x00, 0x07};
    entries.insert(entries.end(), block.rbegin(), block.rend());
    ASSERT_EQ(QSVRX_0x8B_WriteConfiguration(reader_, kAnyBus, 2, 0, 0, 1, 30, entries.data()), 0);
    EXPECT_EQ(simulator_->ConfigBlock(false, 7), Bytes(block.rbegin(), block.rend()));
    // This write changes only one of the two copies of block 7; the other still reads as 30 zeros.
    EXPECT_EQ(simulator_->ConfigBlock(true, 7), Bytes(30, 0));
}

TEST_F(TcpReader, LockedReaderAnswersOnlyAfterLogin) {
    auto options = vorn_test::TcpOptions();
    options.loginKey = {0x10, 0x20, 0x30, 0x40};
    Open(options);
    unsigned char version[QSVRX_MAX_SOFT_VERSION];
    // The baud query is answered before login, while the version query returns status 0x19 until
    // then.
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0), 0x19);
    const unsigned char wrong[4] = {0x10, 0x20, 0x30, 0x41};
    // A key that differs only in its last byte is refused and leaves the simulator logged out.
    EXPECT_NE(QSVRX_0xAE_ReaderAuthent(reader_, kAnyBus, 0, 2, 4, wrong, 0), 0);
    EXPECT_FALSE(simulator_->LoggedIn());
    ASSERT_EQ(QSVRX_0xAE_ReaderAuthent(reader_, kAnyBus, 0, 2, 4, options.loginKey.data(), 0), 0);
    EXPECT_TRUE(simulator_->LoggedIn());
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0), 0);
}

TEST_F(TcpReader, AdvancedOnlyReaderWantsTheAdvancedFrame) {
    auto options = vorn_test::TcpOptions(44);
    options.advancedOnly = true;
    Open(options);
    unsigned char version[QSVRX_MAX_SOFT_VERSION];
    // Status 0x80 answers a standard frame; once FRAMESUPPORT is set to ADVANCED, the same call
    // succeeds.
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0), 0x80);
    ASSERT_EQ(QSVRX_SetReaderPara(reader_, "FRAMESUPPORT", "ADVANCED"), 0);
    EXPECT_EQ(QSVRX_0x65_SoftVersion(reader_, kAnyBus, version, 0), 0);
    // SENDSTR holds the last request as hex text, so its start shows which frame went out.
    EXPECT_EQ(reader_.Para("SENDSTR").substr(0, 8), "02 00 07");
}

TEST_F(TcpReader, ResetTakesTheReaderAwayAndBringsItBack) {
    Open(vorn_test::TcpOptions());
    const int port = simulator_->endpoints().tcpPort;
    ASSERT_EQ(QSVRX_0x63_CPUReset(reader_, kAnyBus), 0);
    // Gone: the old connection is closed and new ones are refused until it is back.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (simulator_->Online() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The old connection no longer carries commands once the reader is offline.
    EXPECT_LT(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
    while (simulator_->RestartCount() == 0 && std::chrono::steady_clock::now() < until) {
        // Every probe made while the reader is down must be refused.
        EXPECT_LT(QSTCP_Detect("127.0.0.1", port), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(simulator_->RestartCount(), 1);
    // The restarted reader listens on the same port, so reconnecting by the old port works.
    EXPECT_EQ(simulator_->endpoints().tcpPort, port);
    // The library still knows the dead socket's handle, so closing it succeeds before the new
    // connect.
    EXPECT_EQ(QSTCP_DisConnect(socket_), 0);
    socket_ = QSTCP_Connect("127.0.0.1", port);
    ASSERT_GT(socket_, 0);
    reader_.AttachPort(socket_);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
}

TEST_F(TcpReader, AResetReaderRefusesConnectionsOnceItsAnswerHasArrived) {
    Open(vorn_test::TcpOptions());
    const int port = simulator_->endpoints().tcpPort;
    ASSERT_EQ(QSVRX_0x63_CPUReset(reader_, kAnyBus), 0);
    // No wait: a program that reconnects right after the answer must not find it still there.
    EXPECT_LT(QSTCP_Detect("127.0.0.1", port), 0);
}

TEST_F(TcpReader, TunnelsFramesToDevicesOnTheReadersBus) {
    Open(vorn_test::TcpOptions(43));
    ASSERT_EQ(QSVRX_SetReaderPara(reader_, "FrameSupport", "ADVANCED"), 0);
    const unsigned char page = 0x00;
    unsigned char frame[QSVRX_MAX_PIGGYBACK_ANSWER], answer[QSVRX_MAX_PIGGYBACK_ANSWER];
    // Builds a complete frame for bus 2 carrying a 0x66 request with the one-byte page 0 as its
    // data.
    const int length = QSVRX_BuildSendProtocol(reader_, 2, 0x66, &page, 1, frame, 0);
    ASSERT_GT(length, 0);
    int answerLength = 0;
    ASSERT_EQ(QSVRX_0x9F_Piggyback_Command(reader_, kAnyBus, 0, 14, 2, frame, length, answer,
                                           &answerLength),
              0);
    unsigned char bus, control, data[QSVRX_MAX_PIGGYBACK_ANSWER];
    int dataLength = 0;
    // The answer is itself a frame; splitting it returns the tunnelled device's bus, control byte
    // and data.
    ASSERT_EQ(
        QSVRX_SplitRecProtocol(reader_, answer, answerLength, &bus, &control, data, &dataLength, 0),
        0);
    EXPECT_EQ(bus, 2);
    EXPECT_EQ(control, 0x66);
    ASSERT_GE(dataLength, 13);
    EXPECT_EQ(data[4], 14);  // the LED controller's model code
    // A frame for bus 9, where no device answers, yields status 0x86 and an empty answer.
    const int toNobody = QSVRX_BuildSendProtocol(reader_, 9, 0x77, nullptr, 0, frame, 0);
    EXPECT_EQ(QSVRX_0x9F_Piggyback_Command(reader_, kAnyBus, 0, 13, 2, frame, toNobody, answer,
                                           &answerLength),
              0x86);
    EXPECT_EQ(answerLength, 0);
}

TEST_F(TcpReader, SocketsAreFoundByHostAndPortAndCarryTheTcpBit) {
    Open(vorn_test::TcpOptions());
    const int port = simulator_->endpoints().tcpPort;
    // The kind bits of a TCP handle equal QS_HANDLE_TCP_BIT, so a handle's kind shows in the
    // number itself.
    EXPECT_EQ(socket_ & static_cast<int>(QS_HANDLE_KIND_MASK), QS_HANDLE_TCP_BIT);
    EXPECT_EQ(QSTCP_GetSocketHnd("127.0.0.1", port), socket_);
    // Lookup needs both host and port; the next port has no connection, which gives 0.
    EXPECT_EQ(QSTCP_GetSocketHnd("127.0.0.1", port + 1), 0);
    char value[QSTCP_MAX_TEXT];
    ASSERT_EQ(QSTCP_GetSocketPara(socket_, "hostadr", value), 0);
    EXPECT_STREQ(value, "127.0.0.1");
    ASSERT_EQ(QSTCP_GetSocketPara(socket_, "PortNr", value), 0);
    EXPECT_EQ(std::stoi(value), port);
    // A timeout of 100000 is out of range and refused with the parameter-value code.
    EXPECT_EQ(QSTCP_SetSocketPara(socket_, "Timeout", "100000"),
              QSTCP_ERROR_BASE - QS_PORT_ERR_PARAMETER_VALUE);
    EXPECT_EQ(QSTCP_GetSocketState(socket_), QSTCP_STATE_CONNECTED);
    EXPECT_EQ(QSTCP_Connect("127.0.0.1", 0), QSTCP_ERROR_BASE - QS_PORT_ERR_PARAMETER_VALUE);
    // The .invalid domain never resolves, so this reaches the host-name error without any network.
    EXPECT_EQ(QSTCP_Connect("no-such-host.invalid", 80), QSTCP_ERROR_BASE - QS_PORT_ERR_HOST_NAME);
}

TEST(TcpEvents, HandlersHearOpeningClosingAndLoss) {
    struct Heard {
        std::vector<std::pair<int, int>> events;
    } heard;
    // A captureless lambda converts to the plain function pointer the struct wants, and the user
    // pointer carries the vector.
    const QS_EVENT_INIT init{&heard, QS_EVENT_OPENED | QS_EVENT_CLOSED | QS_EVENT_LOST,
                             [](void* user, int handle, int event) {
                                 static_cast<Heard*>(user)->events.emplace_back(handle, event);
                             }};
    // Registered with handle 0 before the socket exists, yet it hears that socket's events.
    ASSERT_EQ(QSTCP_AddEventHandler(0, &init), 0);
    auto simulator = vorn_test::StartSimulator(vorn_test::TcpOptions());
    const int socket = QSTCP_Connect("127.0.0.1", simulator->endpoints().tcpPort);
    ASSERT_GT(socket, 0);
    simulator->Stop();  // the reader goes away: the next transfer finds the line closed
    vorn_test::ReaderHandle reader(socket);
    EXPECT_LT(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);
    // The failed transfer marks the socket closed.
    EXPECT_EQ(QSTCP_GetSocketState(socket), QSTCP_STATE_CLOSED);
    // Writing to a line the other side closed is an error, not a SIGPIPE that ends the program.
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);
    }
    EXPECT_EQ(QSTCP_DisConnect(socket), 0);
    EXPECT_EQ(QSTCP_DelEventHandler(0, &init), 0);
    // A second delete finds no handler left.
    EXPECT_EQ(QSTCP_DelEventHandler(0, &init),
              QSTCP_ERROR_BASE - QS_PORT_ERR_UNKNOWN_EVENT_HANDLER);
    // Four failed transfers give one loss event: opened, then lost once, then closed by the
    // disconnect.
    const std::vector<std::pair<int, int>> expected = {
        {socket, QS_EVENT_OPENED}, {socket, QS_EVENT_LOST}, {socket, QS_EVENT_CLOSED}};
    EXPECT_EQ(heard.events, expected);
}

TEST(TcpEvents, AHandlerThatHearsTheLossMayDisconnectTheSocket) {
    // The disconnect runs on a thread of its own and is waited for with a bound, so that one
    // that waits for the transfer which called the handler fails the test instead of hanging
    // it; that thread is joined once the transfer has returned.
    struct Heard {
        std::unique_ptr<vorn_test::CallOnThread> disconnect;
        std::optional<int> result;
    } heard;
    // Only loss events reach this handler, which runs inside the failing transfer.
    const QS_EVENT_INIT init{&heard, QS_EVENT_LOST, [](void* user, int handle, int) {
                                 auto& heard = *static_cast<Heard*>(user);
                                 heard.disconnect = std::make_unique<vorn_test::CallOnThread>(
                                     [handle] { return QSTCP_DisConnect(handle); });
                                 heard.result =
                                     heard.disconnect->ResultWithin(std::chrono::seconds(5));
                             }};
    auto simulator = vorn_test::StartSimulator(vorn_test::TcpOptions());
    const int socket = QSTCP_Connect("127.0.0.1", simulator->endpoints().tcpPort);
    ASSERT_GT(socket, 0);
    // This handler is tied to the one socket, unlike the handle 0 registration of the previous
    // test.
    ASSERT_EQ(QSTCP_AddEventHandler(socket, &init), 0);
    simulator->Stop();  // the reader goes away: the next transfer finds the line closed
    const Bytes request = {0x05, 0xFF, 0x52, 0xD9, 0x8E};
    unsigned char answer[64];
    // The raw request goes out on a line whose far end is gone, so the transfer fails and reports
    // the loss.
    EXPECT_LT(QSTCP_Transceive(socket, request.data(), static_cast<int>(request.size()), answer,
                               sizeof answer),
              0);
    // Only after the transfer has returned can a disconnect that waited on it finish and its
    // thread be joined.
    heard.disconnect.reset();
    EXPECT_EQ(heard.result, 0) << "the disconnect waited for the transfer that heard the loss";
    // The disconnect removed the socket, so no handle is found for the port.
    EXPECT_EQ(QSTCP_GetSocketHnd("127.0.0.1", simulator->endpoints().tcpPort), 0);
    // Deleting the handler by the closed socket's handle still succeeds.
    EXPECT_EQ(QSTCP_DelEventHandler(socket, &init), 0);
}

}  // namespace
