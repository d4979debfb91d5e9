// The background inventory of a reader object: rounds of the ISO host inventory (0xB0 0x01)
// through the reader's port, each repeated while the reader answers that more data follow
// (0x94), with a pause between rounds. Every answer, and the error of a failed exchange, goes
// to the owner's callback.
// Thread-safety: runs on its own thread; see AsyncTask.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "maker/qsvrx/async_task.h"

namespace maker::qsvrx {

struct InventoryRequest {
    std::uint8_t busAddress = 0xFF;
    std::vector<std::uint8_t> data;  // the 0xB0 request data, from the sub-command 0x01 on
    int pauseMs = 0;
};

// QSVRX_StartInventoryTask's checks of its arguments: 0 or a negative error.
int CheckInventoryRequest(const unsigned char* data, int length, int pauseMs);

std::shared_ptr<AsyncTask> MakeInventoryTask(int readerHandle, std::shared_ptr<ReaderObject> reader,
                                             InventoryRequest request, TaskOwner owner, int* error);

}  // namespace maker::qsvrx
