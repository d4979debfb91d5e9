// The command line of vorn-reader-sim:
//   vorn-reader-sim --type N [--tcp HOST:PORT] [--pty LINKPATH] [--rfc2217 HOST:PORT]
//                   [--usb-bus DIR --device-id HEX] [--pcsc-name TEXT] [--baud B --frame F]
//                   [--pace-serial] [--firmware X.Y.Z] [--locked KEYHEX] [--advanced-only]
//                   [--bus-address N] [--reboot-ms MS] [--fault KIND:CONTROL[:STATUS][@COUNT]]...
//                   [--loader-start-status S] [--loader-start-ms MS] [--packet-length N]
//                   [--loader-timeout-ms MS] [--new-firmware X.Y.Z] [--capture-dir DIR]
//                   [--flash-fault FUNCTION:KIND[=VALUE][:pass=P][:package=K][:count=N]]...
//                   [--tag KIND:UIDHEX]...
// Tags in the field: KIND iso15693 (8 UID bytes), iso14443a (7) or epc (12).
// Fault kinds: no-answer, corrupt-checksum, short-frame, status (with STATUS); CONTROL is a
// control byte or "any"; COUNT is how many answers it hits (-1 all, default 1).
// Flash faults: FUNCTION is activate, delete, upload, reset or any; KIND is no-answer,
// status=S, loader-error=CODE (status 0x18 and CODE), short-reply=BYTES (the whole answer
// frame cut to BYTES, at least 7) or late-return=MS (reset only: gone MS after it); P is the
// pass (the P-th activation since the loader started), K the upload package, N how many frames
// it hits (-1 all, default 1). Numbers may be decimal or 0x-hexadecimal.
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <vector>

#include "sim/faults.h"
#include "sim/flash_faults.h"
#include "sim/sim_options.h"

namespace sim {

struct CommandLine {
    SimOptions options;
    std::vector<Fault> faults;
    std::vector<FlashFault> flashFaults;
};

// False with `error` set when the arguments are not understood.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* result,
                      std::string* error);

bool ParseFault(const std::string& text, Fault* fault);
bool ParseFlashFault(const std::string& text, FlashFault* fault);

}  // namespace sim
