// The command line of vorn-reader-sim:
//   vorn-reader-sim --type N [--tcp HOST:PORT] [--pty LINKPATH] [--rfc2217 HOST:PORT]
//                   [--usb-bus DIR --device-id HEX] [--pcsc-name TEXT] [--baud B --frame F]
//                   [--line-after-update B:F]
//                   [--pace-serial] [--firmware X.Y.Z] [--locked KEYHEX] [--advanced-only]
//                   [--bus-address N] [--reboot-ms MS]
//                   [--fault KIND:CONTROL[:STATUS][:skip=K][@COUNT]]...
//                   [--loader-start-status S] [--loader-start-ms MS] [--packet-length N]
//                   [--loader-timeout-ms MS] [--new-firmware X.Y.Z] [--capture-dir DIR]
//                   [--hardware-type BYTE] [--region R] [--flash-write-ms MS]
//                   [--update-flash-busy N] [--update-flash-text TEXT]
//                   [--update-flash-piece BYTES] [--update-flash-final-text TEXT]
//                   [--flash-fault FUNCTION:KIND[=VALUE][:target=T][:pass=P][:package=K]
//                    [:count=N][:device=ADDR]]...
//                   [--bus-devices TYPE:ADDR,...] [--bus-reboot-ms MS]
//                   [--bus-fault absent:ADDR | refuse:ADDR[=STATUS]]...
//                   [--no-page P]... [--terminal-flash-ms MS] [--terminal-ncg-ms MS]
//                   [--terminal-fault KIND[:package=K][:count=N][:text=TEXT]]...
//                   [--button-after-ms MS] [--bootloader X.Y] [--flash-size KB]
//                   [--internal-update-ms MS]
//                   [--tag KIND:UIDHEX]... [--notify HOST:PORT [--notify-interval-ms MS]]
// --baud and --frame are the serial line the reader answers at (38400 and 8E1 by default);
// --line-after-update is the one it answers at once it has restarted into a firmware that it
// received (as a reader whose new firmware starts on its factory line).
// Tags in the field: KIND iso15693 (8 UID bytes), iso14443a (7), epc (12), epcgen2
// (EPC[:TID], see epc_commands.h) or card (7: an ISO 14443-A tag carrying a smart card, see
// card_commands.h).
// --notify puts the reader in notification mode: it connects to HOST:PORT and sends a round of
// notifications (see sim/notification_frames.h) whenever 0x34 asks for one, and every MS
// milliseconds without one when --notify-interval-ms is given.
// Fault kinds: no-answer, corrupt-checksum, short-frame, status (with STATUS); CONTROL is a
// control byte or "any"; K is how many of its answers are left alone before it hits (K = 4
// aims at the fifth); COUNT is how many answers it hits (-1 all, default 1).
// Flash faults: FUNCTION is activate, delete, upload, reset, update-flash or any; KIND is
// no-answer, status=S, loader-error=CODE (status 0x18 and CODE), short-reply=BYTES (the whole
// answer frame cut to BYTES, at least 7), late-answer=MS (served, answered MS late) or
// late-return=MS (reset only: gone MS after it); T the target (1 FPGA, 2 ACC, 3 RFC...,
// default every target); P is the pass (the P-th activation since the loader started), K the
// upload package, N how many frames it hits (-1 all, default 1); ADDR aims it at the loader of
// the device at that bus address. Numbers may be decimal or 0x-hexadecimal.
// --bus-devices lists the devices on the reader's bus (page 0x61; at most 10) in place of the
// type's own; --bus-reboot-ms is how long a device is gone after the reset of its loader;
// --bus-fault absent:ADDR keeps that device away after its reset, refuse:ADDR[=STATUS] makes
// the reader answer 0x9F for it with STATUS (default 0x86).
// --hardware-type is the RF controller's hardware-type byte (bit 1: a type 45/46 without
// firmware banks; bit 7: types 91/101/130/131 take undecoded images; 0x40 a GHT420);
// --region the RF regulation (1 EU, 2 FCC) that the reader reports in page 0x10 and, on
// types 92/93, keeps in configuration block 0x43 (byte 5); --flash-write-ms how long a
// loader that writes after the upload (types 42, 92, 93) stays silent to reader-information
// requests (longer than 120000 outlasts the program's wait). The loaders that write their flash
// when told to (function 0x05: the access controllers, the FPGA of types 44/94) answer busy
// --update-flash-busy times (-1: without end), then --update-flash-text in pieces of
// --update-flash-piece bytes, then done with --update-flash-final-text; the texts take the
// escapes \r, \n and \\.
// Terminal faults (the bootloader terminal, see bootloader_terminal.h): no-prompt, no-ncg,
// error, nak, can, garbage, eot-unanswered or lost-echo; K the package, N how many answers
// (-1 all, default 1), TEXT what the fault sends or the word whose echo is lost.
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <vector>

#include "sim/bootloader_terminal.h"
#include "sim/faults.h"
#include "sim/flash_faults.h"
#include "sim/sim_options.h"

namespace sim {

struct CommandLine {
    SimOptions options;
    std::vector<Fault> faults;
    std::vector<FlashFault> flashFaults;
    std::vector<TerminalFault> terminalFaults;
};

// False with `error` set when the arguments are not understood.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* result,
                      std::string* error);

bool ParseFault(const std::string& text, Fault* fault);
bool ParseFlashFault(const std::string& text, FlashFault* fault);
bool ParseBusDevices(const std::string& text, std::vector<std::array<std::uint8_t, 2>>* devices);
bool ParseBusFault(const std::string& text, SimOptions* options);
bool ParseTerminalFault(const std::string& text, TerminalFault* fault);

}  // namespace sim
