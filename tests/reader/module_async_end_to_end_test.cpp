// What a simulated reader sends on its own, end to end: the reader protocol library's task
// (notification listener or background inventory) hands each frame to a callback that passes
// it on to the reader module's entry points, which store it and tell the owner.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/table_ids.h"
#include "reader/qsvrx.h"
#include "tests/maker/task_recorder.h"
#include "tests/reader/module_fixture.h"

namespace reader_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vorn_test::TaskCall;
using vorn_test::TaskRecorder;

// What the module told its owner, and what the owner saw of the tables at that moment (the
// owner's callback runs on the task's thread, the only one that uses the module meanwhile).
struct OwnerCall {
    int status = 0;
    int controlByte = 0;
    std::string sender;
    int senderPort = 0;
    int bufferedFill = -1;
    int isoFill = -1;
};

class AsyncEndToEnd : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        sim::SimOptions options = Options(42);
        for (const char* uid : {"E004010000000001", "E004010000000002", "E004010000000003"}) {
            options.tags.push_back(*sim::ParseTag(std::string("iso15693:") + uid));
        }
        Start(options, Transport::kTcp);
        ASSERT_EQ(Connect(module_, Transport::kTcp), 0);
        ASSERT_EQ(module_.ResizeTable(kTableBufferedRead, 8), 0);
        ASSERT_EQ(module_.ResizeTable(kTableIso, 8), 0);
        module_.SetAsyncTask(AsyncTaskRecord::WithSender(&AsyncEndToEnd::OnOwner, this));
    }
    void TearDown() override {
        QSVRX_CancelTask(module_.GetReaderHandle());
        ModuleTest::TearDown();
    }

    static void OnOwner(void* user, int status, int controlByte, const char* sender, int port) {
        auto* self = static_cast<AsyncEndToEnd*>(user);
        self->owner_.push_back({status, controlByte, sender, port,
                                self->module_.GetTableFill(kTableBufferedRead),
                                self->module_.GetTableFill(kTableIso)});
    }

    // Passes a call of the library's task on to the module's entry point for its frame.
    void Forward(const TaskCall& call) {
        const int length = static_cast<int>(call.data.size());
        if (call.controlByte == 0xB0) {
            module_.OnAsyncInventoryResponse(call.reader, call.secondArgument, call.status,
                                             call.data.data(), length);
            return;
        }
        using Entry = int (QSDM_VRXReaderModule::*)(int, int, int, const std::uint8_t*, int,
                                                    const char*, int);
        Entry entry = nullptr;
        switch (call.controlByte) {
            case 0x22:
                entry = &QSDM_VRXReaderModule::OnNotification0x22;
                break;
            case 0x6E:
                entry = &QSDM_VRXReaderModule::OnNotification0x6E;
                break;
            case 0x74:
                entry = &QSDM_VRXReaderModule::OnNotification0x74;
                break;
            case 0x77:
                entry = &QSDM_VRXReaderModule::OnNotification0x77;
                break;
            default:
                ADD_FAILURE() << "unexpected control byte " << int{call.controlByte};
                return;
        }
        (module_.*entry)(call.reader, call.secondArgument, call.status, call.data.data(), length,
                         call.sender.c_str(), call.senderPort);
    }
    Bytes Field(const char* ac, int count) {
        Bytes bytes(static_cast<std::size_t>(count));
        EXPECT_EQ(module_.GetDataById(ac, bytes.data(), count), 0) << ac;
        return bytes;
    }

    std::vector<OwnerCall> owner_;
};

TEST_F(AsyncEndToEnd, EveryNotificationKindReachesTablesRecordsAndOwner) {
    TaskRecorder recorder;
    recorder.OnCall([&](const TaskCall& call) { Forward(call); });
    const int reader = module_.GetReaderHandle();
    ASSERT_EQ(QSVRX_StartNotifyTask(reader, "127.0.0.1", 0, "127.0.0.1", 0, &TaskRecorder::Callback,
                                    &recorder),
              0);
    const int port = QSVRX_GetNotifyPort(reader);
    ASSERT_GT(port, 0);
    simulator_->NotifyTo("127.0.0.1", port);
    ASSERT_EQ(simulator_->Notify(), "");
    // One round: 0x22, 0x74, 0x6E short and long, 0x77.
    const std::vector<TaskCall> calls = recorder.WaitFor(5);
    ASSERT_EQ(QSVRX_CancelTask(reader), 0);

    ASSERT_EQ(owner_.size(), 5u);
    const std::array<int, 5> reported = {0x22, 0x22, 0x6E, 0x6E, 0x77};
    for (std::size_t i = 0; i < owner_.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(owner_[i].status, 0);
        EXPECT_EQ(owner_[i].controlByte, reported[i]);
        EXPECT_EQ(owner_[i].sender, "127.0.0.1");
        EXPECT_EQ(owner_[i].senderPort, calls[i].senderPort);
    }
    // The buffered-read records of the three tags, then the input events in their place.
    EXPECT_EQ(owner_[0].bufferedFill, 3);
    EXPECT_EQ(owner_[1].bufferedFill, 1);
    std::uint8_t input = 0;
    ASSERT_EQ(module_.GetTableValue(0, kTableBufferedRead, TableDataId::InputEventsByte1, &input),
              0);
    EXPECT_EQ(input, calls[1].data.at(0));
    // The long diagnostic form: its entries in memory 10 and the record.
    Bytes kept = Field("03 10 160 04 01 00 00", 1);
    EXPECT_GT(kept[0], 0);
    EXPECT_EQ(Field("03 10 160 00 04 00 00", 4),
              Bytes(calls[3].data.begin(), calls[3].data.begin() + 4));
    EXPECT_EQ(module_.GetDiagnosticInfo().anyModeRead, 1);
    // The status report as it came, and its sender.
    EXPECT_EQ(Field("03 10 38 00 17 00 00", 17),
              Bytes(calls[4].data.begin(), calls[4].data.begin() + 17));
    const Bytes sender = Field("03 10 36 00 06 00 00", 6);
    EXPECT_EQ(Bytes(sender.begin(), sender.begin() + 4), (Bytes{127, 0, 0, 1}));
    EXPECT_EQ(sender[4] << 8 | sender[5], calls[4].senderPort);
}

TEST_F(AsyncEndToEnd, BackgroundInventoryRoundsRefillTheIsoTable) {
    // One record per answer: a round is two answers 0x94 and a last one 0x00.
    simulator_->WithReader(
        [](sim::SimulatedReader& reader) { reader.field().SetRecordsPerAnswer(1); });
    ASSERT_GE(module_.SetDataById("03 10 08 00 01 00 00", std::uint8_t{0x01}), 0);
    ASSERT_GE(module_.SetDataById("03 10 08 01 01 00 00", std::uint8_t{0x00}), 0);
    Bytes request(65536);
    const int length = module_.BuildRequest0xB0(0x01, request.data());
    ASSERT_GT(length, 0);

    // Two whole rounds go to the module; what comes after them does not.
    TaskRecorder recorder;
    int rounds = 0;
    bool forwarding = true;
    recorder.OnCall([&](const TaskCall& call) {
        rounds += call.secondArgument == 2 ? 1 : 0;
        forwarding = forwarding && rounds <= 2;
        if (forwarding) {
            Forward(call);
        }
    });
    const int reader = module_.GetReaderHandle();
    ASSERT_EQ(QSVRX_StartInventoryTask(reader, 0xFF, request.data(), length, 10,
                                       &TaskRecorder::Callback, &recorder),
              0);
    const std::vector<TaskCall> calls = recorder.WaitFor(6);
    ASSERT_EQ(QSVRX_CancelTask(reader), 0);

    ASSERT_EQ(owner_.size(), 0u) << "the callback with a sender is not served for inventories";
    EXPECT_EQ(module_.GetTableFill(kTableIso), 3);
    for (int i = 0; i < 3; ++i) {
        Bytes serial(8);
        ASSERT_EQ(module_.GetTableValue(i, kTableIso, TableDataId::SerialNumber, serial.data(), 8),
                  0);
        EXPECT_EQ(serial.back(), i + 1) << i;
    }
    std::vector<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < 6; ++i) {
        seen.emplace_back(calls[i].secondArgument, calls[i].status);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                        {2, 0x94}, {1, 0x94}, {1, 0x00}, {2, 0x94}, {1, 0x94}, {1, 0x00}}));
}

}  // namespace
}  // namespace reader_test
