// FlashSession: one run of a flash procedure - its working data (the part and its image, the
// port time-out saved at the start, the USB device ID, the restart counter) and the steps
// that the procedures share: part lookup, announcement, flash-loader start, re-connection,
// activation, delete, package upload with restarts, loader reset, the wait for the reader's
// return, the login and the closing configuration read. A procedure strings the steps
// together in its own order and with its own plans; the plans carry what differs between
// procedures (headers, limits, pauses, time limits, the ports each step looks after).
//
// Outcome: a step that fails reports and logs its text, leaves its code as the engine's last
// error, sets runFailed (except for a cancellation, which leaves -417 and no runFailed) and
// returns false; the procedure then ends, unless the step says otherwise. Every wait and
// pause looks at the engine's cancelRequested; a cancelled wait ends the run with -417 and
// the port time-out restored.
//
// Thread-safety: none; a session lives on the update worker for one procedure call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fwupdate/procedures/flash_loader_frame.h"

class FlashSession;
class QSDM_FwUpdModule;
class QSDM_VRXReaderModule;
struct FwUpdControllerPart;

// How a procedure re-establishes the connection after the flash loader has started.
struct ReenumerationPlan {
    // Counted form (USB only): the device is closed and then `limitSeconds` rounds of a one
    // second pause and one open attempt follow; the port time-out is left alone.
    // Timed form: a USB device is closed (and a TCP/IP connection dropped when `tcp`), then
    // on every port `pauseMs` and a port time-out of 1000 ms, then a once-a-second attempt
    // to reopen or reconnect until `limitSeconds` have passed; the saved time-out is
    // restored afterwards.
    bool counted = false;
    bool tcp = false;
    std::uint32_t pauseMs = 1000;
    int limitSeconds = 30;
};

// The activation request and how its answer is judged.
struct ActivationRules {
    // Replaces the bytes after the function byte (the standard form, flags and package
    // number 0) before every pass. Returning false ends the procedure; the builder has set
    // the outcome.
    std::function<bool(FlashSession& session, std::vector<std::uint8_t>& fields)> fields;
    int maxPacketLength = 4000;
    int serialCap = 0;  // 0: no cap on a serial port
    // A refusal names the reader's status text: "failed (status byte = 0x%02X - %s)".
    bool statusWithText = false;
    // The port time-out while the answer is awaited (0: the port's); the saved one is back
    // once the answer is in.
    int replyTimeoutMs = 0;
    // The loader's time-out is used as this share of what it answers, the fraction dropped.
    int timeoutPercent = 100;
    // The port time-out for the frames after the activation instead of the loader's answer
    // (0: the answer); readerTimeoutMs keeps the answer.
    int portTimeoutOverrideMs = 0;
};

// The short activation request: the function byte and one zero byte (no package number).
bool ShortActivationFields(FlashSession& session, std::vector<std::uint8_t>& fields);

// How a failed package is written to the update log besides its failure line.
enum class TryLog {
    kNone,             // the failure line only
    kEachTry,          // "failed %d. time (error code = %d - %s)" per try, and no failure line
    kEachTryAndLine,   // "failed %d. time (error code = %d - %s)" per try, then the failure line
    kFirstTryAndLine,  // "failed %d. time (error code = %d)", then the failure line
};

// Activation, delete and upload of the image with the procedure's restart rule.
struct WritePlan {
    ActivationRules activation;
    const char* activationHeader = "2. Step: Activate File Upload...";
    // Null: the procedure has no delete step.
    const char* deleteHeader = "3. Step: Delete Flash...";
    // The RF controller's delete step (its upload, where it has none) clears
    // readerRestartPending: a configuration reset found before belongs to the firmware that is
    // being replaced. The loaders of the other controllers leave it to the part that found it.
    bool clearsRestartFlag = true;
    const char* uploadHeader = "4. Step: Upload and flash Data...";
    // Bytes 8-9 of an upload frame carry the package number (from 1) instead of 00 00.
    bool numberedPackages = false;
    // A package is sent again while the library answers with an error, this often in all;
    // with more than one try each error is logged with its try number.
    int triesPerPackage = 1;
    TryLog tryLog = TryLog::kNone;
    // A refusal with status 0x18 names the loader's own error code.
    bool loaderCodes = true;
    // A failed package repeats the pass from the activation, at most four passes in all;
    // without, the first failed package ends the run.
    bool restartUpload = true;
    // Where the upload is not repeated: a failed package ends the run with the cancellation
    // text and its message box (else with -411 alone).
    bool abandonWithMessage = true;
    // The upload also stops at once when the user cancels while a package is on its way.
    bool cancelAfterSend = false;
    // The step's closing "OK" also goes to the log.
    bool logUploadOk = true;
    std::uint32_t pauseBeforeRepeatMs = 0;
    // Who "may not work after power-up" in the cancellation text.
    const char* deviceWord = "Reader";
    // Whose error code a 0x18 refusal of a package names.
    const char* loaderCodeName = "bootloader";
    // The number the first try of a package has in the try log.
    int firstTryNumber = 1;
    // Runs once a pass's activation has been accepted, before its delete.
    std::function<void()> afterActivation;
    // After a good delete the port time-out is half the one the loader announced.
    bool halfTimeoutAfterDelete = false;
    // TCP/IP: a repeat after a package (or, with `repeatFailedActivation`, an activation) that
    // got no answer first drops and re-opens the connection (RepeatReconnect).
    bool reconnectBeforeRepeat = false;
    // An activation that the library fails (no answer) counts as a failed pass and is
    // repeated like one; the fifth failure ends the run with -410 and no message box.
    bool repeatFailedActivation = false;
    // The run ends with -411 but no message box when the passes run out after a package
    // without answer, or when the re-connection before a repeat fails.
    bool quietAbandonAfterLostAnswer = false;
};

// The upload of the loaders that take the image in a single pass: no delete before it, a
// failed package ends the run (-411, no message box), a cancellation counts as soon as a
// package is out, and readerRestartPending is left alone.
WritePlan SinglePassWritePlan(const char* uploadHeader);

// The wait for the reader after the loader's reset.
struct RestartWaitPlan {
    // The port kinds that are closed and waited for; on the others the wait ends after the
    // initial pause with "reconnected successful".
    bool serial = true;
    bool usb = true;
    bool tcp = true;
    std::uint32_t initialPauseMs = 5000;
    int limitSeconds = 60;
    // USB: a one-second pause comes before every open attempt instead of after it.
    bool usbPauseFirst = false;
    // Serial: the port is closed and opened again (ConnectSerial) before the speed probe.
    // Each round then probes on the line ConnectSerial set and, where the reader was on
    // another line when the procedure began, on that line too; the port stays on the line
    // that answered.
    bool serialReconnect = false;
    bool restoreAuthentication = false;
    // A pause once the reader is back, before the login.
    std::uint32_t pauseBeforeLoginMs = 0;
    // USB: the device stays open and the reader is probed on it (0x52) as on a serial port;
    // -420 when it does not answer in time, as for a device that does not come back.
    bool usbProbe = false;
    // The header ends its line and "Reboot can take up to %u seconds" follows.
    bool announceLimit = false;
    // The header of the wait, and the prompt shown from it until the wait ends (0: none).
    const char* header = "Waiting for reboot of Reader...";
    int promptTemplate = 0;
    // Shown as a step of its own after the port was closed and before the wait's header:
    // a header, a pause and "OK" (null: none).
    const char* closedPortStep = nullptr;
    std::uint32_t closedPortPauseMs = 0;
};

// Carries a finished flash-loader request to its loader instead of the reader's transparent
// channel (a device behind the reader, for one): the library's result, and the answer frame
// in `reply` (at most `replyCapacity` bytes, laid out as the reader's own).
using FlashTransport = std::function<int(std::span<const std::uint8_t> frame,
                                         std::vector<std::uint8_t>& reply, int replyCapacity)>;
// How the loader's write of its flash after the upload (FLASH_FN_UPDATE_FLASH) ended.
enum class FlashWriteOutcome { kWritten, kFailed, kCancelled };

class FlashSession {
public:
    FlashSession(QSDM_FwUpdModule& engine, FlashTarget target);
    FlashSession(const FlashSession&) = delete;
    FlashSession& operator=(const FlashSession&) = delete;

    QSDM_FwUpdModule& engine() { return engine_; }
    QSDM_VRXReaderModule& reader() { return reader_; }

    // --- Before the first step ----------------------------------------------------------------

    // Takes `part` with its `image` when the file holds no other part of its controller type
    // and the part is not `banked`: -401 when the file holds none, -425 otherwise.
    bool TakeSinglePart(const FwUpdControllerPart& part, std::span<const std::uint8_t> image,
                        bool banked);
    // Takes `part` with its `image` as it stands: the caller chose it.
    void TakePart(const FwUpdControllerPart& part, std::span<const std::uint8_t> image);
    // Resets the progress display, saves the port time-out, on a serial port its line (baud
    // rate and frame: where the reader answers before its update) and, on a USB port, reads
    // the device ID (unless the procedure never looks for a USB device again).
    void Begin(bool readUsbDeviceId = true);
    // "Firmware Update of RFC from V%d.%d.%d to V%s".
    void AnnounceUpdate();
    // A part whose image holds no byte would leave the loader erased: -403 before any frame.
    bool RefuseEmptyImage();
    // Frames go through `transport` from now on; an empty one puts the reader's channel back.
    void SetTransport(FlashTransport transport) { transport_ = std::move(transport); }

    // --- Flash loader start and re-connection --------------------------------------------------

    // Command 0x55; 0 and 0x10 count as started. -410 otherwise.
    bool StartFlashLoader();
    // -420 (USB) or -419 (TCP/IP) when the reader does not come back in time.
    bool WaitForReenumeration(const ReenumerationPlan& plan);

    // --- Writing the image ---------------------------------------------------------------------

    // Activation, delete and upload of every package, restarted as the plan says; true once
    // the last package is in. -410, -412, -411 or -417. The passes of a session count on from
    // one call to the next: the restart rule holds over every image the session writes.
    bool WriteImage(const WritePlan& plan);
    // FLASH_FN_RESET; -416 when the loader does not take it. Without `sayOk` a success
    // leaves the header's line open for the step that follows.
    bool ResetBootloader(const char* header = "5. Step: Reset Bootloader...",
                         int replyCapacity = kFinalFrameReplyCapacity, bool sayOk = true,
                         bool loaderCodes = true);
    // FLASH_FN_START_INTERNAL_UPDATE: the device installs the image on its own; -416 when the
    // loader does not take it.
    bool StartInternalUpdate(const char* header);

    // --- Steps at the device (handheld readers) ------------------------------------------------

    // Asks the user to press the reader's button with the prompt of `promptTemplate` unless
    // command 0x74 finds it pressed already; polls once a second. -419 when no press is seen
    // within 30 s, the command's own result when 0x74 fails. The prompt is gone whenever the
    // step returns.
    bool WaitForButtonPress(int promptTemplate);
    // When command 0x74 answers 0x10 the reader wants a CPU reset first: command 0x63, then
    // `pollCommand` every 10 ms until it answers 0. -416 when the reader is not back in 20 s.
    bool WaitForCpuReset(std::uint8_t pollCommand);

    // --- The loader that writes its flash after the upload -----------------------------------

    // FLASH_FN_DELETE_FLASH after the upload, which makes the loader write the image, then the
    // wait of up to two minutes until the reader answers again, with a mark per unanswered
    // request. -413 when the loader refuses, -415 when it stays silent.
    bool UpdateFlashAndWait();
    // After a reset without "OK": up to 20 s for the reader's software version (0x65); closes
    // the reset's line. -416 when it does not come.
    bool CheckRestart();
    // Command 0x64 for the access controller. -416 when the reader refuses.
    bool ResetAccessController();

    // --- The loader that is told to write its flash and reports while it writes ----------

    // FLASH_FN_UPDATE_FLASH, asked again while the loader is busy or sends text, with a mark per
    // busy answer; the loader's lines are shown once it is done. -415 when it refuses, stays
    // silent or does not finish in time; a cancellation leaves the last error to the caller.
    FlashWriteOutcome PollUpdateFlash(const char* header);

    // --- The FPGA readers' CPU resets around the update --------------------------------------

    // Where configuration block 1 in RAM answers 0x10, the reader is reset (0x63) and awaited
    // for 10 s before the upload. -416 when it refuses, -419 when it does not come back.
    bool ResetCpuBeforeUpdate();
    // "5. Step: Reset RFC...": 0x63, then up to 30 s for the reader's software version (0x65)
    // or, with `readerInfoPoll`, its reader information (0x66). -416 when the reset fails;
    // a reader that stays away sets -419 and runFailed and lets the procedure close (true).
    bool ResetRfc(bool readerInfoPoll);

    // --- After the reset -----------------------------------------------------------------------

    // Waits for the reader to come back. A reader that stays away sets -419 (-420 on USB)
    // and runFailed but lets the procedure go on to its closing steps (true); false only when
    // the procedure must end now (a failed login, a cancellation).
    bool WaitForReaderRestart(const RestartWaitPlan& plan);
    // Logs in again with the settings' key when the connection used a login. False (with
    // runFailed, the last error unchanged) when the reader refuses.
    bool RestoreAuthentication();
    // The port time-out back when a port is open; last error 0 unless runFailed is set.
    void SettleOutcome();
    // Reads configuration block 1 (command 0x80); 0x10 marks a pending restart. The short
    // form ends with "Ready" whatever the result; the full form makes another result the
    // last error and returns false.
    // `compactRead`: command 0x8A for configuration block 1 instead of 0x80 (the readers whose
    // configuration comes in pages).
    bool CheckUpdateMessage(bool fullForm, bool compactRead = false);
    void ReportReady();
    // Sends `function` without data (flags and package number 0) and ends the header's line
    // with its outcome; true when the loader answered status 0 in at least `replyMinimum`
    // bytes. A failure restores the port time-out; its code is the caller's to set.
    // `loaderCodes`: a 0x18 refusal names the loader's own error code.
    bool RunFrameStep(const char* header, FlashFunction function, int replyCapacity,
                      bool loaderCodes, bool sayOk = true,
                      std::size_t replyMinimum = kReplyMinimum);

    // --- Pieces --------------------------------------------------------------------------------

    // Pauses `milliseconds` of program time; false (the run ended as cancelled) when the
    // user cancels meanwhile.
    bool Pause(std::uint32_t milliseconds);
    // False (the run ended as cancelled) when the user has cancelled by now.
    bool GoOnUnlessCancelled();
    void SetPortTimeout(int milliseconds);
    void RestoreSavedTimeout();
    // A step header, reported and logged without line end; the step's outcome, a Line,
    // ends the line.
    void Header(const std::string& text);
    // Reported and logged with line end.
    void Line(const std::string& text);
    void LogLine(const std::string& text);
    // Leaves `code` as the last error and sets runFailed.
    void Fail(int code);

private:
    enum class PassResult { kComplete, kFailed, kCancelled };

    // A serial line as the serial library names it: "Baud" and "Frame".
    struct PortLine {
        std::string baud;
        std::string frame;
        bool operator==(const PortLine&) const = default;
    };

    // Sends `frame_` and keeps what came back in `reply_`; the library's result.
    int Send(int replyCapacity);
    FlashLoaderReply Reply() const { return FlashLoaderReply(reply_); }
    // "failed: too less chars received (%d)", reported, and logged with the bytes.
    void ReportShortReply(const FlashLoaderReply& reply);
    // The failure text of a non-zero status, with the loader's own code after 0x18.
    std::string StatusFailure(const FlashLoaderReply& reply, bool loaderCodes,
                              const char* loaderCodeName = "bootloader") const;
    std::string ErrorText(int code);
    // "failed" closes the step's line; the library's text of `result` follows in the log.
    void ReportLibraryFailure(int result);

    // With the plan's `repeatFailedActivation`, a library error (no answer) is reported for a
    // repeat and leaves the outcome to the caller.
    bool ActivateUpload(const WritePlan& plan);
    // The loader's package length `answered`, lowered to the serial cap on a serial port.
    int UsablePacketLength(int answered, const ActivationRules& rules) const;
    // Where the plan numbers its packages, whether the image needs no more of them (at the
    // length the upload will use) than bytes 8-9 can number. When not, the activation's line
    // ends with the refusal and the port time-out is back; the code is the caller's to set.
    bool PackagesFitTheirNumbers(int answered, const WritePlan& plan);
    bool DeleteFlash(const char* header, bool clearsRestartFlag);
    PassResult UploadPass(const WritePlan& plan);
    // The library's result of sending a package, tried as the plan says.
    int SendPackageFrame(const WritePlan& plan);
    // Before a repeat on TCP/IP after a frame without answer: drop the connection, and
    // re-connect within 30 s. False (outcome not yet set) when the reader does not come back.
    bool RepeatReconnect(bool& cancelled);
    // The end of a run whose passes ran out or whose re-connection failed: -410 when the
    // activation never came through (`activated` false), else -411.
    void EndRepeats(const WritePlan& plan, bool activated, bool afterLostAnswer);
    // One package, tried as the plan says; false when it failed (its text is out).
    bool SendPackage(const WritePlan& plan, std::span<const std::uint8_t> package,
                     bool morePackages);
    // The end of a run whose upload cannot go on: -411, port time-out restored, with the
    // cancellation text and message box when the plan says so.
    void AbandonUpload(bool withMessage, const char* deviceWord);
    // The end of a cancelled run: -417, its text, port time-out restored.
    void EndCancelled();

    // Calls `attempt` once a second until it succeeds (true), the clock passes `deadline`
    // (false) or the run is cancelled (false, `cancelled` set).
    bool PollOnceASecond(std::int64_t deadline, bool pauseFirst,
                         const std::function<bool()>& attempt, bool& cancelled);
    bool ReopenUsbDevice();
    bool ReconnectTcp();
    // The serial port's line now; none when the library does not tell it.
    std::optional<PortLine> ReadPortLine();
    // One round of the speed probe (0x52) on a serial port opened again: on `reopenedLine`
    // (the line the reopening set), then on the line of the procedure's start where it
    // differs. The port stays on the line that answered, else on the last one tried;
    // `current` follows the line the port is on.
    bool ProbeReopenedPort(const std::optional<PortLine>& reopenedLine,
                           std::optional<PortLine>& current);
    // "failed after %ds elapsed." with -420 for USB, -419 otherwise.
    void FailWait(int limitSeconds, bool usb);

    QSDM_FwUpdModule& engine_;
    QSDM_VRXReaderModule& reader_;
    const FlashTarget target_;
    const FwUpdControllerPart* part_ = nullptr;
    std::span<const std::uint8_t> image_;
    bool timeoutSaved_ = false;
    int savedTimeoutMs_ = 0;
    std::uint32_t usbDeviceId_ = 0;
    // The serial line when the procedure began; none on other ports.
    std::optional<PortLine> startLine_;
    int attempt_ = 0;
    // The last failed frame got no answer from the reader (a library error).
    bool lastFrameUnanswered_ = false;
    std::vector<std::uint8_t> frame_;
    std::vector<std::uint8_t> reply_;
    FlashTransport transport_;
};

// The USB device ID of an open device from its "Device-ID" text (UsbDeviceIdFromText); 0 when
// the device does not tell it.
std::uint32_t UsbDeviceIdOf(QSDM_FwUpdModule& engine, int deviceHandle);
// A "Device-ID" text of 1 to 7 hex digits reads as right-aligned in eight '0' characters; one
// whose length is a multiple of 8 gives its first 8 digits. 0 for any other text.
std::uint32_t UsbDeviceIdFromText(std::string text);
