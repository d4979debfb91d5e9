// QSDM_FwUpdModule: the firmware update engine. One object per process, created by the
// application around its one reader object. It holds the parsed firmware update file
// (through QSDM_FwUpdBase, whose last error is the engine's last error), its own copy of the
// connection settings, the state of the current run, the hand-over of reports to its caller
// and the paths of the update log and the two library logs. The wizard reads and writes some
// of the public fields directly.
//
// The engine reaches the reader object only through the small set of "reader object" calls
// below; the class that binds them to QSDM_VRXReaderModule (or a test's fake reader) derives
// from this one. The maker's libraries are called directly.
//
// Thread-safety: the user-interface thread and one update worker share the object without a
// lock, taking turns through the report hand-over. The user interface only raises
// cancelRequested and reads running while a worker runs; settings, firmwarePath and the
// reader information are written only while no worker runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fwupdate/connection_settings.h"
#include "fwupdate/fwupd_constants.h"
#include "fwupdate/fwupd_user_interface.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "reader/reader_info.h"
#include "xml/fw_update_base.h"

class QSDM_VRXReaderModule;
struct FirmwareImage;

class QSDM_FwUpdModule : public QSDM_FwUpdBase {
public:
    // A log directory counts only when it is shorter than this.
    static constexpr std::size_t kLogDirectoryLimit = 256;

    explicit QSDM_FwUpdModule(QSDM_VRXReaderModule* reader);
    virtual ~QSDM_FwUpdModule();
    QSDM_FwUpdModule(const QSDM_FwUpdModule&) = delete;
    QSDM_FwUpdModule& operator=(const QSDM_FwUpdModule&) = delete;

    // --- Settings ------------------------------------------------------------------------------

    void GetSettings(ConnectionSettings& out) const { out = settings; }
    void SetSettings(const ConnectionSettings& in) { settings = in; }

    // --- Reports (in callback mode to the callback, in wizard mode to the Update page) ---------

    // A text line (or none) and/or a progress event of `kind` (FWUPD_REPORT_...). The text is
    // copied before its line feed is added; the caller's text stays as it is.
    void ReportProgress(const char* text, bool addNewline, int kind);
    // Keeps `text` as lastErrorText and, in callback mode, passes it on with `code`.
    void ReportError(const char* text, int code);
    // The end of a run: a negative result's text goes to the update log (and to the callback),
    // then the wizard's Update page is told. Nothing after a cancellation.
    void ReportFinished(int result);
    // The text of a result code: "OK", the firmware update service's texts (-449 to -400) or
    // the reader object's. 0, or -116 for a code without a text.
    int GetErrorText(std::string& text, int code);

    // What the user sees in this start mode: the wizard frame while it runs, else the
    // headless interface.
    FwUpdUserInterface& UserInterface();

    // --- Logs ------------------------------------------------------------------------------------

    // Builds the run suffix and, unless noUpdateLog, creates the update log with its header.
    // 0, or -129 when the file cannot be created.
    int PrepareUpdateLog();
    // Appends `text` (and CR LF) to the update log; nothing after a cancellation, without an
    // update log, or for a null text.
    void AppendUpdateLog(const char* text, bool addCrLf);
    void EnableProtocolLog();
    void EnablePortLog();
    void DeletePortLog();
    void KeepPortLog();
    void KeepProtocolLog();

    // --- The firmware file
    // -------------------------------------------------------------------------

    // Reads the whole file with its images and verifies the CRC of every part or partition.
    // 0, -427 neither format, -400 a damaged image, or the reader's error; also left as the
    // engine's last error.
    int OpenFirmwareFile(const std::string& path);

    // Replace the record text of the chosen part by its decoded image: 0, or -403 for a
    // missing part or any fault in the text (the part is then unchanged).
    virtual int DecodeSRecordS2(unsigned controllerType, bool useBank, int bankNumber);
    virtual int DecodeSRecordS3(unsigned controllerType, bool useBank, int bankNumber);
    virtual int DecodeIntelHex(unsigned controllerType);

    // --- The reader protocol library (on the reader object's library handle) ----------------

    // Sends a flash-loader frame built up to its data and copies the answer frame into
    // `reply`; the number of answer bytes or a negative library error.
    int SendTransparent(const std::uint8_t* request, int requestLength, std::uint8_t* reply,
                        int replyCapacity);
    int GetReaderParameter(const char* key, std::string& value);
    int SetReaderParameter(const char* key, const char* value);
    // A request frame for `busAddress` in the format that "FrameSupport" selects; its length, or
    // 0 or a negative error.
    int BuildSendProtocol(std::uint8_t busAddress, std::uint8_t controlByte,
                          const std::uint8_t* data, int dataLength,
                          std::vector<std::uint8_t>& frame);
    // Reader command 0x9F: `frame` to the device of class `destination` on the reader's bus;
    // its answer frame in `answer`. 0, a reader status or a negative error.
    int PiggybackCommand(std::uint8_t destination, std::uint8_t busKind, const std::uint8_t* frame,
                         int frameLength, std::vector<std::uint8_t>& answer);

    // --- The USB library ---------------------------------------------------------------------

    int UsbGetDeviceParameter(int deviceHandle, const char* key, std::string& value);
    int UsbSetDeviceParameter(int deviceHandle, const char* key, const char* value);
    void UsbCloseDevice(int deviceHandle);
    int UsbOpenDevice(std::uint32_t deviceId);
    // Raw transfers on the reader's terminal interface: the number of bytes received (for
    // UsbTransmit: sent) or a negative error. An answer longer than the room is refused.
    int UsbTransceive(int deviceHandle, const std::uint8_t* data, int count, std::uint8_t* answer,
                      int answerRoom);
    int UsbTransmit(int deviceHandle, const std::uint8_t* data, int count);
    int UsbReceive(int deviceHandle, std::uint8_t* buffer, int room);

    // --- Flash procedures: RF controller of the desktop readers and reader modules ----------
    //
    // Each writes the file's RF-controller part into the connected reader and leaves its
    // outcome in the engine's last error and runFailed (fwupdate/procedures/).

    static void UpdateRfc_DKW63(QSDM_FwUpdModule& engine);
    static void UpdateRfc_DKW71(QSDM_FwUpdModule& engine);
    static void UpdateRfc_DW07(QSDM_FwUpdModule& engine);
    static void UpdateRfc_KE61(QSDM_FwUpdModule& engine);
    static void UpdateRfc_DoorWise(QSDM_FwUpdModule& engine);

    // --- State ---------------------------------------------------------------------------------

    QSDM_VRXReaderModule* readerObject;  // not owned
    // The wizard frame while the wizard mode runs; owned.
    std::unique_ptr<FwUpdUserInterface> mainDialog;
    ConnectionSettings settings;
    // The connected reader's information pages as last read; the page-0x00 read flag tells
    // whether it holds a reader's data.
    ReaderInfo readerInfo{};
    int startMode = 0;   // FWUPD_MODE_..., 0 when no start operation runs
    int startFlags = 0;  // flags & 0xFF00
    FwUpdProgressCallback progressCallback = nullptr;
    void* callbackArgument = nullptr;
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> runFailed{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> running{false};
    bool noResetInBetween = false;
    bool severalUpdates = false;
    bool reuseDecodedImage = false;
    bool repeatRequested = false;
    bool noUpdateLog = false;
    bool readerRestartPending = false;
    bool currentPartHasBank = false;
    std::string firmwarePath;
    int readerTimeoutMs = 3000;
    int currentBank = 0;
    int currentJotaType = 0;
    int packetLength = 0;
    int currentPackage = 0;
    int totalPackages = 0;
    int controllerIndex = 0;
    int plannedUpdateCount = 0;
    std::unique_ptr<platform::Thread> workerThread;
    // Set by the Update page once it has taken a report; waited for and reset by the worker.
    platform::Event reportEvent{platform::Event::ResetMode::kManual};
    std::string lastErrorText;
    std::string updateLogPath;
    std::string protocolLogPath;
    std::string portLogPath;  // the serial library's log as kept after a run
    std::string runSuffix;
    std::string logDirectory;  // empty (or too long): the working directory

protected:
    // --- Reader object calls ---------------------------------------------------------------------

    // The handle of the reader object inside the reader protocol library (0: none).
    virtual int ReaderHandle() = 0;
    // The port handle attached to the reader object; 0 none, negative without reader handle.
    virtual int ReaderPortHandle() = 0;
    virtual std::uint8_t ReaderBusAddress() = 0;
    virtual unsigned ReaderType() = 0;
    // The model name of the reader type; empty for an unknown type.
    virtual std::string ReaderTypeName() = 0;
    // A parameter of the open port as text ("PortNr", "Device-ID", "HostAdr", ...): 0, or a
    // negative error with `value` unchanged.
    virtual int ReadPortParameter(const char* key, std::string& value) = 0;
    // The reader object's text of a class-library or library error code: 0, or -116 for a
    // code outside every known range.
    virtual int ReaderErrorText(std::string& text, int code) = 0;
    // The text report of every reader-information page.
    virtual std::string ReaderInfoReport() = 0;

private:
    // The folder of the logs: logDirectory when it counts, else empty (the working directory).
    std::string LogDirectory() const;
    // The port parameter `key` as text; empty when it cannot be read.
    std::string PortParameterText(const char* key);
    // Calls the callback in callback mode.
    void CallBack(int errorCode, int kind, int current, int total, const char* text);
    FwUpdControllerPart* FindPart(unsigned controllerType, bool useBank, int bankNumber);
    int DecodeIntoPart(FwUpdControllerPart* part,
                       int (*decode)(std::string_view text, std::size_t capacity,
                                     FirmwareImage& image));
    bool OnSerialPort();
    std::string SerialLibraryVersion();

    HeadlessUserInterface headlessInterface_;
};
