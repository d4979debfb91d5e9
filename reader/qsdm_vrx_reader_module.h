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
// Thread-safety: none; one thread at a time (the UI thread or the update worker) uses it.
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
    // else page by page as its type offers them, with 0x65 standing in for page 0x00), sets
    // its reader type and leaves the frame support that the type wants (`frameSupport` to
    // start with: 1 standard, 2 advanced). The record, or null: the error, or the status 0x19
    // when the reader wants a login, stays recorded; -120 when the reader identified itself
    // neither by page 0x00 nor by its software version.
    const ReaderInfo* ReadCompleteReaderInfo(int frameSupport);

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
    // Page 0x00, else the software version: sets the reader type.
    int IdentifyPageByPage();
    // 0x66 for the page set in the protocol data, without touching the record.
    int RunSinglePageCommand();
    // Configuration block 0x43, which carries the frequency of some reader types.
    int ReadFrequencyBlock();

    std::unique_ptr<ReaderFileModule> profileFile_;
    PortType portType_ = kPortNone;
};
