// QSDM_FwUpdModule: the firmware update engine. One object per process, created by the
// application around its one reader object. It holds the parsed firmware update file
// (through QSDM_FwUpdBase, whose last error is the engine's last error), its own copy of the
// connection settings, the state of the current run, the hand-over of reports to its caller
// and the paths of the update log and the two library logs. The wizard reads and writes some
// of the public fields directly.
//
// The engine works on the application's reader object (QSDM_VRXReaderModule), which it does
// not own, and calls the maker's libraries directly. It is entered through StartUpdate: the
// wizard mode runs the wizard, which starts update runs on the engine's worker; the direct and
// callback modes run one update of a given file (RunUpdate): reader identification,
// compatibility check (CheckFirmwareFile) and the update sequence (ProcessUpdates), which runs
// a flash procedure per controller part.
//
// Thread-safety: the user-interface thread and one update worker share the object without a
// lock, taking turns through the report hand-over. The user interface only raises
// cancelRequested and reads running while a worker runs; settings, firmwarePath and the
// reader information are written only while no worker runs. Destroying the engine stops and
// waits for a worker that still runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fwupdate/connection_settings.h"
#include "fwupdate/fwupd_constants.h"
#include "fwupdate/fwupd_user_interface.h"
#include "fwupdate/procedures/flash_procedure.h"
#include "fwupdate/update_log_file.h"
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

    // What the wizard mode runs: the wizard over the engine and the reader object, with the
    // Repeat option and the folder of the settings file; returns once the wizard has closed.
    using WizardRunner = int (*)(QSDM_FwUpdModule& engine, QSDM_VRXReaderModule* reader,
                                 bool repeatOption, const std::string& workingDirectory);

    // `reader` is the application's reader object; every operation but StartUpdate expects it.
    explicit QSDM_FwUpdModule(QSDM_VRXReaderModule* reader);
    // Stops a worker that still runs (cancelRequested) and waits for its end.
    virtual ~QSDM_FwUpdModule();
    QSDM_FwUpdModule(const QSDM_FwUpdModule&) = delete;
    QSDM_FwUpdModule& operator=(const QSDM_FwUpdModule&) = delete;

    // --- Start modes and the update run --------------------------------------------------------

    // The wizard that the wizard mode runs; the application registers it before StartUpdate.
    // Process-wide; set it before any engine starts.
    static void SetWizardRunner(WizardRunner runner);

    // Enters the engine in the mode that the low byte of `flags` names (FWUPD_MODE_...), with
    // the options above it (FWUPD_FLAG_...). Wizard mode: runs the wizard and returns 0 when it
    // has closed. Direct and callback modes: one update of `firmwarePath` (RunUpdate), with
    // `updateLogName` as the update log's name and `logDirectory` as the folder of the logs
    // when given; the callback mode reports to `callback` with `userArgument`. -121 without
    // reader object or with a null path or callback, -107 for an empty path or one longer
    // than 255 characters, -118 for mode 4, -106 for any other mode, -151 while the worker of
    // an earlier start still runs, else the run's result. The result is also the engine's last
    // error, except -121 and -151, and except a run that goes on on the worker, which leaves
    // its own when it ends.
    int StartUpdate(void* userArgument, const char* firmwarePath, const char* updateLogName,
                    const char* logDirectory, int flags, FwUpdProgressCallback callback);
    // One update run of the direct and callback modes: identifies the reader, opens and checks
    // the file and runs the update sequence, here or on the worker (FWUPD_FLAG_OWN_THREAD).
    // 0, or the failure of the step that ended the run (also left in runFailed).
    int RunUpdate(const std::string& path);
    // Starts a run of the update sequence on a new worker held in workerThread, with the run
    // flags cleared and running set before the thread starts. 0, or -405 when no thread can
    // be started or a worker still runs.
    int StartUpdateWorker();
    // The worker's body (started by StartUpdateWorker): the update sequence, the end of the
    // run reported to the caller, the logs of a direct or callback run; returns 0.
    static int UpdateThreadProc(QSDM_FwUpdModule* engine);

    // --- The update sequence ---------------------------------------------------------------------

    // Flashes the parsed file into the connected reader part by part (UpdateSequencer): 0,
    // 0x17 when the reader demands a firmware activation (also a complete run), or the
    // failure, which is also the engine's last error.
    int ProcessUpdates();
    // Whether the parsed file fits the connected reader (CompatibilityCheck): 0, or the code of
    // the first rule that fails, whose text is reported, kept in lastErrorText and, within a
    // run, logged.
    int CheckFirmwareFile();
    // The same for a file parsed into another holder (the folder scan's own).
    int CheckFirmwareFile(QSDM_FwUpdBase& file);
    // Whether the access-controller version of `part` may follow the reader's (page 0x01)
    // across version 3.0.0; false when either version is not known.
    static bool IsVersionChangeAllowed(const FwUpdControllerPart& part, const ReaderInfo& info);
    // Whether the start gave the wizard its Repeat option (FWUPD_FLAG_REPEAT_OPTION).
    bool RepeatOptionGiven() const { return repeatOptionGiven_; }

    // --- Settings ------------------------------------------------------------------------------

    void GetSettings(ConnectionSettings& out) const { out = settings; }
    void SetSettings(const ConnectionSettings& in) { settings = in; }

    // --- Reports (in callback mode to the callback, in wizard mode to the Update page) ---------

    // A text line (or none) and/or a progress event of `kind` (FWUPD_REPORT_...). The text is
    // copied before its line feed is added; the caller's text stays as it is.
    void ReportProgress(const char* text, bool addNewline, int kind);
    // Keeps `text` as lastErrorText and, in callback mode, passes it on with `code`.
    void ReportError(const char* text, int code);
    // The end of a run: a failure's text is the last line of the update log and, in the
    // wizard, of the Update page's log view (in callback mode it goes to the callback); then
    // the update log ends (EndUpdateLog) and the wizard's Update page is told. After a
    // cancellation only the log ends.
    void ReportFinished(int result);
    // The text of a result code: "OK", a reader status (1 to 255) with the status's text, the
    // firmware update service's texts (-449 to -400) or the reader object's. 0, or -116 for a
    // code without a text.
    int GetErrorText(std::string& text, int code);

    // Reports `text` as a line (FWUPD_REPORT_PROGRESS) and appends it with CR LF to the update
    // log.
    void ReportAndLogLine(const char* text);

    // What the user sees in this start mode: the wizard frame while it runs, else the
    // headless interface.
    FwUpdUserInterface& UserInterface();

    // Waits `milliseconds` of program time, looking at cancelRequested meanwhile. False when
    // the wait ended because the run was cancelled.
    bool PauseUnlessCancelled(std::uint32_t milliseconds) const;

    // --- Logs ------------------------------------------------------------------------------------

    // Builds the run suffix and, unless noUpdateLog, creates the update log with its header;
    // the log takes the run's lines from here until EndUpdateLog. The suffix is one that no
    // log of an earlier run has taken. A run that failed before its reader was identified
    // (`readerIdentified` false) names the reader "unknown" and has no reader information. 0,
    // or -129 when the file cannot be created.
    int PrepareUpdateLog(bool readerIdentified = true);
    // Appends `text` (and CR LF) to the update log; nothing after a cancellation, after the
    // end of the run (EndUpdateLog), without an update log, or for a null text.
    void AppendUpdateLog(const char* text, bool addCrLf);
    // The run has ended and its update log has its last line: the file is closed, so that it
    // may be kept, renamed or deleted, and nothing more is written to it until the next run's
    // PrepareUpdateLog. A compatibility check between runs so leaves the kept log alone.
    void EndUpdateLog();
    // A run that goes on in the update log of the run before it (a Repeat of the wizard)
    // takes that log up again; false when there is none.
    bool ContinueUpdateLog();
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
    // Each writes the RF-controller part into the connected reader as a FlashProcedure does
    // (fwupdate/procedures/flash_procedure.h); a file with a second RF-controller part, or a
    // banked one, is refused.

    static void UpdateRfc_DKW63(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_DKW71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_DW07(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                               std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_KE61(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                               std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_DoorWise(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                   std::span<const std::uint8_t> image, const FlashFlags& flags);

    // --- Flash procedures: RF controller through the loader's restart, the bootloader wait,
    // firmware banks, and the SVE.JOTA module banks --------------------------------------------

    static void UpdateRfc_KDR14(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_KDR13(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_KDR16(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_DoorWiseHighEnd(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                          std::span<const std::uint8_t> image,
                                          const FlashFlags& flags);
    static void UpdateRfc_YOC(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                              std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                 std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_GH420(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    // One bank per call: the part of the engine's current bank when the part is banked.
    static void UpdateRfcBanks_GH412(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                     std::span<const std::uint8_t> image, const FlashFlags& flags);
    // The part of controller type currentJotaType.
    static void UpdateSveJotaBank(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                  std::span<const std::uint8_t> image, const FlashFlags& flags);

    // --- Flash procedures: the reader's bootloader, its keyboard controller, and the
    // controllers on its bus ----------------------------------------------------------------

    static void UpdateBl_KDR18(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                               std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateBl_KDR16(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                               std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateBl_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateBl_DKW71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                               std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateBl_GH412(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                               std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateKeyboard_KDR18(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                     std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateHbn_GH420(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateHbn_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                 std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateLedController_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                           std::span<const std::uint8_t> image,
                                           const FlashFlags& flags);
    static void UpdateHwnController_YOCU45(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                           std::span<const std::uint8_t> image,
                                           const FlashFlags& flags);

    // --- Flash procedures: access controller, FPGA, and the combined RF-controller/FPGA image

    static void UpdateAcc(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                          std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateAcc_GH425A(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                 std::span<const std::uint8_t> image, const FlashFlags& flags);
    // Partition by partition; with several parts the one of the engine's current bank.
    static void UpdateAccPartitions_GH425A(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                           std::span<const std::uint8_t> image,
                                           const FlashFlags& flags);
    static void UpdateFpga_GH420(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                 std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateFpga_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                  std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfcFpga_GH425A(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                     std::span<const std::uint8_t> image, const FlashFlags& flags);
    // --- Flash procedure: RF controller through the reader's bootloader terminal ------------

    // Writes the RF-controller part as a FlashProcedure does, through the character terminal
    // of the reader's bootloader on a serial or USB port (XMODEM-CRC packages); a TCP/IP port
    // is refused before the bootloader starts.
    static void UpdateRfcViaBootloaderTerminal(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                               std::span<const std::uint8_t> image,
                                               const FlashFlags& flags);
    // Sends package currentPackage of `image` and evaluates the answer: 0 acknowledged, -1
    // give up (no restart wanted), -2 the user wants a restart after a communication error or
    // an unexpected answer (also after too many NAKs), -3 a restart after the reader
    // cancelled, -4 the user cancelled the update.
    int BootloaderTerminalSendPackage(std::span<const std::uint8_t> image);
    // One raw exchange with the terminal: sends `count` bytes and receives the answer into
    // `answer` (256 bytes of room); on a serial port with a time-out of `timeoutMs` for this
    // exchange. The number of bytes received or a negative error; nothing is sent on a port
    // other than serial or USB. Waits 20 ms afterwards.
    int BootloaderTerminalTransceive(const std::uint8_t* data, int count, std::uint8_t* answer,
                                     int timeoutMs);
    // --- Flash procedures: handheld readers, with prompts for the user at the device --------

    static void UpdateRfc_TBJ71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateRfc_TBJ63(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateBl_TBJ71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                               std::span<const std::uint8_t> image, const FlashFlags& flags);
    static void UpdateWlanModule_TBJ71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags);

    // --- State ---------------------------------------------------------------------------------

    QSDM_VRXReaderModule* readerObject;  // not owned
    // The wizard frame while the wizard mode runs; owned.
    std::unique_ptr<FwUpdUserInterface> mainDialog;
    ConnectionSettings settings;
    // The connected reader's information pages as last read; the page-0x00 read flag tells
    // whether it holds a reader's data.
    ReaderInfo readerInfo{};
    // Set when an update run starts (StartUpdateWorker): a run changes the reader's firmware
    // and restarts it, but reads no complete reader information once the reader is back (the
    // flash procedures read at most a configuration block or a single page), so this copy and
    // the reader object's record describe the reader as it was before. Whoever reads the
    // reader information anew clears it. The update worker never touches it.
    bool readerInfoOutdated = false;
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
    // The flash procedure of each ID; the built-in ones unless a test puts others in.
    FlashProcedureTable flashProcedures = BuiltInFlashProcedures();

private:
    // The direct and callback modes: one run of `firmwarePath`; 0 or the run's failure.
    int StartSingleRun(int mode, int flags, const char* firmwarePath,
                       FwUpdProgressCallback callback, void* userArgument);
    // The wizard mode: runs the registered wizard; 0, or -118 when none is registered.
    int RunWizard(int flags, void* userArgument, const std::string& workingDirectory);
    // The end of a run as its caller learns it: the callback's FWUPD_CB_DONE or
    // FWUPD_CB_FAILED. Returns whether the run failed, which it also leaves in runFailed.
    bool ReportRunEnd(int result);
    // Reports the text of `code` as an error with that code, and logs it when `log`.
    void ReportCodeText(int code, bool log);
    // After a run of the callback mode: the library logs deleted after success, kept under
    // the run's names after a failure or with FWUPD_FLAG_KEEP_LOGS.
    void FinaliseLibraryLogs();
    // After a run without error of the direct and callback modes: the update log deleted
    // unless the settings keep it.
    void DeleteUpdateLogUnlessKept();
    // The end of a run on the worker that a direct or callback start left running.
    void FinishDetachedRun();
    // Whether the worker still runs.
    bool WorkerRuns() const;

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
    // Whether a log of an earlier run already has a name with `suffix` (the update log of
    // `givenName` as UpdateLogName takes it, or a kept library log).
    bool RunSuffixTaken(const std::string& suffix, const std::string& givenName);

    HeadlessUserInterface headlessInterface_;
    // The update log, open from its header to the end of the run.
    UpdateLogWriter updateLog_;
    // The last run has ended: its update log takes no more lines (EndUpdateLog).
    std::atomic<bool> updateLogEnded_{false};
    // The start gave the wizard its Repeat option.
    bool repeatOptionGiven_ = false;
    // The mode of a direct or callback start whose run goes on on the worker (0: none); the
    // worker finishes that run's logs.
    std::atomic<int> detachedRunMode_{0};
};
