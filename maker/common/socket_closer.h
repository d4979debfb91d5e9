// Ends the connection of a closed port over TCP/IP as closing a serial port ends its line:
// the far end gets every byte that the sends handed over, and then the end of the stream. A
// socket that is simply closed does not promise that: when bytes from the far end arrived and
// were never read (an RFC 2217 server answers every change of the line settings), or arrive
// while the rest is still on its way (a modem-state or reader notice), the kernel resets the
// connection and throws away what it still holds to send.
//
// So the close shuts the socket's sending side, reads and discards whatever the far end
// sends, and releases the socket once the far end has acknowledged every byte and the end of
// the stream, or has ended the connection itself. That lasts while the far end keeps taking
// bytes. A far end that has taken nothing for the stall limit (the port's time-out) holds
// bytes it has not read and announces no room; whether it reads slowly (a device behind a
// serial server at 300 baud opens its window a segment at a time, a minute apart) or not at all
// cannot be told from this side, so the close then leaves what is left to the system's own
// orderly close, as a plain close would: the system goes on sending while the far end takes
// bytes, and gives up once it has taken nothing for the system's own limits (minutes). From
// then on, bytes that arrive from the far end make the system reset the connection.
//
// Bytes from a given position on (the unsent rest of a send that was cut short) are dropped,
// with a reset, as soon as the far end has everything before them, and also when the far end
// has taken nothing for the stall limit. A far end that takes nothing more never gets them. But
// the system sends what it holds as soon as the far end has room, and nothing takes bytes back
// from it: a far end that takes bytes again gets what the system sends of them until the next
// look (every 10 ms) finds everything before them acknowledged. And a connection that a send
// cut short, to a far end that a new connection is about to reach (the port is being opened
// again), is reset before the new one is made: what it still holds belongs to the transfer that
// the stall cut, and the new session must not find the far end still reading it, not even while
// the new connection is being made.
//
// The first step (a reset that is due at once, the shutdown of the sending side) is made in
// the caller; the rest runs on a thread of the closer, so that no caller (a window's thread)
// waits on the far end. A program that ends (FinishClosesUnderWay) waits for the closes under
// way, each at most its stall limit from the start of the exit, and then leaves what is left to
// the system as above (a cut rest is dropped); a close that comes after that runs in its caller,
// as long. A child made by fork() does not take its parent's closes over: their sockets are the
// parent's, and the child's end leaves them alone; the child's own closes get a closer of its own.
// A socket that is not a TCP/IP socket (the Unix-domain socket of a simulated USB device,
// which hands every byte to the device's own queue as it is written) is closed at once.
// Thread-safety: all functions may be called from any thread.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace maker {

// What the sending side of a TCP/IP socket still holds.
struct TcpSendState {
    int state;                   // the connection's state (tcp_info::tcpi_state)
    std::size_t unacknowledged;  // bytes written that the far end has not acknowledged
};

// Nullopt for a socket that is not a TCP/IP socket, or that cannot tell.
std::optional<TcpSendState> TcpSendStateOf(int fd);

struct SocketClose {
    int fd;                 // taken over by the closer
    std::uint64_t written;  // the bytes written to the socket in all
    // The far end is to get the bytes before this position; those from it on are dropped.
    std::uint64_t keepBefore;
    std::chrono::milliseconds stallLimit;
};

// Takes the socket over and ends its connection as described above.
void CloseSocket(const SocketClose& close);

// A connection to `address` is about to be made: the closes under way of connections to that
// far end that still hold the rest of a cut send drop what they hold, at once.
void StartOverWithPeer(const sockaddr* address, socklen_t length);

// The program ends: waits for the closes under way as described above. Closes handed over from
// then on run in their caller. May be called more than once.
void FinishClosesUnderWay();

}  // namespace maker
