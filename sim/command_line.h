// The command line of vorn-reader-sim:
//   vorn-reader-sim --type N [--tcp HOST:PORT] [--pty LINKPATH] [--rfc2217 HOST:PORT]
//                   [--usb-bus DIR --device-id HEX] [--pcsc-name TEXT] [--baud B --frame F]
//                   [--firmware X.Y.Z] [--locked KEYHEX] [--advanced-only] [--bus-address N]
//                   [--reboot-ms MS] [--fault KIND:CONTROL[:STATUS][@COUNT]]...
// Fault kinds: no-answer, corrupt-checksum, short-frame, status (with STATUS); CONTROL is a
// control byte or "any"; COUNT is how many answers it hits (-1 all, default 1).
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <vector>

#include "sim/faults.h"
#include "sim/sim_options.h"

namespace sim {

struct CommandLine {
    SimOptions options;
    std::vector<Fault> faults;
};

// False with `error` set when the arguments are not understood.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* result,
                      std::string* error);

bool ParseFault(const std::string& text, Fault* fault);

}  // namespace sim
