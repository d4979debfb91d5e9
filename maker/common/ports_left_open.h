// What a port library does as the program ends, with the ports the program left open: it waits
// for the closes under way (socket_closer.h), and then closes each port left open as a close
// would, one after another; no event handler is called then (event_handlers.h).
// The system's own close of a socket at the exit would not do that: it sends the unsent rest of
// a cut send, and resets a connection whose far end sent bytes that were never read, so that the
// far end loses the tail of sends that were taken whole.
//
// Each library defines one object of it at namespace scope. It is made as the library loads,
// before the program's own globals, and so destroyed after them: a port that a global of the
// program closes as it is destroyed is closed by that global, and the rest here. What a call or
// these closes reach (the table of ports, the handlers, the closer) is never destroyed, so that
// a call of another thread that ends meanwhile finds it still there.
//
// Only the ports that this process opened are closed. A child made by fork() shares its
// parent's sockets: the parent's ports that it inherited stay as they are when the child ends,
// and the system drops only the child's own references to them.
// Thread-safety: made and destroyed by the system's loader and exit; a call still under way on a
// port as the program ends is cut short by its close, as by any close.
#pragma once

#include <memory>

#include "maker/common/handle_table.h"
#include "maker/common/socket_closer.h"

namespace maker {

template <typename Port>
class PortsLeftOpen {
public:
    using Table = HandleTable<Port>& (*)();
    explicit PortsLeftOpen(Table table) : table_(table) {}
    PortsLeftOpen(const PortsLeftOpen&) = delete;
    PortsLeftOpen& operator=(const PortsLeftOpen&) = delete;

    ~PortsLeftOpen() {
        FinishClosesUnderWay();
        // Each runs in this thread and takes at most its port's time-out (the closer no longer
        // takes closes over).
        for (const std::shared_ptr<Port>& port : table_().TakeAllAddedHere()) {
            port->Close();
        }
    }

private:
    Table table_;
};

}  // namespace maker
