#include "maker/qsvrx/inventory_task.h"

#include <algorithm>

#include "maker/qsvrx/command_call.h"

namespace maker::qsvrx {
namespace {

constexpr std::uint8_t kIsoHostCommand = 0xB0;
constexpr std::uint8_t kInventory = 0x01;
constexpr std::uint8_t kMoreData = 0x94;
constexpr int kRoundAnswer = 2;
constexpr int kContinuation = 1;
constexpr int kMaxPauseMs = 3'600'000;
// After a failed exchange (a port that is gone answers at once), so that a task never spins.
constexpr int kMinPauseAfterErrorMs = 100;

class InventoryTask : public AsyncTask {
public:
    InventoryTask(int readerHandle, std::shared_ptr<ReaderObject> reader, InventoryRequest request,
                  TaskOwner owner)
        : AsyncTask(readerHandle, std::move(reader), owner), request_(std::move(request)) {}

private:
    void Run() override {
        for (;;) {
            const bool failed = RunRound();
            const int pauseMs =
                failed ? std::max(request_.pauseMs, kMinPauseAfterErrorMs) : request_.pauseMs;
            if (stopping() || !Pause(std::chrono::milliseconds(pauseMs))) {
                return;
            }
        }
    }

    // One round under the command lock, so that no other command on the reader comes between
    // an answer 0x94 and the request that collects the rest. True when an exchange failed.
    bool RunRound() {
        CommandCall call(reader_);
        int secondArgument = kRoundAnswer;
        while (!stopping()) {
            const int status = call.Send(request_.busAddress, kIsoHostCommand, request_.data);
            Deliver(kIsoHostCommand, secondArgument, status, call.data(), {}, 0);
            if (status < 0) {
                return true;
            }
            if (status != kMoreData) {
                return false;
            }
            secondArgument = kContinuation;
        }
        return false;
    }

    const InventoryRequest request_;
};

}  // namespace

int CheckInventoryRequest(const unsigned char* data, int length, int pauseMs) {
    if (data == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    if (length < 2 || length > QSVRX_MAX_DATA_ADVANCED) {
        return QSVRX_ERR_REQUEST_LENGTH;
    }
    if (data[0] != kInventory || pauseMs < 0 || pauseMs > kMaxPauseMs) {
        return QSVRX_ERR_PARAMETER_VALUE;
    }
    return 0;
}

std::shared_ptr<AsyncTask> MakeInventoryTask(int readerHandle, std::shared_ptr<ReaderObject> reader,
                                             InventoryRequest request, TaskOwner owner,
                                             int* error) {
    if (reader->portHandle() == 0) {
        *error = QSVRX_ERR_NO_PORT;
        return nullptr;
    }
    return std::make_shared<InventoryTask>(readerHandle, std::move(reader), std::move(request),
                                           owner);
}

}  // namespace maker::qsvrx
