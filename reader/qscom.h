/* Serial-port library (libqscom.so): opening, sharing, parametrising and closing serial ports,
 * port detection, raw and frame-aware transfers. Errors are -1000 minus a QS_PORT_ERR_...
 * offset (reader/qs_port_errors.h); handles are positive and below 0x10000000.
 *
 * Thread-safety: every function may be called from any thread; transfers on one port are
 * serialised inside the library.
 *
 * Port numbers: port N (1 to 256) is the device
 *     /dev/ttyS<N-1>      for N =   1 ..  64
 *     /dev/ttyUSB<N-65>   for N =  65 .. 128
 *     /dev/ttyACM<N-129>  for N = 129 .. 192
 *     /dev/ttyAMA<N-193>  for N = 193 .. 256
 * unless the environment variable VORN_COM<N> (for example VORN_COM3) names another path,
 * such as a pseudo-terminal, or a network serial port "rfc2217://host:port" (RFC 2217, Telnet
 * COM Port Control), which is then driven with the same calls.
 *
 * Port parameters (keys compared without regard to case; values are decimal texts):
 *   "Baud"      50 .. 921600 (default 38400)
 *   "Frame"     data bits 5 to 8, parity N, E or O, stop bits 1 or 2 ("8E1", default)
 *   "Timeout"   0 .. 99999 ms (default 3000): how long a receive waits on a silent line;
 *               a send that the line does not take gives up once the line has had the time
 *               to carry the request at the baud rate and frame in force, plus this time-out
 *               (QS_PORT_ERR_WRITE_TIMEOUT; the port log tells how much went out)
 *   "UseVORN"   "1" (default): a receive ends when the reader frame's own length is
 *               complete; "0": raw, a receive ends when the line has fallen silent after data
 *   "LogFile"   "1" writes the protocol log "QSCOM_LogFile_V03.04.00_COM<N>.txt" in the
 *               working directory, "0" closes it
 *   "LogLevel"  0 openings, settings and errors; 1 also every transfer as hexadecimal text;
 *               2 also each piece the line delivered. Key material is shown as "**".
 *   "TxTimeControl", "TxDelayTime"  kept for RS-485 converters (this library drives no
 *               direction line)
 *   "PortNr"    (read only) the port number
 *   "PortPath"  (read only) the device path or network address behind the port
 * A change of "Baud" or "Frame" comes after the bytes written before it have left the line.
 * On a terminal device it waits for them at most as long as the line needs, at the settings
 * in force, to carry what the driver still holds (plus the characters of a transmitter FIFO
 * and 100 ms); output that has not left by then (flow control holds it back, an adapter
 * stalls) is discarded, as it would go out at the new settings, and the change is made all
 * the same: the call succeeds, the protocol log says so, and QSCOM_GetLastError answers
 * QSCOM_ERROR_BASE - QS_PORT_ERR_OUTPUT_NOT_DRAINED. On a network serial port it waits until
 * the line has had the time to carry every byte written.
 * Commands (QSCOM_DoPortCmd): "SetRTS" and "SetDTR" with "ON" or "OFF".
 * On a network serial port every data byte 0xFF goes out doubled and every command or setting
 * as a Telnet sequence. A send that gives up where the network took part of such a unit and no
 * more leaves the far end reading whatever follows as part of it: the line is then out of step,
 * and every later transfer, command and change of "Baud" or "Frame" fails with
 * QS_PORT_ERR_OUT_OF_STEP, sending nothing, until the port is opened again. The port log says
 * so once in each opening of the log, also when it is switched on only afterwards.
 * Closing a port lets what was sent reach the far end. A terminal device's driver lets its
 * output drain as it closes. A network serial port's QSCOM_ClosePort returns at once, and the
 * connection then ends on a thread of the library, so that the server gets every byte that the
 * sends before it handed over, then the end of the stream: the library shuts its sending side,
 * reads and drops whatever the server still sends (its answers to the settings, its
 * notifications), and lets the socket go once the server has acknowledged every byte and the
 * end of the stream, or has ended the connection itself. That lasts as long as the server keeps
 * taking bytes. Once it has taken nothing for the port's "Timeout" (as it was at the close),
 * which a server whose line runs slowly (300 to 9600 baud) shows between two openings of its
 * window as one that stopped does, the library leaves what is left to the system's own orderly
 * close, as a plain close would: the system goes on sending while the server takes bytes, and
 * drops the rest once it has taken nothing for the system's own limits (minutes); bytes that
 * the server sends from then on make the system reset the connection. The unsent rest of a send
 * that gave up (or that the close cut short), unless a later send that took bytes stands behind
 * it, is dropped, with a reset, as soon as the server has every byte sent before it (the library
 * looks every 10 ms), and also once the server has taken nothing for the "Timeout". A server
 * that takes no more bytes never gets any of it. What the system already took of it cannot be
 * taken back, though: a server that starts to take bytes again before the reset may get part of
 * it first, at most what the system held of it (on a fast link, what the server reads in those
 * 10 ms). And a connection to the same server while such a rest is still unsent (the port is
 * opened again) resets the old one before the new one is made, so that the server takes the new
 * one without reading on in the cut transfer. A program that ends while connections are still ending waits
 * for them as it exits, at most the largest "Timeout" among them (each as it was at its close),
 * and then closes each port it left open, one after another, as QSCOM_ClosePort would (a call
 * still under way on it fails as above), waiting for a network serial port's connection at most
 * that port's "Timeout"; what is left then goes to the system's orderly close as above, but a
 * cut rest is dropped. No event handler is called at the end (see reader/qs_port_errors.h).
 * What a late call of another thread reaches stays valid until the process is gone. Only the
 * ports that the ending process opened are closed: a child made by fork() shares its parent's
 * ports, and its end leaves them to the parent as they are (a call that the child makes on one
 * acts on the device or connection both share).
 * QSCOM_ClosePort from another thread ends a call under way on the port at once: one that
 * waits on the far end fails with QS_PORT_ERR_CLOSED_DURING_CALL, whatever the far end does.
 * Calls on one port take their turn; a call whose turn comes once QSCOM_ClosePort has begun
 * (also one that was waiting for its turn before) fails the same way, without touching the
 * device or the port log. Once QSCOM_ClosePort has returned, the device is closed (the
 * connection of a network serial port may still be ending, as above) and nothing done under
 * the old handle touches it, so that the port can be opened again at once.
 *
 * Output sizes: texts at most QSCOM_MAX_TEXT bytes with the terminating zero.
 */
#ifndef VORN_READER_QSCOM_H
#define VORN_READER_QSCOM_H

#include "reader/qs_api.h"
#include "reader/qs_port_errors.h"

#define QSCOM_ERROR_BASE -1000
#define QSCOM_MAX_TEXT 256
#define QSCOM_FIRST_PORT 1
#define QSCOM_LAST_PORT 256

QS_BEGIN_DECLS

QS_API void QSCOM_GetDLLVersion(char* version); /* "03.04.00" */
QS_API int QSCOM_GetErrorText(int errorCode, char* text);
/* The last error of this library on the calling thread (0 when none). */
QS_API int QSCOM_GetLastError(void);
/* 0 when a serial port of that number exists, else an error. */
QS_API int QSCOM_DetectPort(int portNumber);

QS_API int QSCOM_AddEventHandler(int portHandle, const QS_EVENT_INIT* init);
QS_API int QSCOM_DelEventHandler(int portHandle, const QS_EVENT_INIT* init);

/* port: the port number as decimal text. Returns the port handle. */
QS_API int QSCOM_OpenPort(const char* port);
QS_API int QSCOM_ClosePort(int portHandle);
/* The next open port handle above previousHandle (0 starts); 0 ends the walk. */
QS_API int QSCOM_GetPortList(int previousHandle);
QS_API int QSCOM_GetPortPara(int portHandle, const char* key, char* value);
QS_API int QSCOM_SetPortPara(int portHandle, const char* key, const char* value);
QS_API int QSCOM_DoPortCmd(int portHandle, const char* command, const char* value);
/* The handle of an open port (port number as decimal text), or 0 when it is not open. */
QS_API int QSCOM_GetPortHnd(const char* port);

/* Transfers return the number of bytes sent (Transmit) or received (Transceive, Receive).
 * An answer longer than the room given is refused (QS_PORT_ERR_ANSWER_TOO_LONG). */
QS_API int QSCOM_Transceive(int portHandle, const unsigned char* send, int sendLength,
                            unsigned char* answer, int answerRoom);
QS_API int QSCOM_Transmit(int portHandle, const unsigned char* data, int length);
QS_API int QSCOM_Receive(int portHandle, unsigned char* buffer, int room);

QS_END_DECLS

#endif
