// The background inventory of the reader protocol library against the simulated reader: rounds
// whose records the reader splits over several answers, the command lock around a round and
// its callbacks, cancelling (also from inside the callback and by deleting the reader), and
// the starts that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <vector>

#include "reader/qstcp.h"
#include "reader/qsvrx.h"
#include "tests/maker/sim_fixture.h"
#include "tests/maker/task_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vorn_test::TaskCall;
using vorn_test::TaskRecorder;

constexpr unsigned char kAnyBus = 0xFF;
constexpr std::uint8_t kMarker = 0x52;  // a test's own entry among the recorded calls
const Bytes kInventory = {0x01, 0x00};  // non-addressed, no options

class InventoryTask : public ::testing::Test {
protected:
    void SetUp() override {
        auto options = vorn_test::TcpOptions();
        for (const char* uid : {"E004010000000001", "E004010000000002", "E004010000000003"}) {
            options.tags.push_back(*sim::ParseTag(std::string("iso15693:") + uid));
        }
        simulator_ = vorn_test::StartSimulator(options);
        // One record per answer: each round is an answer 0x94, another, and the last 0x00.
        simulator_->WithReader(
            [](sim::SimulatedReader& reader) { reader.field().SetRecordsPerAnswer(1); });
        socket_ = QSTCP_Connect("127.0.0.1", simulator_->endpoints().tcpPort);
        ASSERT_GT(socket_, 0);
        reader_.AttachPort(socket_);
    }
    void TearDown() override {
        QSVRX_CancelTask(reader_);
        QSTCP_DisConnect(socket_);
    }

    int Start(TaskRecorder& recorder, int pauseMs = 20) {
        return QSVRX_StartInventoryTask(reader_, kAnyBus, kInventory.data(),
                                        static_cast<int>(kInventory.size()), pauseMs,
                                        &TaskRecorder::Callback, &recorder);
    }
    Bytes SerialNumber(std::size_t tag) {
        Bytes serial;
        simulator_->WithReader([&](sim::SimulatedReader& reader) {
            serial = reader.field().tags()[tag].SerialNumber();
        });
        return serial;
    }

    std::unique_ptr<sim::Simulator> simulator_;
    vorn_test::ReaderHandle reader_;
    int socket_ = 0;
};

TEST_F(InventoryTask, ARoundCollectsTheRecordsThatFollowStatus0x94UnderTheCommandLock) {
    TaskRecorder recorder;
    std::future<void> otherThread;
    recorder.OnCall([&](const TaskCall&) {
        // Inside the callback the same reader takes no command (its lock is held here), but
        // reading its parameters works.
        EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), QSVRX_ERR_IN_TASK_CALLBACK);
        EXPECT_EQ(QSVRX_DeleteReader(reader_), QSVRX_ERR_IN_TASK_CALLBACK);
        EXPECT_EQ(reader_.Para("PortHnd"), std::to_string(socket_));
        if (!otherThread.valid()) {
            // A command of another thread waits for the end of the round.
            otherThread = std::async(std::launch::async, [&] {
                EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
                TaskCall marker;
                marker.controlByte = kMarker;
                recorder.Add(marker);
            });
        }
    });
    ASSERT_EQ(Start(recorder), 0);
    const auto calls = recorder.WaitFor(5);
    ASSERT_EQ(QSVRX_CancelTask(reader_), 0);
    otherThread.wait();

    struct Expected {
        int secondArgument;
        int status;
    };
    const Expected round[] = {{2, 0x94}, {1, 0x94}, {1, 0x00}};
    for (std::size_t i = 0; i < std::size(round); ++i) {
        SCOPED_TRACE(i);
        const TaskCall& call = calls[i];
        EXPECT_EQ(call.reader, reader_.get());
        EXPECT_EQ(call.controlByte, 0xB0);
        EXPECT_EQ(call.secondArgument, round[i].secondArgument);
        EXPECT_EQ(call.status, round[i].status);
        EXPECT_EQ(call.sender, "");
        EXPECT_EQ(call.senderPort, 0);
        // One record each: the count, then the tag's record with its serial number at its end.
        ASSERT_FALSE(call.data.empty());
        EXPECT_EQ(call.data[0], 1);
        const Bytes serial = SerialNumber(i);
        ASSERT_GE(call.data.size(), serial.size());
        EXPECT_TRUE(std::equal(serial.begin(), serial.end(), call.data.end() - serial.size()));
    }
    // The next answer of the inventory starts a new round.
    const auto next = std::find_if(calls.begin() + 3, calls.end(),
                                   [](const TaskCall& call) { return call.controlByte == 0xB0; });
    ASSERT_NE(next, calls.end());
    EXPECT_EQ(next->secondArgument, 2);
    // The other thread's command came after the round, never inside it.
    const auto all = recorder.calls();
    const auto marker = std::find_if(
        all.begin(), all.end(), [](const TaskCall& call) { return call.controlByte == kMarker; });
    ASSERT_NE(marker, all.end());
    EXPECT_GE(marker - all.begin(), 3);
}

TEST_F(InventoryTask, AFailedExchangeIsHandedOverAndEndsTheRound) {
    // The second answer of the first round comes with wrong check bytes.
    simulator_->InjectFault({0xB0, sim::FaultKind::kCorruptChecksum, 0, 1, 1});
    TaskRecorder recorder;
    ASSERT_EQ(Start(recorder, 0), 0);
    const auto calls = recorder.WaitFor(3);
    ASSERT_EQ(QSVRX_CancelTask(reader_), 0);
    EXPECT_EQ(calls[0].status, 0x94);
    EXPECT_EQ(calls[1].secondArgument, 1);
    EXPECT_EQ(calls[1].status, QSVRX_ERR_CHECKSUM);
    EXPECT_TRUE(calls[1].data.empty());
    EXPECT_EQ(calls[2].secondArgument, 2);
}

TEST_F(InventoryTask, CancelFromInsideTheCallbackEndsTheTaskAfterThatCall) {
    TaskRecorder recorder;
    recorder.OnCall([&](const TaskCall&) { EXPECT_EQ(QSVRX_CancelTask(reader_), 0); });
    ASSERT_EQ(Start(recorder, 0), 0);
    recorder.WaitFor(1);
    // Once this command has the reader's lock the callback has returned; the task's thread
    // delivers nothing more.
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader_, kAnyBus), 0);
    EXPECT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(QSVRX_CancelTask(reader_), QSVRX_ERR_NO_TASK);
    // The reader is free for a new task.
    TaskRecorder next;
    ASSERT_EQ(Start(next), 0);
    EXPECT_EQ(next.WaitFor(1)[0].secondArgument, 2);
    EXPECT_EQ(QSVRX_CancelTask(reader_), 0);
}

TEST_F(InventoryTask, ASecondTaskAndBadArgumentsAreRefused) {
    TaskRecorder recorder;
    ASSERT_EQ(Start(recorder), 0);
    EXPECT_EQ(Start(recorder), QSVRX_ERR_TASK_RUNNING);
    EXPECT_EQ(QSVRX_StartNotifyTask(reader_, "127.0.0.1", 0, nullptr, 0, &TaskRecorder::Callback,
                                    &recorder),
              QSVRX_ERR_TASK_RUNNING);
    EXPECT_EQ(QSVRX_GetNotifyPort(reader_), QSVRX_ERR_NO_TASK);  // an inventory has no port

    vorn_test::ReaderHandle other;  // without a port
    vorn_test::ReaderHandle listening;
    ASSERT_EQ(QSVRX_StartNotifyTask(listening, "127.0.0.1", 0, nullptr, 0, &TaskRecorder::Callback,
                                    &recorder),
              0);
    const int busyPort = QSVRX_GetNotifyPort(listening);
    const Bytes readBlocks = {0x23, 0x00, 0x00, 0x01};
    const QSVRX_TaskCallback callback = &TaskRecorder::Callback;
    struct Case {
        const char* name;
        int result;
        int expected;
    };
    const Case cases[] = {
        {"no callback",
         QSVRX_StartInventoryTask(other, kAnyBus, kInventory.data(), 2, 0, nullptr, nullptr),
         QSVRX_ERR_NULL_POINTER},
        {"no request", QSVRX_StartInventoryTask(other, kAnyBus, nullptr, 2, 0, callback, nullptr),
         QSVRX_ERR_NULL_POINTER},
        {"no mode byte",
         QSVRX_StartInventoryTask(other, kAnyBus, kInventory.data(), 1, 0, callback, nullptr),
         QSVRX_ERR_REQUEST_LENGTH},
        {"not an inventory",
         QSVRX_StartInventoryTask(other, kAnyBus, readBlocks.data(), 4, 0, callback, nullptr),
         QSVRX_ERR_PARAMETER_VALUE},
        {"negative pause",
         QSVRX_StartInventoryTask(other, kAnyBus, kInventory.data(), 2, -1, callback, nullptr),
         QSVRX_ERR_PARAMETER_VALUE},
        {"reader without a port",
         QSVRX_StartInventoryTask(other, kAnyBus, kInventory.data(), 2, 0, callback, nullptr),
         QSVRX_ERR_NO_PORT},
        {"unknown reader",
         QSVRX_StartInventoryTask(0x0FFFFFFF, kAnyBus, kInventory.data(), 2, 0, callback, nullptr),
         QSVRX_ERR_UNKNOWN_HANDLE},
        {"sender not a numeric address",
         QSVRX_StartNotifyTask(other, "127.0.0.1", 0, "reader.invalid", 0, callback, nullptr),
         QSVRX_ERR_PARAMETER_VALUE},
        {"port out of range",
         QSVRX_StartNotifyTask(other, "127.0.0.1", 70000, nullptr, 0, callback, nullptr),
         QSVRX_ERR_PARAMETER_VALUE},
        {"negative frame time-out",
         QSVRX_StartNotifyTask(other, "127.0.0.1", 0, nullptr, -1, callback, nullptr),
         QSVRX_ERR_PARAMETER_VALUE},
        {"port in use",
         QSVRX_StartNotifyTask(other, "127.0.0.1", busyPort, nullptr, 0, callback, nullptr),
         QSVRX_ERR_LISTEN},
        {"no listener", QSVRX_GetNotifyPort(other), QSVRX_ERR_NO_TASK},
        {"nothing to cancel", QSVRX_CancelTask(other), QSVRX_ERR_NO_TASK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    EXPECT_EQ(QSVRX_CancelTask(listening), 0);
    EXPECT_EQ(QSVRX_CancelTask(reader_), 0);
}

TEST_F(InventoryTask, DeletingAReaderEndsItsTaskAndLeavesAnotherReadersTask) {
    const int doomed = QSVRX_NewReader(socket_);
    ASSERT_GT(doomed, 0);
    TaskRecorder inventory;
    ASSERT_EQ(QSVRX_StartInventoryTask(doomed, kAnyBus, kInventory.data(), 2, 20,
                                       &TaskRecorder::Callback, &inventory),
              0);
    TaskRecorder notifications;
    ASSERT_EQ(QSVRX_StartNotifyTask(reader_, "127.0.0.1", 0, "127.0.0.1", 0,
                                    &TaskRecorder::Callback, &notifications),
              0);
    inventory.WaitFor(1);
    ASSERT_EQ(QSVRX_DeleteReader(doomed), 0);
    const std::size_t delivered = inventory.calls().size();
    EXPECT_EQ(QSVRX_CancelTask(doomed), QSVRX_ERR_NO_TASK);

    simulator_->NotifyTo("127.0.0.1", QSVRX_GetNotifyPort(reader_));
    ASSERT_EQ(simulator_->Notify(), "");
    const auto calls = notifications.WaitFor(5);
    for (const TaskCall& call : calls) {
        EXPECT_EQ(call.reader, reader_.get());
    }
    // Nothing came from the deleted reader's task after it was deleted.
    EXPECT_EQ(inventory.calls().size(), delivered);
    for (const TaskCall& call : inventory.calls()) {
        EXPECT_EQ(call.reader, doomed);
    }
    EXPECT_EQ(QSVRX_CancelTask(reader_), 0);
}

}  // namespace
