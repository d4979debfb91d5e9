/* Error codes shared by the serial, USB and TCP/IP libraries: each library reports
 * (its base - offset), with base -1000 (serial), -1100 (USB) and -1200 (TCP/IP), and gives
 * the texts of its own range through its GetErrorText function.
 */
#ifndef VORN_READER_QS_PORT_ERRORS_H
#define VORN_READER_QS_PORT_ERRORS_H

#define QS_PORT_ERR_UNKNOWN_HANDLE 1
#define QS_PORT_ERR_NULL_POINTER 2
#define QS_PORT_ERR_UNKNOWN_PARAMETER 3
#define QS_PORT_ERR_PARAMETER_VALUE 4
#define QS_PORT_ERR_NOT_SUPPORTED 5
#define QS_PORT_ERR_OPEN 6
#define QS_PORT_ERR_ALREADY_OPEN 7
#define QS_PORT_ERR_TIMEOUT 8
#define QS_PORT_ERR_WRITE 9
#define QS_PORT_ERR_READ 10
#define QS_PORT_ERR_ANSWER_TOO_LONG 11
#define QS_PORT_ERR_FRAME_LENGTH 12
#define QS_PORT_ERR_CLOSED_BY_PEER 13
#define QS_PORT_ERR_LOG_FILE 14
#define QS_PORT_ERR_BUFFER_LENGTH 15
#define QS_PORT_ERR_NOT_PRESENT 16
#define QS_PORT_ERR_LINE_SETTINGS 17
#define QS_PORT_ERR_HOST_NAME 18
#define QS_PORT_ERR_CONNECT_TIMEOUT 19
#define QS_PORT_ERR_NO_FREE_HANDLE 20
#define QS_PORT_ERR_UNKNOWN_COMMAND 21
#define QS_PORT_ERR_SCAN_INDEX 22
#define QS_PORT_ERR_UNKNOWN_EVENT_HANDLER 23
#define QS_PORT_ERR_DEVICE_IN_USE 24
#define QS_PORT_ERR_UNKNOWN_INTERFACE 25
#define QS_PORT_ERR_OUTPUT_NOT_DRAINED 26
#define QS_PORT_ERR_WRITE_TIMEOUT 27      /* the other side took no more bytes in time */
#define QS_PORT_ERR_CLOSED_DURING_CALL 28 /* the port was closed while the call waited */
#define QS_PORT_ERR_OUT_OF_STEP 29        /* a send cut a control sequence short */
#define QS_PORT_ERR_LAST 29

/* Events reported to the handlers registered with the AddEventHandler functions. */
#define QS_EVENT_OPENED 0x01 /* a port, device or socket was opened */
#define QS_EVENT_CLOSED 0x02 /* it was closed by the program */
#define QS_EVENT_LOST 0x04   /* the peer closed it or the device left the bus */
#define QS_EVENT_ARRIVED                                           \
    0x08 /* a scan found a new device; reported to the handlers of \
            handle 0 with the device ID in place of the handle */

#ifdef __cplusplus
extern "C" {
#endif
/* An event handler: called on the thread whose call caused the event. As the program ends (main
 * returns or exit is called), a library stops calling handlers before the program's statics made
 * before the library's first use are destroyed (for a program that first uses it in main: before
 * any of its globals), and calls none from then on, whatever thread meets an event; a handler
 * already running finishes. */
typedef void (*QS_EVENT_CALLBACK)(void* user, int handle, int event);
typedef struct QS_EVENT_INIT {
    void* user;                 /* handed back to the callback */
    int events;                 /* the QS_EVENT_... bits wanted */
    QS_EVENT_CALLBACK callback; /* must not be null */
} QS_EVENT_INIT;
#ifdef __cplusplus
}
#endif

#endif
