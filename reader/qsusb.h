/* USB library (libqsusb.so): readers on the simulated USB bus. The bus is a folder of
 * Unix-domain stream sockets, one per device, named by the device ID as eight upper-case
 * hexadecimal digits (for example "0001A2B3"); a device may describe itself in a file of the
 * same name with ".desc" appended (lines "key=value", such as "PCSC-Name=..."). The folder is
 * $VORN_USB_BUS, else "$XDG_RUNTIME_DIR/vorn-usb-bus", else "/tmp/vorn-usb-bus-<uid>"; it must
 * belong to the user and be writable by no one else, or it holds no devices. A device
 * that resets leaves the folder and comes back under the same ID; an open handle then
 * reconnects by itself on its next transfer or presence test.
 *
 * Errors are -1100 minus a QS_PORT_ERR_... offset (reader/qs_port_errors.h); codes whose value
 * plus 0x1FFFFFFF is at most 0x8000FFF (as unsigned 32 bits) are driver codes, which
 * QSUSB_GetErrorText also names. Handles are positive and carry bit 28 (QS_HANDLE_USB_BIT).
 *
 * Thread-safety: every function may be called from any thread; transfers on one device are
 * serialised inside the library.
 *
 * Interfaces of a device: "VORN-RCI1" carries reader frames (a receive ends when the frame's
 * own length is complete); "VORN-RCI2" is the raw terminal (a receive ends when the line has
 * fallen silent after data).
 *
 * Scan modes: any mode of 0 or more refills the scan list with the devices present (0x0F all
 * reader classes, 3 before a device is opened again, 0x20000 after a device was closed).
 * Scan-list keys: "Device-ID" (hexadecimal text). Device keys (compared without regard to
 * case): "Device-ID" (read only), "Timeout" 0 .. 99999 ms (default 3000: how long a receive
 * waits on a silent device, a send on a device that takes no more bytes (then
 * QS_PORT_ERR_WRITE_TIMEOUT) and a connect to a device that accepts none), "PCSC-Name" (read
 * only, from the device's description), and, with handle 0, "ExclusiveAccess" ("1" refuses
 * to open a device that another process holds open, "0" default). QSUSB_CloseDevice from
 * another thread ends a transfer under way on the device at once
 * (QS_PORT_ERR_CLOSED_DURING_CALL). Transfers on one device take their turn; a call whose turn
 * comes once QSUSB_CloseDevice has begun (also one that was waiting for its turn before) fails
 * the same way, without touching the device. Once QSUSB_CloseDevice has returned, the device
 * is closed and can be opened again.
 * The connection to a device is a Unix-domain socket, which hands every byte sent to the
 * device's own queue at once: after a send that gave up, nothing is left unsent on this side.
 * QSUSB_CloseDevice closes it at once, and the device still reads everything it was handed (at
 * most one socket buffer) before it sees the connection end; where bytes from the device were
 * never read, it sees a reset there instead of the end, after the last byte all the same.
 * A device left open as the program ends is closed by the system, which loses nothing of it for
 * the same reason. No event handler is called at the end (see reader/qs_port_errors.h); what a
 * late call of another thread reaches stays valid until the process is gone.
 *
 * Output sizes: texts at most QSUSB_MAX_TEXT bytes with the terminating zero.
 */
#ifndef VORN_READER_QSUSB_H
#define VORN_READER_QSUSB_H

#include "reader/qs_api.h"
#include "reader/qs_port_errors.h"

#define QSUSB_ERROR_BASE -1100
#define QSUSB_MAX_TEXT 256
#define QSUSB_INTERFACE_FRAMES "VORN-RCI1"
#define QSUSB_INTERFACE_TERMINAL "VORN-RCI2"

QS_BEGIN_DECLS

QS_API void QSUSB_GetDLLVersion(char* version); /* "05.01.00" */
QS_API void QSUSB_GetDrvVersion(char* version);
QS_API int QSUSB_GetErrorText(int errorCode, char* text);
QS_API int QSUSB_GetLastError(void);

/* Returns the number of devices in the scan list. */
QS_API int QSUSB_Scan(int scanMode, int reserved);
/* Scans and opens the first device found; returns its handle. */
QS_API int QSUSB_ScanAndOpen(int scanMode, int reserved);
QS_API int QSUSB_GetScanListPara(int index, const char* key, char* value);
QS_API int QSUSB_GetScanListSize(void);
QS_API int QSUSB_ClearScanList(void);

QS_API int QSUSB_AddEventHandler(int deviceHandle, const QS_EVENT_INIT* init);
QS_API int QSUSB_DelEventHandler(int deviceHandle, const QS_EVENT_INIT* init);

QS_API int QSUSB_OpenDevice(unsigned int deviceId);
QS_API int QSUSB_CloseDevice(int deviceHandle);
/* 1 when the device is on the bus and answers its connection, 0 when not. */
QS_API int QSUSB_IsDevicePresent(int deviceHandle);
QS_API int QSUSB_GetDeviceList(int previousHandle);
QS_API int QSUSB_GetDevicePara(int deviceHandle, const char* key, char* value);
QS_API int QSUSB_SetDevicePara(int deviceHandle, const char* key, const char* value);
/* The handle of the open device with that ID, or 0. */
QS_API int QSUSB_GetDeviceHnd(unsigned int deviceId);

/* reserved: 0. Transceive and Receive return the number of bytes received, Transmit the
 * number sent; an answer longer than the room given is refused. */
QS_API int QSUSB_Transceive(int deviceHandle, const char* interfaceName, int reserved,
                            const unsigned char* send, int sendLength, unsigned char* answer,
                            int answerRoom);
QS_API int QSUSB_Transmit(int deviceHandle, const char* interfaceName, const unsigned char* data,
                          int length);
QS_API int QSUSB_Receive(int deviceHandle, const char* interfaceName, unsigned char* buffer,
                         int room);

QS_END_DECLS

#endif
