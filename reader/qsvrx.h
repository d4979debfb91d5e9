/* Reader protocol library (libqsvrx.so): reader objects by handle, their parameters, one
 * function per reader command (named after its control byte), raw frames, texts and last
 * frames. Every function returns an int: a negative value is an error of the range -4099 to
 * -4001 (or the error of the port library that carried the frame, -1299 to -1000); the command
 * functions return the status byte the reader answered (0 = OK) otherwise.
 *
 * Thread-safety: every function may be called from any thread; calls on one reader handle
 * are serialised inside the library, so one reader object runs one command at a time. The
 * asynchronous tasks (at the end) call back on threads of their own.
 *
 * Frames: the advanced frame is 0x02, a 16-bit length (most significant byte first, counting
 * the whole frame), bus address, control byte, data, two check bytes; the standard frame is
 * one length byte (whole frame), bus address, control byte, data, two check bytes. Answers
 * carry the status byte after the control byte. Check bytes: CRC-16, polynomial 0x8408
 * reflected, start 0xFFFF, low byte first. With "FRAMESUPPORT" "STANDARD" a request that does
 * not fit into 255 bytes goes out in the advanced frame; answers are accepted in either frame.
 *
 * Bounded answers: a function without an output length writes at most the QSVRX_MAX_... size
 * documented at its output; an answer longer than that is refused with
 * QSVRX_ERR_ANSWER_TOO_LONG and nothing is copied. Fixed-size outputs that the reader answers
 * shorter are filled up with zero bytes.
 *
 * Parameters (keys compared without regard to case):
 *   "PortHnd"       decimal handle of the port (serial, USB, TCP/IP library), "0" = none
 *   "FRAMESUPPORT"  "STANDARD" (default) or "ADVANCED"; "FrameSupport" is the same key
 *   "ReaderType"    decimal reader type; selects the configuration block size (16, 32 for the
 *                   types 43, 44 and 94, 64 for type 140) of 0x80 and 0x81
 *   "LOGPROT"       "1" records the protocol in the log file (when "LogFile" is "1"), "0" not
 *   "LogFile"       "1" writes the protocol log, "0" closes it
 *   "LogFilename"   path of the protocol log, default "qsvrx_log.txt"
 *   "LogLevel"      0 one line per command, 1 (default) also the frames, 2 also the raw
 *                   answers of refused frames
 *   "SENDSTR", "RECSTR"  (read only) the last sent or received frame as hexadecimal text;
 *                   key material of 0xA2, 0xA3, 0xAD and 0xAE is shown as "**"
 *   "RecBusAdr"     (read only) bus address of the last answer, decimal
 */
#ifndef VORN_READER_QSVRX_H
#define VORN_READER_QSVRX_H

#include "reader/qs_api.h"

/* Output sizes (in bytes) of the functions without an output length. */
#define QSVRX_MAX_VERSION_TEXT 256         /* GetDLLVersion, including the terminating zero */
#define QSVRX_MAX_ERROR_TEXT 128           /* GetErrorText, GetStatusText */
#define QSVRX_MAX_PARA_TEXT 1024           /* GetReaderPara, GetLastSendProt, GetLastRecProt */
#define QSVRX_MAX_STATE_TEXT 256           /* GetLastState */
#define QSVRX_MAX_SOFT_VERSION 16          /* 0x65 */
#define QSVRX_MAX_PAGE_DATA 30             /* one reader-information page (0x66) or diag mode */
#define QSVRX_MAX_READER_INFO 7906         /* 0x66 page 0xFF, 0x6E mode 0xFF: 1 + 255 x 31 */
#define QSVRX_MAX_CONF_BLOCK_DATA 62       /* 0x80: block size - 2 of the reader type */
#define QSVRX_MAX_CONFIGURATION 65535      /* 0x8A: count x (2 + size) */
#define QSVRX_MAX_OUTPUT_RECORDS 8         /* 0x72: records of 4 bytes */
#define QSVRX_MAX_PIGGYBACK_ANSWER 128     /* 0x9F: the device's answer frame */
#define QSVRX_MAX_FRAME 65535              /* any frame */
#define QSVRX_MAX_DATA_STANDARD 250        /* data bytes of a standard request frame */
#define QSVRX_MAX_DATA_ADVANCED 65528      /* data bytes of an advanced request frame */
#define QSVRX_MAX_BUFFER_RECORDS 65524     /* 0x21, 0x22: the records of one answer */
#define QSVRX_MAX_CHANNEL_WORDS 516        /* 0x68: 32-bit words, one answer byte each */
#define QSVRX_MAX_TRANSPONDER_ANSWER 65528 /* 0xB0 to 0xB5, 0xC1 to 0xC3: answer data */
#define QSVRX_MAX_NOTIFY_CONNECTIONS 8     /* readers connected to one notification task */
#define QSVRX_MAX_SENDER_TEXT 46           /* a sender address text, including the zero */

/* Errors of the reader protocol library. */
#define QSVRX_ERR_UNKNOWN_HANDLE -4001
#define QSVRX_ERR_NO_PORT -4002
#define QSVRX_ERR_UNKNOWN_PARAMETER -4003
#define QSVRX_ERR_PARAMETER_VALUE -4004
#define QSVRX_ERR_NULL_POINTER -4005
#define QSVRX_ERR_REQUEST_LENGTH -4006
#define QSVRX_ERR_UNKNOWN_PORT_KIND -4007
#define QSVRX_ERR_NOT_SUPPORTED -4008
#define QSVRX_ERR_NO_MEMORY -4009
#define QSVRX_ERR_CHECKSUM -4010
#define QSVRX_ERR_FRAME_LENGTH -4011
#define QSVRX_ERR_WRONG_CONTROL_BYTE -4012
#define QSVRX_ERR_ANSWER_TOO_LONG -4013
#define QSVRX_ERR_ANSWER_LAYOUT -4014
#define QSVRX_ERR_LOG_FILE -4015
#define QSVRX_ERR_READ_ONLY_PARAMETER -4016
#define QSVRX_ERR_BUFFER_TOO_SMALL -4017
#define QSVRX_ERR_TASK_RUNNING -4018
#define QSVRX_ERR_NO_TASK -4019
#define QSVRX_ERR_LISTEN -4020
#define QSVRX_ERR_IN_TASK_CALLBACK -4021

/* Reader statuses the system acts on. */
#define QSVRX_STATUS_OK 0x00
#define QSVRX_STATUS_AUTHENTICATION_REQUIRED 0x19
#define QSVRX_STATUS_ADVANCED_FRAME_REQUIRED 0x80

QS_BEGIN_DECLS

/* Library ---------------------------------------------------------------------------------- */
QS_API void QSVRX_GetDLLVersion(char* version); /* "07.06.00" */
QS_API int QSVRX_GetErrorText(int errorCode, char* text);
QS_API int QSVRX_GetStatusText(unsigned char status, char* text);

/* Reader objects --------------------------------------------------------------------------- */
/* portHandle: 0, or a port handle (such as a USB device handle) to attach as "PortHnd". */
QS_API int QSVRX_NewReader(int portHandle);
QS_API int QSVRX_DeleteReader(int readerHandle);
/* The next reader handle above previousHandle (0 starts); 0 ends the walk. */
QS_API int QSVRX_GetReaderList(int previousHandle);
QS_API int QSVRX_SetReaderPara(int readerHandle, const char* key, const char* value);
QS_API int QSVRX_GetReaderPara(int readerHandle, const char* key, char* value);
/* Port parameters of a port-interface connection; this library has none: NOT_SUPPORTED. */
QS_API int QSVRX_PI_SetPortPara(int readerHandle, const char* key, const char* value);

/* Last frames as hexadecimal text; format 1 separates the bytes by blanks, 0 does not. */
QS_API int QSVRX_GetLastSendProt(int readerHandle, char* text, int format);
QS_API int QSVRX_GetLastRecProt(int readerHandle, char* text, int format);
/* Text of the last protocol state: the last status with its text, or the last error. */
QS_API int QSVRX_GetLastState(int readerHandle, char* text);

/* Raw frames ------------------------------------------------------------------------------- */
/* Builds a request frame in the format that "FRAMESUPPORT" selects; writes data length + 5
 * (standard) or + 7 (advanced) bytes and returns that length. */
QS_API int QSVRX_BuildSendProtocol(int readerHandle, unsigned char busAddress,
                                   unsigned char controlByte, const unsigned char* data,
                                   int dataLength, unsigned char* frame, int reserved);
/* Splits an answer frame: returns its status (0: the data are copied; at most
 * responseLength - 6 bytes) or a negative error. */
QS_API int QSVRX_SplitRecProtocol(int readerHandle, const unsigned char* response,
                                  int responseLength, unsigned char* busAddress,
                                  unsigned char* controlByte, unsigned char* data, int* dataLength,
                                  int reserved);
/* Sends a frame built by the caller up to its data (its length field already counts the two
 * check bytes, which the library appends) and copies the raw answer frame into reply.
 * waitForReply 1 receives the answer, 0 only sends. Returns the answer length; an answer
 * longer than replyCapacity is refused. */
QS_API int QSVRX_SendTransparent(int readerHandle, const unsigned char* request, int requestLength,
                                 unsigned char* reply, int replyCapacity, int waitForReply,
                                 int reserved);
/* 0x9F: passes frame to the device of class destination on the reader's bus and returns the
 * device's answer frame (at most QSVRX_MAX_PIGGYBACK_ANSWER bytes). */
QS_API int QSVRX_0x9F_Piggyback_Command(int readerHandle, unsigned char busAddress,
                                        unsigned char mode, unsigned char destination,
                                        unsigned char busKind, const unsigned char* frame,
                                        int frameLength, unsigned char* answer, int* answerLength);

/* Reader commands -------------------------------------------------------------------------- */
/* serialNumber: 12 bytes for mode 0 with the two top bits of its first byte clear, 8 bytes for
 * mode 0 otherwise, 19 bytes for mode 1; data: 3 bytes. */
QS_API int QSVRX_0x18_Destroy(int readerHandle, unsigned char busAddress, unsigned char mode,
                              const unsigned char* serialNumber, const unsigned char* data);
QS_API int QSVRX_0x1A_Halt(int readerHandle, unsigned char busAddress);
QS_API int QSVRX_0x1B_ResetQuietBit(int readerHandle, unsigned char busAddress);
QS_API int QSVRX_0x1C_EASRequest(int readerHandle, unsigned char busAddress);
/* Three 2-byte values, as received. */
QS_API int QSVRX_0x31_ReadDataBufferInfo(int readerHandle, unsigned char busAddress,
                                         unsigned char* tableSize, unsigned char* tableStart,
                                         unsigned char* tableLength, int reserved);
QS_API int QSVRX_0x32_ClearDataBuffer(int readerHandle, unsigned char busAddress);
QS_API int QSVRX_0x33_InitBuffer(int readerHandle, unsigned char busAddress);
QS_API int QSVRX_0x34_ForceNotifyTrigger(int readerHandle, unsigned char busAddress, int reserved);
QS_API int QSVRX_0x35_SoftwareTrigger(int readerHandle, unsigned char busAddress,
                                      unsigned char mode, unsigned char option1,
                                      unsigned char option2, int value);
QS_API int QSVRX_0x52_GetBaud(int readerHandle, unsigned char busAddress);
QS_API int QSVRX_0x55_StartFlashLoaderEx(int readerHandle, unsigned char busAddress);
QS_API int QSVRX_0x63_CPUReset(int readerHandle, unsigned char busAddress);
QS_API int QSVRX_0x64_SystemReset(int readerHandle, unsigned char busAddress, unsigned char mode);
/* version: QSVRX_MAX_SOFT_VERSION bytes. */
QS_API int QSVRX_0x65_SoftVersion(int readerHandle, unsigned char busAddress,
                                  unsigned char* version, int reserved);
/* page 0xFF: count byte and count entries of page byte + 30 data bytes (at most
 * QSVRX_MAX_READER_INFO bytes); any other page: QSVRX_MAX_PAGE_DATA bytes. */
QS_API int QSVRX_0x66_ReaderInfo(int readerHandle, unsigned char busAddress, unsigned char page,
                                 unsigned char* info, int reserved);
QS_API int QSVRX_0x6A_RFOnOff(int readerHandle, unsigned char busAddress, unsigned char flags);
QS_API int QSVRX_0x6B_CentralizedRFSync(int readerHandle, unsigned char busAddress,
                                        unsigned char mode, unsigned char option, int value,
                                        int reserved1, int reserved2);
/* levels: 6 bytes. */
QS_API int QSVRX_0x6C_SetNoiseLevel(int readerHandle, unsigned char busAddress,
                                    const unsigned char* levels, int reserved);
QS_API int QSVRX_0x6D_GetNoiseLevel(int readerHandle, unsigned char busAddress,
                                    unsigned char* levels, int reserved);
/* data: request byte (first byte, sent for mode 0x21 only) and answer, laid out as 0x66:
 * mode 0xFF at most QSVRX_MAX_READER_INFO bytes, any other mode QSVRX_MAX_PAGE_DATA. */
QS_API int QSVRX_0x6E_RdDiag(int readerHandle, unsigned char busAddress, unsigned char mode,
                             unsigned char* data);
QS_API int QSVRX_0x6F_AntennaTuning(int readerHandle, unsigned char busAddress);
QS_API int QSVRX_0x71_SetOutput(int readerHandle, unsigned char busAddress, int output1,
                                int output2, int output3, int output4);
/* records: count (at most QSVRX_MAX_OUTPUT_RECORDS) records of 4 bytes. */
QS_API int QSVRX_0x72_SetOutput(int readerHandle, unsigned char busAddress, unsigned char mode,
                                unsigned char count, const unsigned char* records);
/* input: 1 byte. */
QS_API int QSVRX_0x74_ReadInput(int readerHandle, unsigned char busAddress, unsigned char* input);
/* value: 2 bytes. */
QS_API int QSVRX_0x75_AdjAntenna(int readerHandle, unsigned char busAddress, unsigned char* value,
                                 int reserved);
/* results: 5 bytes. */
QS_API int QSVRX_0x76_CheckAntennas(int readerHandle, unsigned char busAddress, unsigned char mode,
                                    unsigned char* results, int* count);
/* cfgAddress: block number in bits 0 to 5, bit 7 EEPROM (1) or RAM (0).
 * data: the block's data, block size - 2 bytes (at most QSVRX_MAX_CONF_BLOCK_DATA). */
QS_API int QSVRX_0x80_ReadConfBlock(int readerHandle, unsigned char busAddress,
                                    unsigned char cfgAddress, unsigned char* data, int reserved);
QS_API int QSVRX_0x81_WriteConfBlock(int readerHandle, unsigned char busAddress,
                                     unsigned char cfgAddress, const unsigned char* data,
                                     int reserved);
QS_API int QSVRX_0x82_SaveConfBlock(int readerHandle, unsigned char busAddress,
                                    unsigned char cfgAddress);
QS_API int QSVRX_0x83_ResetConfBlock(int readerHandle, unsigned char busAddress,
                                     unsigned char cfgAddress);
/* timer: 4 bytes. */
QS_API int QSVRX_0x85_SetSysTimer(int readerHandle, unsigned char busAddress,
                                  const unsigned char* timer, int reserved);
QS_API int QSVRX_0x86_GetSysTimer(int readerHandle, unsigned char busAddress, unsigned char* timer,
                                  int reserved);
QS_API int QSVRX_0x87_SetSystemDate(int readerHandle, unsigned char busAddress,
                                    unsigned char century, unsigned char year, unsigned char month,
                                    unsigned char day, unsigned char timezone, unsigned char hour,
                                    unsigned char minute, int milliseconds);
QS_API int QSVRX_0x88_GetSystemDate(int readerHandle, unsigned char busAddress,
                                    unsigned char* century, unsigned char* year,
                                    unsigned char* month, unsigned char* day,
                                    unsigned char* timezone, unsigned char* hour,
                                    unsigned char* minute, int* milliseconds);
/* Several configuration blocks. Request: mode, bank, location (bit 0: 1 EEPROM, 0 RAM), first
 * block number, number of blocks. Answer: count, data size per block, and count entries of a
 * 2-byte block number (most significant first) followed by size data bytes (at most
 * QSVRX_MAX_CONFIGURATION bytes). */
QS_API int QSVRX_0x8A_ReadConfiguration(int readerHandle, unsigned char busAddress,
                                        unsigned char mode, unsigned char bank,
                                        unsigned char location, int firstBlock,
                                        unsigned char blockCount, unsigned char* count,
                                        unsigned char* size, unsigned char* blocks);
/* blocks: count entries of a 2-byte block number and the data: mode 2 size bytes, mode 3
 * 14 bytes below block 64 and size bytes from 64 on, other modes size bytes. */
QS_API int QSVRX_0x8B_WriteConfiguration(int readerHandle, unsigned char busAddress,
                                         unsigned char mode, unsigned char bank,
                                         unsigned char location, unsigned char count,
                                         unsigned char size, const unsigned char* blocks);
QS_API int QSVRX_0x8C_ResetConfiguration(int readerHandle, unsigned char busAddress,
                                         unsigned char mode, unsigned char bank,
                                         unsigned char location, int firstBlock,
                                         unsigned char blockCount);
/* password: 4 bytes. */
QS_API int QSVRX_0xA0_RdLogin(int readerHandle, unsigned char busAddress,
                              const unsigned char* password, int reserved);
/* key: 6 bytes. */
QS_API int QSVRX_0xA2_WriteMifareKeys(int readerHandle, unsigned char busAddress,
                                      unsigned char keyType, unsigned char keyAddress,
                                      const unsigned char* key, int reserved);
/* keyLength at most 24. */
QS_API int QSVRX_0xA3_Write_DES_AES_Keys(int readerHandle, unsigned char busAddress,
                                         unsigned char mode, unsigned char keyIndex,
                                         unsigned char keyType, unsigned char keyLength,
                                         const unsigned char* key, int reserved);
/* keyLength at most 32. */
QS_API int QSVRX_0xAD_WriteReaderAuthentKey(int readerHandle, unsigned char busAddress,
                                            unsigned char mode, unsigned char keyType,
                                            unsigned char keyLength, const unsigned char* key,
                                            int reserved);
/* keyLength at most 32; status 0 means the reader accepted the login. */
QS_API int QSVRX_0xAE_ReaderAuthent(int readerHandle, unsigned char busAddress, unsigned char mode,
                                    unsigned char keyType, unsigned char keyLength,
                                    const unsigned char* key, int reserved);

/* Transponder commands --------------------------------------------------------------------- */
/* 0x21: format byte, record count and the records (at most QSVRX_MAX_BUFFER_RECORDS bytes). */
QS_API int QSVRX_0x21_ReadBuffer(int readerHandle, unsigned char busAddress, unsigned char wanted,
                                 unsigned char* format, unsigned char* count,
                                 unsigned char* records, int reserved);
/* 0x22: formats gets 2 bytes (the second 0 when bit 7 of the first is clear). */
QS_API int QSVRX_0x22_ReadBuffer(int readerHandle, unsigned char busAddress, int wanted,
                                 unsigned char* formats, int* count, unsigned char* records,
                                 int reserved);
/* 0x68: words gets QSVRX_MAX_CHANNEL_WORDS words: mode 1 four 32-bit values (most significant
 * byte first on the line), other modes one answer byte per word; the rest is 0. */
QS_API int QSVRX_0x68_ChannelAnalyze(int readerHandle, unsigned char busAddress, unsigned char mode,
                                     unsigned char option1, unsigned char option2,
                                     unsigned char option3, int value, unsigned int* words);
QS_API int QSVRX_0x69_RFReset(int readerHandle, unsigned char busAddress);
/* The transponder host commands send `request` (its first byte the sub-command) and copy the
 * answer data of any status into `answer` (at most QSVRX_MAX_TRANSPONDER_ANSWER bytes), their
 * length into *answerLength. The manufacturer code goes out after the sub-command. */
QS_API int QSVRX_0xB0_ISOCmd(int readerHandle, unsigned char busAddress,
                             const unsigned char* request, int requestLength, unsigned char* answer,
                             int* answerLength, int reserved);
QS_API int QSVRX_0xB1_ISOCustAndPropCmd(int readerHandle, unsigned char busAddress,
                                        unsigned char manufacturer, const unsigned char* request,
                                        int requestLength, unsigned char* answer, int* answerLength,
                                        int reserved);
QS_API int QSVRX_0xB2_ISOCmd(int readerHandle, unsigned char busAddress,
                             const unsigned char* request, int requestLength, unsigned char* answer,
                             int* answerLength, int reserved);
QS_API int QSVRX_0xB3_EPCCmd(int readerHandle, unsigned char busAddress,
                             const unsigned char* request, int requestLength, unsigned char* answer,
                             int* answerLength, int reserved);
QS_API int QSVRX_0xB4_EPC_UHF_Cmd(int readerHandle, unsigned char busAddress,
                                  unsigned char manufacturer, const unsigned char* request,
                                  int requestLength, unsigned char* answer, int* answerLength,
                                  int reserved);
QS_API int QSVRX_0xB5_ISOCustAndPropCmd(int readerHandle, unsigned char busAddress,
                                        unsigned char manufacturer, const unsigned char* request,
                                        int requestLength, unsigned char* answer, int* answerLength,
                                        int reserved);
/* Smart-card commands: command, then the head bytes (0xC1: byte 0, bytes 1 to 3 as 3 bytes,
 * byte 4; 0xC2, 0xC3: byte 0), then the request, answered like the host commands. */
QS_API int QSVRX_0xC1_DESFireCmd(int readerHandle, unsigned char busAddress, unsigned char command,
                                 unsigned char head0, const unsigned char* head1to3,
                                 unsigned char head4, const unsigned char* request,
                                 int requestLength, unsigned char* answer, int* answerLength,
                                 int reserved);
QS_API int QSVRX_0xC2_MifarePlusCmd(int readerHandle, unsigned char busAddress,
                                    unsigned char command, unsigned char head0,
                                    const unsigned char* request, int requestLength,
                                    unsigned char* answer, int* answerLength, int reserved);
QS_API int QSVRX_0xC3_DESFireCmd(int readerHandle, unsigned char busAddress, unsigned char command,
                                 unsigned char head0, const unsigned char* request,
                                 int requestLength, unsigned char* answer, int* answerLength,
                                 int reserved);

/* Asynchronous tasks ----------------------------------------------------------------------- */
/* A reader object runs at most one task at a time on a thread of the library: a background
 * inventory or a notification listener. Every answer or notification goes to the owner's
 * callback:
 *   userArgument   as given at the start
 *   readerHandle   the reader object of the task
 *   controlByte    0xB0 for an inventory answer; 0x22, 0x6E, 0x74 or 0x77 for a notification
 *   secondArgument inventory: 2 for the first answer of a round, 1 for each continuation (the
 *                  answers after status 0x94); notifications: 0
 *   status         the reader's status byte, or a negative error of the exchange (then no data)
 *   data, length   the data after the status (never null; length 0 when there are none); valid
 *                  only during the call
 *   senderAddress  notifications: the sender's address as text (dotted for IPv4, at most
 *                  QSVRX_MAX_SENDER_TEXT bytes with the zero); inventory: ""
 *   senderPort     notifications: the sender's TCP port; inventory: 0
 * The callback runs on the task's thread while it holds the reader object's command lock, so
 * no command of another thread runs on that reader meanwhile. Inside it, the only calls for
 * the same reader handle that the library serves are QSVRX_CancelTask, QSVRX_GetReaderPara
 * and QSVRX_SetReaderPara; its commands and QSVRX_DeleteReader answer
 * QSVRX_ERR_IN_TASK_CALLBACK. Calls for other reader handles work as ever. */
typedef void (*QSVRX_TaskCallback)(void* userArgument, int readerHandle, unsigned char controlByte,
                                   int secondArgument, int status, const unsigned char* data,
                                   int length, const char* senderAddress, int senderPort);

/* Background inventory: sends `request` (the 0xB0 request data; its first byte must be the
 * inventory sub-command 0x01, then the mode and what the mode asks for) under control byte
 * 0xB0 through the reader's port, repeats it as long as the reader answers status 0x94 (more
 * data), then pauses pauseMs (0 to 3600000) and starts the next round; after a failed exchange
 * the pause is at least 100 ms. The reader object must have a port ("PortHnd").
 * Returns 0; QSVRX_ERR_TASK_RUNNING when the reader object already runs a task,
 * QSVRX_ERR_NO_MEMORY when no thread can be started. */
QS_API int QSVRX_StartInventoryTask(int readerHandle, unsigned char busAddress,
                                    const unsigned char* request, int requestLength, int pauseMs,
                                    QSVRX_TaskCallback callback, void* userArgument);
/* Notification listener: listens on TCP/IP at bindAddress (null or "": every IPv4 interface)
 * and port (0 picks a free one: see QSVRX_GetNotifyPort) for readers that send notifications
 * (standard or advanced frames with their status byte) and hands each frame of control byte
 * 0x22, 0x6E, 0x74 or 0x77 to the callback. allowedSender (a numeric address; null or "":
 * any) restricts the senders: a connection from another address is logged and closed. A frame
 * whose check bytes or layout are wrong, or of another control byte, is logged and dropped.
 * The connection is closed when a frame is not complete within frameTimeoutMs (0: 3000 ms) of
 * its first byte, or after 128 KiB of bytes that made no good frame since the last one; beyond
 * QSVRX_MAX_NOTIFY_CONNECTIONS a connection that never delivered a notification is closed to
 * make room for the new one before one that did, among those alike the one that has sent
 * nothing for the longest time, and what has already arrived on it is read first (a reader
 * that restarted may have left its old connection open). Good frames, dropped ones and closed
 * connections go to the protocol log (the inventory's frames go there as those of any
 * command); a run of dropped frames on one connection is logged as the first frame of each
 * fault and one line that counts the rest, and so is a run of connections closed as soon as
 * they came or to make room (it ends once a connection is kept without closing another or a
 * notification arrives). While the process has no free descriptor (or memory) to accept a
 * connection with, the connection waits in the listener's backlog and the listener tries
 * again every 100 ms; the run of failed tries is logged in the same way.
 * Returns 0; QSVRX_ERR_LISTEN when the address cannot be listened on, QSVRX_ERR_TASK_RUNNING
 * when the reader object already runs a task, QSVRX_ERR_NO_MEMORY when no thread can be
 * started. */
QS_API int QSVRX_StartNotifyTask(int readerHandle, const char* bindAddress, int port,
                                 const char* allowedSender, int frameTimeoutMs,
                                 QSVRX_TaskCallback callback, void* userArgument);
/* The TCP/IP port the notification listener of the reader object listens on (> 0);
 * QSVRX_ERR_NO_TASK when it runs none. */
QS_API int QSVRX_GetNotifyPort(int readerHandle);
/* Stops the reader object's task and waits for its thread (an exchange under way ends first,
 * at most after the port's time-out). Called from the task's own callback it returns at once,
 * and no callback follows the one that called it. QSVRX_DeleteReader cancels the task too.
 * Returns 0; QSVRX_ERR_NO_TASK when none runs. */
QS_API int QSVRX_CancelTask(int readerHandle);

QS_END_DECLS

#endif
