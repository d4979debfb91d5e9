// The search for a serial reader's speed, character frame and protocol frame: the order of
// its probes, what it leaves set when it finds the reader, what it restores when it does not,
// and the ports and arguments it refuses.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/error_codes.h"
#include "reader/qscom.h"
#include "tests/reader/module_fixture.h"
#include "tests/reader/test_reader.h"

namespace reader_test {
namespace {

// Long enough for an answer on this machine, short enough for the probes nobody answers.
constexpr int kProbeTimeoutMs = 100;

struct Probe {
    std::string baud;
    std::string frame;
    int frameSupport;
    bool operator==(const Probe&) const = default;
};

void PrintTo(const Probe& probe, std::ostream* out) {
    *out << probe.baud << " " << probe.frame << " " << probe.frameSupport;
}

// What the search tells its callback, and when to cancel it.
struct Probes {
    std::vector<Probe> seen;
    int portNumber = 0;
    int busAddress = 0;
    std::uint8_t cancel = 0;
    std::size_t cancelAfter = 0;  // 0: never
};

void RecordProbe(void* user, int portNumber, int busAddress, const char* baud, const char* frame,
                 int frameSupport) {
    auto& probes = *static_cast<Probes*>(user);
    probes.seen.push_back({baud, frame, frameSupport});
    probes.portNumber = portNumber;
    probes.busAddress = busAddress;
    if (probes.seen.size() == probes.cancelAfter) {
        probes.cancel = 1;
    }
}

class SerialSearch : public ModuleTest {
protected:
    // A reader at `baud` and `frame` on `transport`, connected.
    void StartReader(long baud, const std::string& frame, Transport transport) {
        sim::SimOptions options = Options(42);
        options.baud = baud;
        options.frame = frame;
        Start(options, transport);
        ASSERT_EQ(Connect(module_, transport), 0);
    }
    int Search(int frameMode, Probes& probes, int timeoutMs = kProbeTimeoutMs) {
        return module_.ScanSerialSettings(&probes.cancel, timeoutMs, frameMode, RecordProbe,
                                          &probes);
    }
    // The line settings as the serial library holds them.
    std::vector<std::string> Line() {
        return {Parameter("baud"), Parameter("frame"), Parameter("timeout")};
    }
};

TEST_F(SerialSearch, FindsA38400Even1ReaderOnItsEleventhProbe) {
    StartReader(38400, "8E1", Transport::kRfc2217);
    Probes probes;
    EXPECT_EQ(Search(3, probes), 0);

    std::vector<Probe> expected;
    for (const char* baud : {"921600", "460800", "230400", "115200", "57600"}) {
        expected.push_back({baud, "8E1", 1});
        expected.push_back({baud, "8E1", 2});
    }
    expected.push_back({"38400", "8E1", 1});
    EXPECT_EQ(probes.seen, expected);
    EXPECT_EQ(probes.portNumber, kSerialPort);
    EXPECT_EQ(probes.busAddress, 255);
    // The answered settings stay; the time-out goes back to what the port had.
    EXPECT_EQ(Line(), (std::vector<std::string>{"38400", "8E1", "3000"}));
    EXPECT_EQ(module_.GetFrameSupport(), 1);
}

TEST_F(SerialSearch, TriesEveryCharacterFrameInTurn) {
    StartReader(19200, "8O1", Transport::kRfc2217);
    Probes probes;
    EXPECT_EQ(Search(1, probes), 0);
    // Nine baud rates in "8E1" and in "8N1", then seven in "8O1".
    ASSERT_EQ(probes.seen.size(), 25u);
    EXPECT_EQ(probes.seen[9], (Probe{"921600", "8N1", 1}));
    EXPECT_EQ(probes.seen.back(), (Probe{"19200", "8O1", 1}));
    EXPECT_EQ(Line(), (std::vector<std::string>{"19200", "8O1", "3000"}));
}

TEST_F(SerialSearch, EachFrameModeProbesItsFrames) {
    struct ModeCase {
        int mode;
        int frameSupportBefore;
        std::vector<int> probed;  // the frame support of each probe
        int frameSupportAfter;
    };
    const ModeCase cases[] = {
        {1, 2, {1, 1, 1}, 1},
        {2, 1, {2, 2, 2}, 2},
        {3, 2, {1, 2, 1, 2, 1}, 1},
        {0, 2, {2, 2, 2}, 2},
    };
    StartReader(230400, "8E1", Transport::kPty);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(module_.SetFrameSupport(c.frameSupportBefore), 0);
        Probes probes;
        EXPECT_EQ(Search(c.mode, probes), 0);
        std::vector<int> probed;
        for (const Probe& probe : probes.seen) {
            probed.push_back(probe.frameSupport);
        }
        EXPECT_EQ(probed, c.probed);
        EXPECT_EQ(module_.GetFrameSupport(), c.frameSupportAfter);
    }
}

TEST_F(SerialSearch, GivesUpWithThePortsSettingsRestored) {
    StartReader(1200, "8E1", Transport::kPty);  // a speed the search never tries
    ASSERT_EQ(module_.SetPortParameter("baud", "19200"), 0);
    ASSERT_EQ(module_.SetPortParameter("frame", "8N1"), 0);
    ASSERT_EQ(module_.SetPortParameter("timeout", "2500"), 0);

    Probes probes;
    EXPECT_EQ(Search(3, probes, /*timeoutMs=*/1), kQsdmErrNoReaderFound);
    EXPECT_EQ(probes.seen.size(), 54u);
    // The outcome of the last probe stays recorded.
    EXPECT_EQ(module_.GetLastErrorCode(), QSCOM_ERROR_BASE - QS_PORT_ERR_TIMEOUT);
    EXPECT_EQ(Line(), (std::vector<std::string>{"19200", "8N1", "2500"}));
}

TEST_F(SerialSearch, ACancelEndsTheSearchWithTheSettingsRestored) {
    StartReader(4800, "8E1", Transport::kPty);
    const std::vector<std::string> before = Line();

    Probes cancelledEarly;
    cancelledEarly.cancel = 1;
    EXPECT_EQ(Search(3, cancelledEarly), kQsdmErrNoReaderFound);
    EXPECT_TRUE(cancelledEarly.seen.empty());
    EXPECT_EQ(Line(), before);

    Probes cancelledLater;
    cancelledLater.cancelAfter = 3;
    EXPECT_EQ(Search(3, cancelledLater), kQsdmErrNoReaderFound);
    EXPECT_EQ(cancelledLater.seen.size(), 4u);  // the second probe of that setting still runs
    EXPECT_EQ(Line(), before);
}

// The wizard cancels a search from its UI thread while the search runs on a worker. The
// second probe waits until the other thread has set the flag, through a relaxed atomic that
// orders nothing else, so that a thread sanitizer still sees the flag's own accesses meet.
TEST_F(SerialSearch, ACancelFromAnotherThreadEndsTheSearch) {
    StartReader(1200, "8E1", Transport::kPty);  // a speed the search never tries
    const std::vector<std::string> before = Line();
    struct Shared {
        std::uint8_t cancel = 0;
        std::atomic<int> probes{0};
        std::atomic<bool> cancelSet{false};
    } shared;
    const auto probed = [](void* user, int, int, const char*, const char*, int) {
        auto& shared = *static_cast<Shared*>(user);
        if (shared.probes.fetch_add(1) == 1) {
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!shared.cancelSet.load(std::memory_order_relaxed) &&
                   std::chrono::steady_clock::now() < bound) {
                std::this_thread::yield();
            }
        }
    };
    std::thread canceller([&shared] {
        while (shared.probes.load(std::memory_order_relaxed) == 0) {
            std::this_thread::yield();
        }
        std::atomic_ref<std::uint8_t>(shared.cancel).store(1);
        shared.cancelSet.store(true, std::memory_order_relaxed);
    });
    const int result =
        module_.ScanSerialSettings(&shared.cancel, kProbeTimeoutMs, 3, probed, &shared);
    canceller.join();
    EXPECT_EQ(result, kQsdmErrNoReaderFound);
    EXPECT_EQ(shared.probes.load(), 2);  // both probes of the first setting, then no more
    EXPECT_EQ(Line(), before);
}

TEST_F(SerialSearch, AReaderThatWantsALoginCountsAsFound) {
    StartReader(921600, "8E1", Transport::kPty);
    simulator_->WithReader([](sim::SimulatedReader& reader) {
        reader.SetHandler(0x52, [](const sim::Command&) { return sim::Reply{0x19, {}, false}; });
    });
    Probes probes;
    EXPECT_EQ(Search(3, probes), 0x19);
    EXPECT_EQ(probes.seen.size(), 1u);
}

TEST_F(SerialSearch, RefusesWhatIsNoSerialPort) {
    TestReader withoutLibraryReader;
    EXPECT_EQ(withoutLibraryReader.ScanSerialSettings(nullptr, 300, 3, nullptr, nullptr),
              kQsdmErrNoReaderHandle);
    EXPECT_EQ(module_.ScanSerialSettings(nullptr, 300, 3, nullptr, nullptr), kQsdmErrNoPortHandle);

    for (Transport transport : {Transport::kUsb, Transport::kTcp}) {
        Start(Options(42), transport);
        ASSERT_EQ(Connect(module_, transport), 0);
        EXPECT_EQ(module_.ScanSerialSettings(nullptr, 300, 3, nullptr, nullptr),
                  kQsdmErrDriverNotSupported);
        ASSERT_EQ(module_.Disconnect(), 0);
    }
}

TEST_F(SerialSearch, RefusesArgumentsOutOfRangeBeforeChangingAnything) {
    StartReader(38400, "8E1", Transport::kPty);
    const std::vector<std::string> before = Line();
    Probes probes;
    EXPECT_EQ(Search(3, probes, /*timeoutMs=*/100000), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(Search(4, probes), kQsdmErrParameterOutOfRange);
    EXPECT_TRUE(probes.seen.empty());
    EXPECT_EQ(Line(), before);
}

}  // namespace
}  // namespace reader_test
