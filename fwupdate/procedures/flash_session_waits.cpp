// The steps around the loader: its start, the re-connection after it, the wait for the
// reader's return after the reset, the login and the closing configuration read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/fwupd_user_interface.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/procedures/configuration_read.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/text_format.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Command codes passed to ExecuteCommand: StartFlashLoader sends 0x55, the port probes send 0x52,
// CheckUpdateMessage sends 0x80 unless it reads compactly, and RestoreAuthentication sends 0xAE.
constexpr std::uint8_t kStartFlashLoader = 0x55;
constexpr std::uint8_t kBaudRateProbe = 0x52;
constexpr std::uint8_t kReadConfigurationBlock = 0x80;
constexpr std::uint8_t kLogin = 0xAE;

// 0x55 answers one of these when the loader runs.
constexpr int kLoaderStarted = 0x00;
// Same value as kConfigurationReset, but it is only ever compared with the answer to 0x55, never
// with the answer to 0x80.
constexpr int kLoaderAlreadyStarted = 0x10;
// 0x80 answers this when the new firmware has reset the reader's configuration.
constexpr int kConfigurationReset = 0x10;

// The pause between the attempts of PollOnceASecond and between the rounds of the counted USB
// wait.
constexpr std::uint32_t kPollPauseMs = 1000;
// The port time-out while the reader is being looked for.
constexpr int kSearchTimeoutMs = 1000;

// Request fields of the configuration read (0x80).
constexpr char kReadBlockMode[] = "03 10 01 02 01 00 00";
// Set together with kReadBlockMode through SetDataById just before the 0x80 read; not used on the
// compact read.
constexpr std::uint8_t kConfigurationBlock1InRam = 1;

}  // namespace

// Only the two start answers pass; a negative library error or any other status ends the step with
// FwUpdErrActivation.
bool FlashSession::StartFlashLoader() {
    Header("1. Step: Start the Flash Loader in the Reader...");
    const int result = reader_.ExecuteCommand(kStartFlashLoader);
    if (result == kLoaderStarted || result == kLoaderAlreadyStarted) {
        Line("OK");
        return true;
    }
    // A procedure that set a time-out of its own for the start leaves the port as it was.
    RestoreSavedTimeout();
    ReportLibraryFailure(result);
    Fail(FwUpdErrActivation);
    return false;
}

// Reports a wait that ran out of time: a USB wait fails with FwUpdErrEnumeration, every other wait
// with FwUpdErrReconnect.
void FlashSession::FailWait(int limitSeconds, bool usb) {
    Line(FormatText("failed after %ds elapsed.", limitSeconds));
    Fail(usb ? FwUpdErrEnumeration : FwUpdErrReconnect);
}

bool FlashSession::ReopenUsbDevice() {
    // A handle of zero or below means the device is not back yet, and the reader keeps its old
    // handle until a positive one arrives.
    const int device = engine_.UsbOpenDevice(usbDeviceId_);
    if (device <= 0) {
        return false;
    }
    reader_.SetPortHandle(device);
    return true;
}

bool FlashSession::ReconnectTcp() {
    const ConnectionSettings& settings = engine_.settings;
    // Only a zero result from ConnectTcp counts as reconnected; the address and port come from the
    // engine's settings on every try.
    return reader_.ConnectTcp(settings.ipAddress.c_str(), static_cast<int>(settings.ipPort)) == 0;
}

std::optional<FlashSession::PortLine> FlashSession::ReadPortLine() {
    PortLine line;
    // Both settings must be readable; if either read fails the line counts as unknown, and the
    // probe then relies on startLine_ alone.
    if (reader_.GetPortParameter("Baud", line.baud) < 0 ||
        reader_.GetPortParameter("Frame", line.frame) < 0) {
        return std::nullopt;
    }
    return line;
}

bool FlashSession::ProbeReopenedPort(const std::optional<PortLine>& reopenedLine,
                                     std::optional<PortLine>& current) {
    // Candidates in order: the line read right after the reconnect, then startLine_ if it differs.
    // If neither is known, one plain probe runs on the port as it is.
    std::vector<PortLine> lines;
    if (reopenedLine) {
        lines.push_back(*reopenedLine);
    }
    if (startLine_ && startLine_ != reopenedLine) {
        lines.push_back(*startLine_);
    }
    if (lines.empty()) {
        return reader_.ExecuteCommand(kBaudRateProbe) == 0;
    }
    for (const PortLine& line : lines) {
        // current tracks the line the port is set to, so an unchanged line is not set twice. It is
        // cleared before the change so that a half-applied line (baud set, frame refused) is never
        // taken as known.
        if (line != current) {
            current.reset();
            if (reader_.SetPortParameter("Baud", line.baud.c_str()) < 0 ||
                reader_.SetPortParameter("Frame", line.frame.c_str()) < 0) {
                // A line the port refuses is skipped and the next candidate is tried.
                continue;
            }
            current = line;
        }
        if (reader_.ExecuteCommand(kBaudRateProbe) == 0) {
            return true;
        }
    }
    return false;
}

// Calls attempt once a second until it succeeds or the deadline passes. With pauseFirst the pause
// comes before each deadline check instead of after a failed attempt. cancelled is set only when a
// pause is interrupted, so false with cancelled unset means the time ran out.
bool FlashSession::PollOnceASecond(std::int64_t deadline, bool pauseFirst,
                                   const std::function<bool()>& attempt, bool& cancelled) {
    cancelled = false;
    for (;;) {
        if (pauseFirst && !Pause(kPollPauseMs)) {
            cancelled = true;
            return false;
        }
        // An attempt starts only while the time limit has not passed.
        if (QsdmCurrentTime() > deadline) {
            return false;
        }
        if (attempt()) {
            return true;
        }
        if (!pauseFirst && !Pause(kPollPauseMs)) {
            cancelled = true;
            return false;
        }
    }
}

// A counted plan acts only on USB: it closes the device and tries one reopen after each one-second
// pause, for limitSeconds rounds. Otherwise USB is closed, or TCP dropped when the plan allows it,
// then the plan's pause runs and PollOnceASecond waits under the short search time-out.
bool FlashSession::WaitForReenumeration(const ReenumerationPlan& plan) {
    const int port = reader_.GetPortHandle();
    const PortHandleKind kind = KindOfPortHandle(port);
    if (plan.counted) {
        if (kind != PortHandleKind::kUsb) {
            // A counted plan has nothing to wait for on a serial or TCP port, and it leaves the
            // port time-out alone.
            return true;
        }
        engine_.UsbCloseDevice(port);
        Header("Waiting for new enumeration of Reader...");
        // Example: limitSeconds 10 gives ten pause-then-open rounds, about ten seconds, before
        // FailWait.
        for (int round = 0; round < plan.limitSeconds; ++round) {
            if (!Pause(kPollPauseMs)) {
                return false;
            }
            if (ReopenUsbDevice()) {
                Line("OK");
                return true;
            }
        }
        FailWait(plan.limitSeconds, true);
        return false;
    }

    const bool usb = kind == PortHandleKind::kUsb;
    const bool tcp = kind == PortHandleKind::kTcp && plan.tcp;
    if (usb) {
        engine_.UsbCloseDevice(port);
        Header("Waiting for new enumeration of Reader...");
    } else if (tcp) {
        reader_.Disconnect();
        reader_.SetPortHandle(0);
        Header("Waiting for reconnection to Reader...");
    }
    // This pause runs for every port kind, even a port that is neither closed nor reconnected.
    if (!Pause(plan.pauseMs)) {
        return false;
    }
    // The search time-out is also set on a port that is not polled; the saved time-out is restored
    // before any return past this point except cancellation.
    SetPortTimeout(kSearchTimeoutMs);
    if (usb || tcp) {
        const std::int64_t deadline = QsdmCurrentTime() + plan.limitSeconds;
        bool cancelled = false;
        const bool back = PollOnceASecond(
            deadline, false, [&] { return usb ? ReopenUsbDevice() : ReconnectTcp(); }, cancelled);
        if (cancelled) {
            return false;
        }
        if (!back) {
            RestoreSavedTimeout();
            FailWait(plan.limitSeconds, usb);
            return false;
        }
        Line("OK");
    }
    RestoreSavedTimeout();
    return true;
}

// Picks one way back from the port kind and the plan: USB reopen, TCP reconnect, a 0x52 probe on a
// port left open (USB with usbProbe, or serial without serialReconnect), or a serial reconnect
// with line probing. usbProbe wins over usb.
bool FlashSession::WaitForReaderRestart(const RestartWaitPlan& plan) {
    const int port = reader_.GetPortHandle();
    const PortHandleKind kind = KindOfPortHandle(port);
    const bool serial = kind == PortHandleKind::kSerial && plan.serial;
    const bool usbProbe = kind == PortHandleKind::kUsb && plan.usbProbe;
    const bool usb = kind == PortHandleKind::kUsb && plan.usb && !usbProbe;
    const bool tcp = kind == PortHandleKind::kTcp && plan.tcp;
    // A serial port is closed only when it is going to be reconnected; a port that will only be
    // probed stays open.
    if (tcp || (serial && plan.serialReconnect)) {
        reader_.Disconnect();
        reader_.SetPortHandle(0);
    } else if (usb) {
        engine_.UsbCloseDevice(port);
    }
    // An optional fixed pause with the port closed, shown as its own step with its own OK.
    if (plan.closedPortStep != nullptr) {
        Header(plan.closedPortStep);
        if (!Pause(plan.closedPortPauseMs)) {
            return false;
        }
        Line("OK");
    }
    if (plan.announceLimit) {
        Line(plan.header);
        Line(FormatText("Reboot can take up to %u seconds",
                        static_cast<unsigned>(plan.limitSeconds)));
    } else {
        Header(plan.header);
    }
    // Shown until the wait's outcome is out, whichever way the wait ends.
    std::unique_ptr<FwUpdPrompt> prompt;
    // A template of zero means no prompt is shown.
    if (plan.promptTemplate != 0) {
        prompt = engine_.UserInterface().ShowPrompt(plan.promptTemplate);
    }
    // The deadline is taken before the initial pause, so that pause uses up part of limitSeconds.
    const std::int64_t deadline = QsdmCurrentTime() + plan.limitSeconds;
    if (!Pause(plan.initialPauseMs)) {
        return false;
    }

    // back starts true, so a port kind that the plan does not cover (TCP without plan.tcp, for
    // example) is not polled and counts as back.
    bool back = true;
    bool cancelled = false;
    if (usb) {
        back = PollOnceASecond(
            deadline, plan.usbPauseFirst, [this] { return ReopenUsbDevice(); }, cancelled);
    } else if (tcp) {
        back = PollOnceASecond(
            deadline, false, [this] { return ReconnectTcp(); }, cancelled);
    } else if (usbProbe || (serial && !plan.serialReconnect)) {
        // The port time-out is set to 1000 here for the probes and is not restored in this method.
        reader_.SetPortParameter("Timeout", "1000");
        back = PollOnceASecond(
            deadline, false, [this] { return reader_.ExecuteCommand(kBaudRateProbe) == 0; },
            cancelled);
    } else if (serial) {
        const int portNumber = static_cast<int>(engine_.settings.comPort);
        // A reader may come back on the line ConnectSerial sets or on the one it had.
        bool connected = false;
        std::optional<PortLine> reopenedLine;
        std::optional<PortLine> current;
        back = PollOnceASecond(
            deadline, false,
            [&] {
                // The connect is retried each second until it succeeds; after that only the
                // probing repeats, first on the line read right after the connect, then on the
                // starting line.
                if (!connected) {
                    connected = reader_.ConnectSerial(portNumber) == 0;
                    if (!connected) {
                        return false;
                    }
                    reopenedLine = ReadPortLine();
                    current = reopenedLine;
                }
                return ProbeReopenedPort(reopenedLine, current);
            },
            cancelled);
    }
    if (cancelled) {
        return false;
    }
    // Only cancellation and a failed login return false; a wait that ran out is reported through
    // FailWait, and the method still returns true.
    if (!back) {
        FailWait(plan.limitSeconds, usb || usbProbe);
    } else {
        // The login waits for this extra pause when the plan gives one.
        if (plan.pauseBeforeLoginMs > 0 && !Pause(plan.pauseBeforeLoginMs)) {
            return false;
        }
        if (plan.restoreAuthentication && !RestoreAuthentication()) {
            return false;
        }
        Line("reconnected successful");
    }
    // The prompt is closed only after the outcome has been written.
    prompt.reset();
    return true;
}

bool FlashSession::RestoreAuthentication() {
    const ConnectionSettings& settings = engine_.settings;
    if (!settings.authUsed) {
        return true;
    }
    // The key length sent is half the size of authKey, so a 32-character key is sent as length 16.
    reader_.SetDataById(protocol_data::kLoginMode, static_cast<unsigned char>(0));
    reader_.SetDataById(protocol_data::kLoginKeyType,
                        static_cast<unsigned char>(settings.authKeyType));
    reader_.SetDataById(protocol_data::kLoginKeyLength,
                        static_cast<unsigned char>(settings.authKey.size() / 2));
    reader_.SetDataById(protocol_data::kLoginKey, settings.authKey);
    const int result = reader_.ExecuteCommand(kLogin);
    // WipeLoginKey runs right after the command and before the result is judged, so no path past
    // the login skips it.
    reader_.WipeLoginKey();
    if (result == 0) {
        return true;
    }
    RestoreSavedTimeout();
    Line(FormatText("failed (error code = %d - %s)", result, ErrorText(result).c_str()));
    // A failed login marks the run as failed without a Fail code of its own.
    engine_.runFailed = true;
    return false;
}

// With fullForm false any result is accepted and only the ready report runs; with fullForm only 0
// or kConfigurationReset pass. Both forms set readerRestartPending on kConfigurationReset.
bool FlashSession::CheckUpdateMessage(bool fullForm, bool compactRead) {
    if (fullForm) {
        engine_.AppendUpdateLog(" Check of update message...", false);
    }
    int result = 0;
    if (compactRead) {
        result = ReadConfigurationBlock1Compact(reader_);
    } else {
        reader_.SetDataById(kReadBlockMode, kConfigurationBlock1InRam);
        result = reader_.ExecuteCommand(kReadConfigurationBlock);
    }
    if (result == kConfigurationReset) {
        engine_.readerRestartPending = true;
    }
    if (!fullForm || result == 0 || result == kConfigurationReset) {
        ReportReady();
        return true;
    }
    // A positive result is printed in hex and a negative one in decimal; Fail then receives the
    // raw result as its error code.
    LogLine(result > 0 ? FormatText("failed with return value 0x%02X", result)
                       : FormatText("failed with return value %d", result));
    Fail(result);
    return false;
}
