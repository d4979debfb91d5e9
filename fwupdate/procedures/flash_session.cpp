// The session's working data, its messages and the steps before the first frame.
#include "fwupdate/procedures/flash_session.h"

#include <utility>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Digits of a USB device ID.
constexpr std::size_t kDeviceIdDigits = 8;

}  // namespace

// Returns 0 when the parameter cannot be read, which is the same value as for text that is not a
// device ID.
std::uint32_t UsbDeviceIdOf(QSDM_FwUpdModule& engine, int deviceHandle) {
    std::string text;
    if (engine.UsbGetDeviceParameter(deviceHandle, "Device-ID", text) != 0) {
        return 0;
    }
    return UsbDeviceIdFromText(std::move(text));
}

std::uint32_t UsbDeviceIdFromText(std::string text) {
    // Accepts up to eight digits, or any length that is a multiple of eight; a 12-character text
    // is refused because 12 % 8 is 4. Only eight digits are handed to the conversion below.
    if (text.empty() || (text.size() > kDeviceIdDigits && text.size() % kDeviceIdDigits != 0)) {
        // Not the form a device ID comes in.
        return 0;
    }
    // Left-pads with zeros so the conversion always sees eight digits: "1A2B" becomes "00001A2B".
    if (text.size() < kDeviceIdDigits) {
        text.insert(0, kDeviceIdDigits - text.size(), '0');
    }
    unsigned int id = 0;
    if (QsdmHexTextToU32(text.c_str(), static_cast<int>(kDeviceIdDigits), &id) != 0) {
        return 0;
    }
    return id;
}

FlashSession::FlashSession(QSDM_FwUpdModule& engine, FlashTarget target)
    : engine_(engine), reader_(*engine.readerObject), target_(target) {}

bool FlashSession::TakeSinglePart(const FwUpdControllerPart& part,
                                  std::span<const std::uint8_t> image, bool banked) {
    // Counts the parts in the engine's map that have this part's controller type. Zero means the
    // type is missing, and more than one means several banks.
    const auto count = engine_.Parts().count(part.controllerType);
    if (count == 0) {
        Line("No Controller info in map");
        Fail(FwUpdErrWrongControllerType);
        return false;
    }
    // A banked part is refused even when it is the only part of its type.
    if (count > 1 || banked) {
        Line("Multiple firmware banks not supported");
        Fail(FwUpdErrMultipleBanks);
        return false;
    }
    TakePart(part, image);
    return true;
}

// Keeps only a pointer and a view, so the part and the image must outlive the session's use of
// them.
void FlashSession::TakePart(const FwUpdControllerPart& part, std::span<const std::uint8_t> image) {
    part_ = &part;
    image_ = image;
}

void FlashSession::Begin(bool readUsbDeviceId) {
    engine_.ReportProgress(nullptr, false, FWUPD_REPORT_RESET);
    // Records whether the timeout could be read, so that RestoreSavedTimeout puts back only a
    // value that was actually read.
    timeoutSaved_ = reader_.GetPortParameter("Timeout", &savedTimeoutMs_) == 0;
    const int port = reader_.GetPortHandle();
    if (KindOfPortHandle(port) == PortHandleKind::kSerial) {
        startLine_ = ReadPortLine();
    }
    // Reads the ID only on a USB port and only when asked; otherwise usbDeviceId_ is left as it
    // was.
    if (readUsbDeviceId && KindOfPortHandle(port) == PortHandleKind::kUsb) {
        usbDeviceId_ = UsbDeviceIdOf(engine_, port);
    }
}

void FlashSession::AnnounceUpdate() {
    const auto& version = engine_.readerInfo.rfcFirmwareVersion;
    // Without a part the offered version is empty, and the line ends in "to V".
    const std::string offered(part_ != nullptr ? part_->FirmwareVersion() : std::string_view{});
    Line(FormatText("Firmware Update of RFC from V%d.%d.%d to V%s", version[0], version[1],
                    version[2], offered.c_str()));
}

bool FlashSession::RefuseEmptyImage() {
    if (!image_.empty()) {
        return true;
    }
    Line("Firmware image is empty");
    Fail(FwUpdErrFileCorruption);
    return false;
}

void FlashSession::ReportReady() {
    engine_.ReportProgress("Ready", true, FWUPD_REPORT_PROGRESS);
}

bool FlashSession::Pause(std::uint32_t milliseconds) {
    // A cancelled pause ends the session as cancelled, including the timeout restore, so callers
    // only need to return on false.
    if (!engine_.PauseUnlessCancelled(milliseconds)) {
        EndCancelled();
        return false;
    }
    return true;
}

bool FlashSession::GoOnUnlessCancelled() {
    // This has the same effect as a cancelled Pause, but it checks the flag once without waiting.
    if (engine_.cancelRequested) {
        EndCancelled();
        return false;
    }
    return true;
}

void FlashSession::SetPortTimeout(int milliseconds) {
    reader_.SetPortParameter("Timeout", milliseconds);
}

void FlashSession::RestoreSavedTimeout() {
    if (timeoutSaved_) {
        SetPortTimeout(savedTimeoutMs_);
    }
}

void FlashSession::Header(const std::string& text) {
    engine_.ReportProgress(text.c_str(), false, FWUPD_REPORT_PROGRESS);
    engine_.AppendUpdateLog(text.c_str(), false);
}

void FlashSession::Line(const std::string& text) {
    engine_.ReportAndLogLine(text.c_str());
}

void FlashSession::LogLine(const std::string& text) {
    engine_.AppendUpdateLog(text.c_str(), true);
}

// Sets both the error and runFailed, because SettleOutcome keeps the last error only when
// runFailed is set.
void FlashSession::Fail(int code) {
    engine_.SetLastError(code);
    engine_.runFailed = true;
}

std::string FlashSession::ErrorText(int code) {
    std::string text;
    engine_.GetErrorText(text, code);
    return text;
}

void FlashSession::ReportLibraryFailure(int result) {
    Line("failed");
    LogLine(ErrorText(result));
}

// Sets the cancel error but not runFailed, since a cancellation does not count as a failure.
void FlashSession::EndCancelled() {
    RestoreSavedTimeout();
    engine_.SetLastError(FwUpdErrUserCanceled);
    Line(FormatText("failed (error code = %d - %s)", FwUpdErrUserCanceled,
                    ErrorText(FwUpdErrUserCanceled).c_str()));
}

void FlashSession::SettleOutcome() {
    // The timeout is restored only while the reader still holds a port handle above 0.
    if (reader_.GetPortHandle() > 0) {
        RestoreSavedTimeout();
    }
    // Success is written only when no step called Fail.
    if (!engine_.runFailed) {
        engine_.SetLastError(0);
    }
}
