// The notification listener while the process has no descriptor to spare: a reader that
// connects meanwhile waits in the listener's backlog, the listener rests between its tries
// instead of spinning on a socket that stays readable, and once a descriptor is free the
// reader's connection is taken and its notification delivered. The protocol log shows the
// shortage as the first failed try and one line that counts the rest.
//
// The test runs in a child process of its own (a death test), whose descriptor limit it
// lowers, and stands in for the C library's accept4 (this program's own definition comes
// first) to see each try the listener makes, when it makes it and how much processor time its
// thread has used by then.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "reader/qsvrx.h"
#include "tests/maker/listener_peer.h"
#include "tests/maker/sim_fixture.h"
#include "tests/maker/task_recorder.h"

namespace {

using Clock = std::chrono::steady_clock;

// A try to accept that failed for want of a descriptor: when it came, and the processor time
// the trying thread had used by then.
struct FailedTry {
    Clock::time_point at;
    std::chrono::nanoseconds threadCpu;
};

struct AcceptTries {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<FailedTry> failed;

    // The failed tries, once there are at least `count` (the wait only bounds a failing test).
    std::vector<FailedTry> WaitForFailed(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, vorn_test::kPeerWaitBound, [&] { return failed.size() >= count; });
        return failed;
    }
};

AcceptTries& Tries() {
    static AcceptTries tries;
    return tries;
}

std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

extern "C" int accept4(int fd, struct sockaddr* address, socklen_t* length, int flags) {
    static const auto next =
        reinterpret_cast<int (*)(int, sockaddr*, socklen_t*, int)>(::dlsym(RTLD_NEXT, "accept4"));
    const int result = next(fd, address, length, flags);
    const int error = errno;
    if (result < 0 && (error == EMFILE || error == ENFILE)) {
        {
            std::lock_guard lock(Tries().mutex);
            Tries().failed.push_back({Clock::now(), ThreadCpuTime()});
        }
        Tries().changed.notify_all();
    }
    errno = error;
    return result;
}

namespace {

using Peer = vorn_test::ListenerPeer;
using vorn_test::TaskRecorder;

// Lowers the process's descriptor limit and takes every descriptor left below it, until it
// is destroyed.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                EXPECT_EQ(errno, EMFILE);
                break;
            }
            taken_.push_back(fd);
        }
    }
    ~DescriptorsTaken() {
        for (const int fd : taken_) {
            ::close(fd);
        }
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

std::size_t Occurrences(const std::string& text, const std::regex& line) {
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), line), {}));
}

// The listener's tries while the process has no descriptor to spare. Each try after the first
// must come after a rest: with the socket that stays readable in the poll, the next try comes
// at once.
constexpr std::size_t kTriesWatched = 4;
constexpr auto kLeastRest = std::chrono::milliseconds(10);

void AReaderWaitsForAFreeDescriptorAndIsThenHeard() {
    vorn_test::TempFolder folder;
    const std::string log = folder / "qsvrx_log.txt";
    TaskRecorder recorder;  // outlives the reader object's task
    vorn_test::ReaderHandle reader;
    reader.LogProtocolTo(log);
    ASSERT_EQ(QSVRX_StartNotifyTask(reader, "127.0.0.1", 0, nullptr, 0, &TaskRecorder::Callback,
                                    &recorder),
              0);
    const int port = QSVRX_GetNotifyPort(reader);
    ASSERT_GT(port, 0);
    const auto notifier = Peer::Unconnected();
    {
        DescriptorsTaken taken;
        notifier->Connect(port);
        notifier->Send(vorn_test::NotificationFrame(0x74, {0x00, 0x2A}));

        const std::vector<FailedTry> failed = Tries().WaitForFailed(kTriesWatched);
        ASSERT_GE(failed.size(), kTriesWatched) << "the listener did not try to accept";
        const auto wall = failed[kTriesWatched - 1].at - failed[0].at;
        const auto cpu = failed[kTriesWatched - 1].threadCpu - failed[0].threadCpu;
        EXPECT_GE(wall, (kTriesWatched - 1) * kLeastRest) << "the listener tries without rest";
        EXPECT_LT(cpu, wall / 2) << "the listener's thread keeps the processor busy";
        EXPECT_TRUE(recorder.calls().empty());
    }

    // The connection that waited is the one heard: it was not taken and closed meanwhile.
    const auto calls = recorder.WaitFor(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].controlByte, 0x74);
    EXPECT_EQ(calls[0].data, std::vector<std::uint8_t>{0x2A});
    EXPECT_EQ(calls[0].senderPort, notifier->localPort());
    ASSERT_EQ(QSVRX_CancelTask(reader), 0);

    const std::string text = vorn_test::ReadFile(log);
    EXPECT_EQ(Occurrences(text, std::regex("notification connection not accepted yet: no free "
                                           "descriptor; trying again every [0-9]+ ms\n")),
              1u)
        << text;
    const std::regex counted(
        "([0-9]+) more accepts of a notification connection failed \\(no free descriptor: "
        "([0-9]+)\\)\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, counted)) << text;
    EXPECT_EQ(match[1], match[2]);
    EXPECT_GE(std::stoul(match[1]), kTriesWatched - 1);
    EXPECT_EQ(Occurrences(text, counted), 1u) << text;
    EXPECT_LT(text.find(match[0]), text.find("0x74 notification from 127.0.0.1:")) << text;
}

// Runs `part` of the test in the child process and ends it: 0 when it passed, else 1 after
// writing its failures to standard output, which the child shares with the parent.
template <typename Part>
[[noreturn]] void RunInChild(Part part) {
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        part();
    }
    bool failed = false;
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult& result = failures.GetTestPartResult(i);
        if (result.failed()) {
            failed = true;
            std::printf("%s:%d: Failure in the child process\n%s\n", result.file_name(),
                        result.line_number(), result.message());
        }
    }
    std::fflush(stdout);
    std::exit(failed ? 1 : 0);
}

TEST(ListenerWithoutDescriptors, AReaderThatConnectsMeanwhileIsHeardOnceADescriptorIsFree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunInChild(AReaderWaitsForAFreeDescriptorAndIsThenHeard),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
