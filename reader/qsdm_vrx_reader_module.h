// QSDM_VRXReaderModule: the reader object that the application holds for the whole run. On
// top of QSDM_VRXReader it opens, shares and closes the connection to the reader - a serial
// port, a USB device or a TCP/IP socket, through the maker's port libraries, which it finds
// at run time - reads and sets the parameters of that connection, and identifies the
// connected reader by reading all its reader-information pages.
//
// The reader object inside the reader protocol library is made by the constructor (or, when
// that fails, by the first connect) and lives until the destructor; a connection attaches its
// port to it ("PortHnd"). A port that another reader object of the process already holds is
// shared, and a disconnect then only detaches it. The owner disconnects before destroying the
// object: the destructor does not close an open port.
//
// Results: 0 on success, a positive status a reader or a library answered, or a negative
// error; every operation records its outcome (QSDM_VRXReader::GetLastErrorCode,
// GetLastStatusByte) unless it says otherwise.
//
// Answers that the reader sends on its own - those of an inventory running as a background
// task of the reader protocol library and the notifications 0x22, 0x74, 0x6E and 0x77 - come
// in through the On... operations, which store them like the matching command and then tell
// the owner through the callback of the task record. The program itself starts no such task.
//
// Thread-safety: none; one thread at a time (the UI thread or the update worker) uses it. The
// library calls its task's callback on a thread of its own, under the reader's command lock:
// an owner that runs a task and forwards to the On... operations uses the object on no other
// thread while the task runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reader/qsdm_vrx_reader.h"

// The kind of connection; a port handle tells its own kind by its bits.
enum PortType : int {
    kPortSerial = 0,
    kPortUsb = 1,
    kPortTcp = 2,
    kPortInterface = 4,  // the external port interface of the reader protocol library
    kPortNone = 255,
};

// Who is told, and how, when an asynchronous answer or a notification has been stored. Make
// it with one of the three makers, which keep the kind and the callback's form together.
class AsyncTaskRecord {
public:
    // Kind 1: (user argument, status, control byte).
    using StatusCallback = void (*)(void* user, int status, int controlByte);
    // Kind 2, notifications only: also the sender's dotted address and port.
    using SenderCallback = void (*)(void* user, int status, int controlByte,
                                    const char* senderAddress, int senderPort);
    // Kind 101: (status, control byte).
    using PlainCallback = void (*)(int status, int controlByte);

    static constexpr int kStatusKind = 1;
    static constexpr int kSenderKind = 2;
    static constexpr int kPlainKind = 101;

    AsyncTaskRecord() = default;
    static AsyncTaskRecord WithStatus(StatusCallback callback, void* user);
    static AsyncTaskRecord WithSender(SenderCallback callback, void* user);
    static AsyncTaskRecord Plain(PlainCallback callback);

    int callbackKind() const { return callbackKind_; }
    void* userArgument() const { return userArgument_; }
    // Calls the callback of kind 1 or 101; the second form also that of kind 2. Nothing
    // without a callback or for another kind.
    void Call(int status, int controlByte) const;
    void Call(int status, int controlByte, const char* senderAddress, int senderPort) const;

private:
    using AnyCallback = void (*)();

    int callbackKind_ = 0;
    void* userArgument_ = nullptr;
    AnyCallback callback_ = nullptr;  // of the form that the kind names
};

class QSDM_VRXReaderModule : public QSDM_VRXReader {
public:
    // `files` also makes the reader profile file that the module keeps for its whole life.
    explicit QSDM_VRXReaderModule(const ReaderFileKinds& files = {});
    ~QSDM_VRXReaderModule() override;

    // The reader profile file module, for SerializeProfileModule; null when the module was
    // made without a profile file maker.
    ReaderFileModule* GetProfileFile() { return profileFile_.get(); }

    // Opens serial port `portNumber` (1 to 256), or takes it when the serial library already
    // holds it open, attaches it and sets 38400 baud, frame "8E1" and a time-out of 3000 ms.
    // -137 already connected, -106 port number out of range, -121 serial library missing, or
    // the error of a library. A port opened here is closed again when it cannot be attached.
    int ConnectSerial(int portNumber);
    // Opens the USB device `deviceId`, or the first one found for 0, or takes it when the USB
    // library already holds it open. -137, -121, -120 no device found for 0, or the error of
    // a library.
    int ConnectUsb(std::uint32_t deviceId);
    // Connects to `host`:`port` (1 to 65535). -121 null host or TCP/IP library missing, -137,
    // -106, -157 when the TCP/IP library already has a connection to that place (it is never
    // shared), or the error of a library.
    int ConnectTcp(const char* host, int port);
    // Closes the connection, or only detaches it while another reader object of the process
    // uses the same port. 0, a positive value that the TCP/IP library answered to closing,
    // -138 not connected, or the error of closing (the port is detached all the same). When
    // the USB library cannot take note of the closed device, its error, still connected.
    int Disconnect();
    // A port type is set, or the library's reader object holds a USB, TCP/IP or port
    // interface handle.
    bool IsConnected();
    PortType GetPortType() const { return portType_; }

    // Attaches `portHandle` to the library's reader object and takes the port type from it
    // (0 or less: none).
    int SetPortHandle(int portHandle) override;

    // A parameter of the connection from its port library: "PortNr", "Timeout" (serial),
    // "Device-ID", "Timeout" (USB; "ExclusiveAccess" is library-wide), "HostAdr", "PortNr",
    // "Timeout" (TCP/IP). The library's result, -138 not connected, -121 a port library
    // missing, -118 (text) or -135 (number) on a port type without parameters.
    int GetPortParameter(const char* key, std::string& value);
    int GetPortParameter(const char* key, int* value);
    // Sets a parameter of the connection; serial "SetRTS" and "SetDTR" ("ON", "OFF") drive
    // the lines. "ExclusiveAccess" goes to the USB library also without a connection;
    // "PortPrefix" is accepted and ignored. The library's result, or -138, -121, -118.
    int SetPortParameter(const char* key, const char* value);
    int SetPortParameter(const char* key, int value);

    // Identifies the connected reader: reads all its reader-information pages (all at once,
    // else page by page as its type offers them, with 0x65 standing in for page 0x00 when the
    // reader refuses that page; a library error there ends the read), sets
    // its reader type and leaves the frame support that the type wants (`frameSupport` to
    // start with: 1 standard, 2 advanced). The record, or null: the error, or the status 0x19
    // when the reader wants a login, stays recorded; -120 when the reader identified itself
    // neither by page 0x00 nor by its software version.
    const ReaderInfo* ReadCompleteReaderInfo(int frameSupport);

    // ---- Asynchronous answers and notifications ----
    // Each does nothing for another reader handle; otherwise it records `status`, stores the
    // data as the matching command would and, unless a store failed, calls the task record's
    // callback. `secondArgument` of an inventory answer is 2 for the first answer of a round
    // (the ISO table is emptied first) and 1 for a continuation. The notifications first keep
    // their sender (callback kinds 2 and 101): an address that is not four numbers 0 to 255
    // separated by dots is not stored. Results: 0, or the error of a store.
    virtual int OnAsyncInventoryResponse(int readerHandle, int secondArgument, int status,
                                         const std::uint8_t* data, int length);
    virtual int OnNotification0x22(int readerHandle, int secondArgument, int status,
                                   const std::uint8_t* data, int length, const char* senderAddress,
                                   int senderPort);
    virtual int OnNotification0x6E(int readerHandle, int secondArgument, int status,
                                   const std::uint8_t* data, int length, const char* senderAddress,
                                   int senderPort);
    virtual int OnNotification0x74(int readerHandle, int secondArgument, int status,
                                   const std::uint8_t* data, int length, const char* senderAddress,
                                   int senderPort);
    virtual int OnNotification0x77(int readerHandle, int secondArgument, int status,
                                   const std::uint8_t* data, int length, const char* senderAddress,
                                   int senderPort);

    const AsyncTaskRecord& GetAsyncTask() const { return asyncTask_; }
    void SetAsyncTask(const AsyncTaskRecord& task) { asyncTask_ = task; }

private:
    // Makes the library's reader object when there is none yet (`usbDevice` for a USB
    // device, else 0). 0 or the library's error.
    int EnsureLibraryReader(int usbDevice);
    // Attaches an open port to the library's reader object, made first if need be, and takes
    // its port type. When that fails, `closeOpened` (null for a shared port, which is not this
    // connect's to close) gives the port back. 0 or the error; records nothing.
    int AttachPort(int portHandle, int usbDevice, int (*closeOpened)(int));
    // Closes the port with `close`, detaches it and records how closing went: the error, or
    // success with a positive answer of the library handed on.
    int CloseAndDetach(int (*close)(int), int portHandle);
    // The reader object of the protocol library, other than this one's, that holds
    // `portHandle`; 0 for none.
    int OtherReaderOnPort(int portHandle) const;
    // Detaches the port: no port type, "PortHnd" 0.
    void Detach();
    // The parameter `key` of the connection from its port library; `unservedPortError` on a
    // port type without parameters. Records nothing.
    int ReadPortParameter(const char* key, std::string* value, int unservedPortError);
    // Sets `key` through the port library of the connection. The text form also drives the
    // serial lines ("SetRTS", "SetDTR") and serves the external port interface. Records
    // nothing.
    int WritePortParameter(const char* key, const char* value, bool textForm);

    // Steps of the complete read; each answers 0, or the error or status that ends it.
    int FinishAllPagesRead();
    int ReadPageByPage();
    // Page 0x00, else (when the reader answered it with a status that carries no page) the
    // software version: sets the reader type.
    int IdentifyPageByPage();
    // 0x66 for the page set in the protocol data, without touching the record.
    int RunSinglePageCommand();
    // Configuration block 0x43, which carries the frequency of some reader types.
    int ReadFrequencyBlock();

    // Keeps the sender of a notification for the callback kinds that want it.
    void StoreSender(const char* senderAddress, int senderPort);
    // False for another reader's handle; else records the status and keeps the sender.
    bool AcceptNotification(int readerHandle, int status, const char* senderAddress,
                            int senderPort);
    // Tells the owner that `controlByte`'s data are stored.
    void CallBack(int status, int controlByte, const char* senderAddress, int senderPort) const;

    std::unique_ptr<ReaderFileModule> profileFile_;
    PortType portType_ = kPortNone;
    AsyncTaskRecord asyncTask_;
};
