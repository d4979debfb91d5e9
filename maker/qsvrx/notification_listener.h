// The notification listener of a reader object: a TCP/IP port that readers in notification
// mode connect to, sending frames of their own (buffered-read data 0x22, diagnostic data 0x6E,
// input events 0x74, status reports 0x77). Each good frame goes to the owner's callback with
// its sender; whatever else a peer sends is bounded, logged and dropped (see
// QSVRX_StartNotifyTask), a run of dropped frames as one log line with its count. When a new
// connection needs a place, one that never delivered a notification gives it up before one
// that did, and what has arrived on it is read before it is closed; the connections closed in
// a connect flood are logged as a run too. While the process has no descriptor (or memory) to
// accept a connection with, the connection waits in the backlog and the listener tries again
// after a rest, serving the connections it holds meanwhile.
// Thread-safety: runs on its own thread; see AsyncTask.
#pragma once

#include <memory>
#include <string>

#include "maker/qsvrx/async_task.h"

namespace maker::qsvrx {

struct ListenerSettings {
    std::string bindAddress;    // empty: every IPv4 interface
    int port = 0;               // 0: a free one
    std::string allowedSender;  // a numeric address; empty: any
    int frameTimeoutMs = 0;     // 0: the default
};

// Opens the listening socket at once, so that its errors reach the caller: null with *error
// set when the settings are wrong or the port cannot be listened on.
std::shared_ptr<AsyncTask> MakeNotificationListener(int readerHandle,
                                                    std::shared_ptr<ReaderObject> reader,
                                                    const ListenerSettings& settings,
                                                    TaskOwner owner, int* error);

}  // namespace maker::qsvrx
