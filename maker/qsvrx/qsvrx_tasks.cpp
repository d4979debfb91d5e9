// Entry points of the reader protocol library's asynchronous tasks (reader/qsvrx.h): the
// background inventory, the notification listener, and their end.
#include "maker/qsvrx/async_task.h"
#include "maker/qsvrx/inventory_task.h"
#include "maker/qsvrx/notification_listener.h"
#include "reader/qsvrx.h"

namespace {

using maker::qsvrx::AsyncTask;
using maker::qsvrx::ReaderObject;
using maker::qsvrx::TaskOwner;

}  // namespace

extern "C" {

// request is checked by CheckInventoryRequest before being copied into the InventoryRequest. The
// lambda captures locals by reference, so StartTask may only invoke it before this function
// returns.
int QSVRX_StartInventoryTask(int readerHandle, unsigned char busAddress,
                             const unsigned char* request, int requestLength, int pauseMs,
                             QSVRX_TaskCallback callback, void* userArgument) {
    if (callback == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    if (const int error = maker::qsvrx::CheckInventoryRequest(request, requestLength, pauseMs);
        error < 0) {
        return error;
    }
    maker::qsvrx::InventoryRequest inventory{
        busAddress, {request, request + requestLength}, pauseMs};
    return maker::qsvrx::StartTask(
        readerHandle, [&](std::shared_ptr<ReaderObject> reader, int* error) {
            return maker::qsvrx::MakeInventoryTask(readerHandle, std::move(reader),
                                                   std::move(inventory),
                                                   TaskOwner{callback, userArgument}, error);
        });
}

// Only the callback is mandatory; a null bind address or allowed sender is replaced by an empty
// string.
int QSVRX_StartNotifyTask(int readerHandle, const char* bindAddress, int port,
                          const char* allowedSender, int frameTimeoutMs,
                          QSVRX_TaskCallback callback, void* userArgument) {
    if (callback == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    const maker::qsvrx::ListenerSettings settings{bindAddress != nullptr ? bindAddress : "", port,
                                                  allowedSender != nullptr ? allowedSender : "",
                                                  frameTimeoutMs};
    return maker::qsvrx::StartTask(
        readerHandle, [&](std::shared_ptr<ReaderObject> reader, int* error) {
            return maker::qsvrx::MakeNotificationListener(readerHandle, std::move(reader), settings,
                                                          TaskOwner{callback, userArgument}, error);
        });
}

// Looked up by reader handle alone.
int QSVRX_GetNotifyPort(int readerHandle) {
    return maker::qsvrx::TaskPort(readerHandle);
}

// Same cancellation by handle that QSVRX_DeleteReader performs after removing the reader.
int QSVRX_CancelTask(int readerHandle) {
    return maker::qsvrx::CancelTask(readerHandle);
}

}  // extern "C"
