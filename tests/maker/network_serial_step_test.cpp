// A network serial port (RFC 2217) stays in step with its far end when a send gives up: every
// data byte 0xFF goes out doubled and every control command as IAC SB ... IAC SE, and a write
// that the network took only part of a unit of leaves the far end reading what follows as part
// of it. So after a send that gave up, the far end decodes exactly what was sent (the whole
// units before the cut, then the next command and request), or, where the cut fell inside a
// unit, every later transfer and command fails with QS_PORT_ERR_OUT_OF_STEP and sends nothing,
// until the port is opened again.
//
// The far end decodes with the decoder of the simulated reader's network serial port, which
// reads as a real server does: a lone IAC before IAC SB ... is a data byte 0xFF, and the
// command's bytes after it are data.
//
// Where the cut falls is chosen by a stand-in of the network: this program's own send and poll
// come first, and for the socket to the far end take a given number of bytes more and then
// none, until the far end "reads again"; everything else passes on. A second test lets the
// kernel cut, against a far end that really stops reading. A third tells what the port log
// says of a line out of step, also when the log is switched on only afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maker/common/rfc2217.h"
#include "reader/qscom.h"
#include "tests/maker/recording_far_end.h"
#include "tests/maker/sim_fixture.h"
#include "tests/maker/stand_in_network.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace t = maker::rfc2217;
using vorn_test::Network;

constexpr int kPortNumber = 43;
const Bytes& kRequest = vorn_test::kFarEndRequest;

Bytes Answer() {
    return vorn_test::FarEndAnswer();
}

using vorn_test::Decoded;
using vorn_test::FarEndConnection;
using vorn_test::RecordingFarEnd;

Bytes Control(std::uint8_t value) {
    return {t::kSetControl, value};
}
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
int Code(int offset) {
    return QSCOM_ERROR_BASE - offset;
}

// The port's time-out for the sends that are to give up, and for all else: the far end may
// have megabytes to read before it answers, so this is room for it, not a bound.
constexpr const char* kGiveUpTimeout = "50";
constexpr const char* kAnswerTimeout = "20000";

// The port on the far end, opened at `baud` and `frame`.
int OpenPort(const RecordingFarEnd& far, const char* baud, const char* frame) {
    vorn_test::PortOverride override(kPortNumber, far.path());
    const int handle = QSCOM_OpenPort(std::to_string(kPortNumber).c_str());
    EXPECT_GT(handle, 0);
    EXPECT_EQ(QSCOM_SetPortPara(handle, "Baud", baud), 0);
    EXPECT_EQ(QSCOM_SetPortPara(handle, "Frame", frame), 0);
    EXPECT_EQ(QSCOM_SetPortPara(handle, "Timeout", kAnswerTimeout), 0);
    return handle;
}

int Exchange(int handle) {
    unsigned char answer[64];
    return QSCOM_Transceive(handle, kRequest.data(), static_cast<int>(kRequest.size()), answer,
                            sizeof answer);
}

// Whether `part` is where `whole` starts.
template <typename Sequence>
bool StartsWith(const Sequence& whole, const Sequence& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// After a send that gave up: DTR on and a request, then the port closes. Either both succeed
// and the far end decoded exactly `before` and then these, or both fail, as the line is out of
// step, and the far end decoded `before` alone; or, where the close found bytes of the cut
// send still unsent and reset the connection, as much of `before` as it had taken by then.
// Returns whether the line was in step (nullopt for neither). Once the port is opened again,
// the line is in step.
std::optional<bool> ContinueAndCheck(RecordingFarEnd& far, int handle, const Decoded& before,
                                     const char* baud, const char* frame) {
    const int dtr = QSCOM_DoPortCmd(handle, "SetDTR", "ON");
    const int exchanged = Exchange(handle);
    EXPECT_EQ(QSCOM_ClosePort(handle), 0);
    const std::optional<FarEndConnection> ended = far.WhenEnded(0);
    if (!ended) {
        ADD_FAILURE() << "the connection does not end";
        return std::nullopt;
    }
    const Decoded& decoded = ended->decoded;
    std::optional<bool> inStep;
    if (dtr == 0) {
        inStep = true;
        EXPECT_EQ(exchanged, static_cast<int>(Answer().size()));
        // The answer came once the far end had taken everything: nothing was left to drop.
        EXPECT_EQ(ended->end, FarEndConnection::End::kOrderly);
        EXPECT_EQ(decoded.data, Concat({before.data, kRequest}));
        std::vector<Bytes> commands = before.commands;
        commands.push_back(Control(t::kControlDtrOn));
        EXPECT_EQ(decoded.commands, commands);
    } else if (dtr == Code(QS_PORT_ERR_OUT_OF_STEP)) {
        inStep = false;
        EXPECT_EQ(exchanged, Code(QS_PORT_ERR_OUT_OF_STEP));
        if (ended->end == FarEndConnection::End::kReset) {
            EXPECT_TRUE(StartsWith(before.data, decoded.data));
            EXPECT_TRUE(StartsWith(before.commands, decoded.commands));
        } else {
            EXPECT_EQ(ended->end, FarEndConnection::End::kOrderly);
            EXPECT_EQ(decoded.data, before.data);
            EXPECT_EQ(decoded.commands, before.commands);
        }
    } else {
        ADD_FAILURE() << "DTR on: " << dtr;
    }
    const int again = OpenPort(far, baud, frame);
    EXPECT_EQ(QSCOM_DoPortCmd(again, "SetDTR", "ON"), 0);
    EXPECT_EQ(QSCOM_ClosePort(again), 0);
    return inStep;
}

TEST(NetworkSerialStep, ASendThatGivesUpLeavesTheFarEndInStepOrTheLineRefusesEveryCall) {
    const Bytes allFf(64, 0xFF);
    Bytes alternating;
    for (int i = 0; i < 32; ++i) {
        alternating.insert(alternating.end(), {0x55, 0xFF});
    }
    const auto transmit = [](const Bytes& frame) {
        return [frame](int handle) {
            return QSCOM_Transmit(handle, frame.data(), static_cast<int>(frame.size()));
        };
    };
    const auto dtrOff = [](int handle) { return QSCOM_DoPortCmd(handle, "SetDTR", "OFF"); };
    const auto baud57600 = [](int handle) { return QSCOM_SetPortPara(handle, "Baud", "57600"); };
    const Bytes setBaud57600 = {t::kSetBaudRate, 0x00, 0x00, 0xE1, 0x00};
    struct Case {
        const char* name;
        const char* baud;
        const char* frame;
        std::function<int(int)> send;  // the send that gives up
        std::size_t taken;             // the bytes of it that the network takes
        bool inStep;
        Decoded before;  // what the far end decodes of it
    };
    const Case cases[] = {
        {"0xFF only, cut inside the eleventh pair",
         "9600",
         "8E1",
         transmit(allFf),
         21,
         false,
         {Bytes(10, 0xFF), {}}},
        {"0xFF only, cut after the tenth pair",
         "921600",
         "8N1",
         transmit(allFf),
         20,
         true,
         {Bytes(10, 0xFF), {}}},
        {"0x55 and 0xFF, cut after a plain byte",
         "115200",
         "7O2",
         transmit(alternating),
         4,
         true,
         {{0x55, 0xFF, 0x55}, {}}},
        {"0x55 and 0xFF, cut inside a pair",
         "38400",
         "8N2",
         transmit(alternating),
         5,
         false,
         {{0x55, 0xFF, 0x55}, {}}},
        {"a request, cut inside the bus address's pair",
         "230400",
         "8E1",
         transmit(kRequest),
         2,
         false,
         {{0x05}, {}}},
        {"a request, cut after the bus address's pair",
         "57600",
         "8O1",
         transmit(kRequest),
         3,
         true,
         {{0x05, 0xFF}, {}}},
        {"DTR off, nothing taken", "19200", "8E1", dtrOff, 0, true, {}},
        {"DTR off, cut after its IAC", "115200", "8N1", dtrOff, 1, false, {}},
        {"DTR off, cut after IAC SB and the option", "460800", "8E1", dtrOff, 3, false, {}},
        {"DTR off, cut before the closing SE", "9600", "7E1", dtrOff, 6, false, {}},
        {"a change of speed, cut after the baud rate command",
         "38400",
         "8E1",
         baud57600,
         10,
         true,
         {{}, {setBaud57600}}},
        {"a change of speed, cut inside the data size command",
         "38400",
         "8E1",
         baud57600,
         12,
         false,
         {{}, {setBaud57600}}},
        {"a change of speed, cut before the last SE",
         "38400",
         "8E1",
         baud57600,
         30,
         false,
         {{}, {setBaud57600, {t::kSetDataSize, 8}, {t::kSetParity, t::kParityEven}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFarEnd far;
        Network().Watch(far.port());
        const int handle = OpenPort(far, c.baud, c.frame);
        ASSERT_GT(handle, 0);
        // Once the answer is back, the far end has decoded everything before.
        ASSERT_EQ(Exchange(handle), static_cast<int>(Answer().size()));
        far.Forget();

        Network().TakeOnly(c.taken);
        ASSERT_EQ(QSCOM_SetPortPara(handle, "Timeout", kGiveUpTimeout), 0);
        EXPECT_EQ(c.send(handle), Code(QS_PORT_ERR_WRITE_TIMEOUT));
        ASSERT_EQ(QSCOM_SetPortPara(handle, "Timeout", kAnswerTimeout), 0);
        Network().TakeAll();
        EXPECT_EQ(ContinueAndCheck(far, handle, c.before, c.baud, c.frame), c.inStep);
        Network().Watch(0);
    }
    char text[QSCOM_MAX_TEXT] = {};
    ASSERT_EQ(QSCOM_GetErrorText(Code(QS_PORT_ERR_OUT_OF_STEP), text), 0);
    EXPECT_NE(std::string(text).find("open the port again"), std::string::npos) << text;
}

// How often `text` holds `part`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(NetworkSerialStep, ThePortLogSaysOnceInEachOpeningThatTheLineIsOutOfStep) {
    const std::string outOfStep = "the line is out of step";
    const auto switchLog = [](int handle, const char* on) {
        EXPECT_EQ(QSCOM_SetPortPara(handle, "LogFile", on), 0);
    };
    struct Case {
        const char* name;
        std::function<void(int handle)> beforeCut;
        std::function<void(int handle)> afterCut;
        std::size_t notes;  // in the whole file
    };
    const Case cases[] = {
        {"log on throughout", [&](int h) { switchLog(h, "1"); }, [](int) {}, 1},
        {"log switched on once the line is out of step", [](int) {},
         [&](int h) { switchLog(h, "1"); }, 1},
        {"log switched off and on again", [&](int h) { switchLog(h, "1"); },
         [&](int h) {
             switchLog(h, "0");
             switchLog(h, "1");
             switchLog(h, "1");  // already on: no new opening
         },
         2},
    };
    vorn_test::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const std::string logName =
        "QSCOM_LogFile_V03.04.00_COM" + std::to_string(kPortNumber) + ".txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(logName);
        RecordingFarEnd far;
        Network().Watch(far.port());
        const int handle = OpenPort(far, "115200", "8E1");
        ASSERT_GT(handle, 0);
        c.beforeCut(handle);
        // The network takes the IAC of the command and no more.
        Network().TakeOnly(1);
        ASSERT_EQ(QSCOM_SetPortPara(handle, "Timeout", kGiveUpTimeout), 0);
        EXPECT_EQ(QSCOM_DoPortCmd(handle, "SetDTR", "OFF"), Code(QS_PORT_ERR_WRITE_TIMEOUT));
        Network().TakeAll();
        c.afterCut(handle);
        // Refused, each of them, without a word of their own about why.
        EXPECT_EQ(Exchange(handle), Code(QS_PORT_ERR_OUT_OF_STEP));
        EXPECT_EQ(QSCOM_DoPortCmd(handle, "SetDTR", "ON"), Code(QS_PORT_ERR_OUT_OF_STEP));
        EXPECT_EQ(QSCOM_SetPortPara(handle, "Baud", "57600"), Code(QS_PORT_ERR_OUT_OF_STEP));
        EXPECT_EQ(QSCOM_ClosePort(handle), 0);
        Network().Watch(0);

        const std::string log = vorn_test::ReadFile(logName);
        EXPECT_EQ(Occurrences(log, outOfStep), c.notes) << log;
        // Said in the log as it was last opened, before the refusals.
        const auto closed = log.rfind("log closed");
        const std::string sinceOpened = closed == std::string::npos ? log : log.substr(closed);
        EXPECT_EQ(Occurrences(sinceOpened, outOfStep), 1u) << log;
        EXPECT_LT(sinceOpened.find(outOfStep), sinceOpened.find("set Baud=57600: refused")) << log;
        EXPECT_NE(sinceOpened.find("must be opened again"), std::string::npos) << log;
    }
    std::filesystem::current_path(previous);
}

// The whole data bytes that the port log says went out of a frame that gave up.
std::optional<std::size_t> SentOfFrameThatGaveUp(const std::string& log, std::size_t frameSize) {
    const std::string marker = "transmit gave up: ";
    const auto at = log.rfind(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::string rest = log.substr(at + marker.size());
    const std::string of = " of " + std::to_string(frameSize) + " bytes went out";
    if (rest.find(of) == std::string::npos) {
        return std::nullopt;
    }
    return std::stoul(rest);
}

TEST(NetworkSerialStep, FramesFullOf0xFFToAFarEndThatStopsReading) {
    constexpr std::size_t kFrameSize = 30000;
    // The kernel takes a write in pieces of its own: where the pairs of 0xFF lie in the frame
    // decides whether a piece ends inside one.
    const Bytes allFf(kFrameSize, 0xFF);
    Bytes shifted(kFrameSize, 0xFF);
    shifted[0] = 0x55;
    Bytes alternating(kFrameSize, 0xFF);
    for (std::size_t i = 0; i < kFrameSize; i += 3) {
        alternating[i] = 0x55;
    }
    struct Try {
        const char* name;
        const char* baud;
        const char* frame;
        const Bytes& bytes;
    };
    const Try tries[] = {
        {"0xFF only", "921600", "8N1", allFf},
        {"0x55, then 0xFF only", "460800", "8E1", shifted},
        {"0x55 and two 0xFF in turn", "921600", "7O2", alternating},
    };
    vorn_test::TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const std::string logName =
        "QSCOM_LogFile_V03.04.00_COM" + std::to_string(kPortNumber) + ".txt";
    // Each kind of frame once, then on until the kernel has cut a pair.
    bool cutInsidePair = false;
    for (std::size_t attempt = 0; attempt < 12 && (attempt < std::size(tries) || !cutInsidePair);
         ++attempt) {
        const Try& t = tries[attempt % std::size(tries)];
        SCOPED_TRACE(std::string(t.name) + ", " + t.baud + " baud, " + t.frame + ", try " +
                     std::to_string(attempt));
        std::filesystem::remove(logName);
        RecordingFarEnd far;
        const int handle = OpenPort(far, t.baud, t.frame);
        ASSERT_GT(handle, 0);
        ASSERT_EQ(QSCOM_SetPortPara(handle, "LogFile", "1"), 0);
        ASSERT_EQ(Exchange(handle), static_cast<int>(Answer().size()));
        far.Forget();
        far.StopReading();
        ASSERT_EQ(QSCOM_SetPortPara(handle, "Timeout", kGiveUpTimeout), 0);
        Decoded before;
        int result = 0;
        for (int sent = 0; sent < 2000; ++sent) {
            result = QSCOM_Transmit(handle, t.bytes.data(), static_cast<int>(kFrameSize));
            if (result < 0) {
                break;
            }
            ASSERT_EQ(result, static_cast<int>(kFrameSize));
            before.data.insert(before.data.end(), t.bytes.begin(), t.bytes.end());
        }
        ASSERT_EQ(result, Code(QS_PORT_ERR_WRITE_TIMEOUT));
        const auto partial = SentOfFrameThatGaveUp(vorn_test::ReadFile(logName), kFrameSize);
        ASSERT_TRUE(partial.has_value()) << vorn_test::ReadFile(logName);
        before.data.insert(before.data.end(), t.bytes.begin(),
                           t.bytes.begin() + static_cast<long>(*partial));
        ASSERT_EQ(QSCOM_SetPortPara(handle, "Timeout", kAnswerTimeout), 0);
        far.ReadAgain();
        const std::optional<bool> inStep = ContinueAndCheck(far, handle, before, t.baud, t.frame);
        cutInsidePair = cutInsidePair || inStep == false;
    }
    std::filesystem::current_path(previous);
}

}  // namespace
