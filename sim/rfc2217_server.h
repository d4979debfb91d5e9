// One connection to the simulated reader's network serial port (RFC 2217): answers the Telnet
// negotiation (each change once), follows the line settings the program sets (baud rate, data
// size, parity, stop bits, DTR, RTS), answers every setting command with the setting in force,
// and passes the data between the program and the reader, which answers only while the line
// settings are its own. Settings and data keep their order on the connection, so each byte is
// judged at the settings in force when it was sent; the bootloader terminal hears only what
// comes at its own.
// Thread-safety: runs on the connection's thread.
#pragma once

#include "sim/reader_command.h"

namespace sim {

class Simulator;

// Serves the connection `fd` until the peer closes it or it is shut down.
void ServeRfc2217(Simulator& simulator, int fd);

// Serves a plain connection (TCP/IP, USB bus) the same way, without line settings. On USB the
// bootloader terminal takes the bytes while it runs.
void ServeStream(Simulator& simulator, int fd, StreamPort port);

}  // namespace sim
