/* TCP/IP library (libqstcp.so): connections to readers over TCP/IP and transfers on them.
 * Errors are -1200 minus a QS_PORT_ERR_... offset (reader/qs_port_errors.h); handles are
 * positive and carry bit 29 (QS_HANDLE_TCP_BIT).
 *
 * Thread-safety: every function may be called from any thread; transfers on one socket are
 * serialised inside the library.
 *
 * A connect gives up after QSTCP_CONNECT_TIMEOUT_MS. Socket parameters (keys compared without
 * regard to case): "HostAdr" (read only, the host as given to the connect), "PortNr" (read
 * only), "Timeout" 0 .. 99999 ms (default 3000): how long a receive waits on a silent line,
 * and how long a send waits for a peer that takes no more bytes (it then fails with
 * QS_PORT_ERR_WRITE_TIMEOUT). A receive ends as soon as the reader frame's own length is
 * complete. QSTCP_DisConnect from another thread ends a transfer under way on the socket at
 * once (QS_PORT_ERR_CLOSED_DURING_CALL), whatever the peer does. Transfers on one socket take
 * their turn; a transfer whose turn comes once QSTCP_DisConnect has begun (also one that was
 * waiting for its turn before) fails the same way, without touching the socket, which no call
 * reaches once QSTCP_DisConnect has returned.
 * QSTCP_DisConnect returns at once, and the connection then ends on a thread of the library, so
 * that the peer gets every byte that the sends before it handed over, then the end of the
 * stream: the library shuts its sending side, reads and drops whatever the peer still sends,
 * and lets the socket go once the peer has acknowledged every byte and the end of the stream,
 * or has ended the connection itself. That lasts as long as the peer keeps taking bytes. Once
 * it has taken nothing for the socket's "Timeout" (as it was at the disconnect), which a peer
 * that reads slowly shows between two openings of its window as one that stopped does, the
 * library leaves what is left to the system's own orderly close, as a plain close would: the
 * system goes on sending while the peer takes bytes, and drops the rest once it has taken
 * nothing for the system's own limits (minutes); bytes that the peer sends from then on make
 * the system reset the connection. The unsent rest of a send that gave up (or that the
 * disconnect cut short), unless a later send that took bytes stands behind it, is dropped, with
 * a reset, as soon as the peer has every byte sent before it (the library looks every 10 ms),
 * and also once the peer has taken nothing for the "Timeout". A peer that takes no more bytes
 * never gets any of it. What the system already took of it cannot be taken back, though: a peer
 * that starts to take bytes again before the reset may get part of it first, at most what the
 * system held of it (on a fast link, what the peer reads in those 10 ms, tens to hundreds of
 * KB). And a connection to the same peer
 * while such a rest is still unsent resets the old one before the new one is made, so that the
 * peer does not read on in the cut transfer. A program that ends while connections are still
 * ending waits for them as it exits, at most the largest "Timeout" among them (each as it was at
 * its disconnect), and then disconnects each socket it left connected, one after another, as
 * QSTCP_DisConnect would (a transfer still under way on it fails as above), waiting for each at
 * most that socket's "Timeout"; what is left then goes to the system's orderly close as above,
 * but a cut rest is dropped. No event handler is called at the end (see
 * reader/qs_port_errors.h). What a late call of another thread reaches stays valid until the
 * process is gone. Only the sockets that the ending process connected are disconnected: a child
 * made by fork() shares its parent's sockets, and its end leaves them to the parent as they are
 * (a call that the child makes on one acts on the connection both share).
 *
 * Output sizes: texts at most QSTCP_MAX_TEXT bytes with the terminating zero; host names
 * longer than QSTCP_MAX_TEXT - 1 characters are refused.
 */
#ifndef VORN_READER_QSTCP_H
#define VORN_READER_QSTCP_H

#include "reader/qs_api.h"
#include "reader/qs_port_errors.h"

#define QSTCP_ERROR_BASE -1200
#define QSTCP_MAX_TEXT 256
#define QSTCP_CONNECT_TIMEOUT_MS 3000

/* QSTCP_GetSocketState */
#define QSTCP_STATE_CONNECTED 1
#define QSTCP_STATE_CLOSED 0

QS_BEGIN_DECLS

QS_API void QSTCP_GetDLLVersion(char* version); /* "03.01.00" */
QS_API int QSTCP_GetErrorText(int errorCode, char* text);
QS_API int QSTCP_GetLastError(void);

QS_API int QSTCP_AddEventHandler(int socketHandle, const QS_EVENT_INIT* init);
QS_API int QSTCP_DelEventHandler(int socketHandle, const QS_EVENT_INIT* init);

/* 0 when a listener at host and port accepts a connection (which is closed at once). */
QS_API int QSTCP_Detect(const char* host, int port);
QS_API int QSTCP_Connect(const char* host, int port);
/* Returns 0; the socket is closed. */
QS_API int QSTCP_DisConnect(int socketHandle);
QS_API int QSTCP_GetSocketList(int previousHandle);
QS_API int QSTCP_GetSocketPara(int socketHandle, const char* key, char* value);
QS_API int QSTCP_SetSocketPara(int socketHandle, const char* key, const char* value);
/* The handle of a connection to host and port, or 0 when there is none. */
QS_API int QSTCP_GetSocketHnd(const char* host, int port);
QS_API int QSTCP_GetSocketState(int socketHandle);

QS_API int QSTCP_Transceive(int socketHandle, const unsigned char* send, int sendLength,
                            unsigned char* answer, int answerRoom);
QS_API int QSTCP_Transmit(int socketHandle, const unsigned char* data, int length);
QS_API int QSTCP_Receive(int socketHandle, unsigned char* buffer, int room);

QS_END_DECLS

#endif
