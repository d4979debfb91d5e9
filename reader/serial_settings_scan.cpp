// The search for a serial reader's speed, character frame and protocol frame.

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

#include "datamodel/error_codes.h"
#include "reader/port_functions.h"
#include "reader/qs_api.h"
#include "reader/qsdm_vrx_reader.h"
#include "reader/qsvrx.h"

namespace {

// In the order they are tried: the common settings of the reader families first.
constexpr const char* kCharacterFrames[] = {"8E1", "8N1", "8O1"};
// These are tried from fastest to slowest within each character frame.
constexpr const char* kBaudRates[] = {"921600", "460800", "230400", "115200", "57600",
                                      "38400",  "19200",  "9600",   "4800"};

// This is the upper bound for timeoutMs. Larger or negative values are rejected before the port is
// touched.
constexpr int kMaxTimeoutMs = 99999;
// The probe is sent once per attempt. A reply of status 0 or kStatusAuthenticationRequired counts
// as a reader found.
constexpr std::uint8_t kProbe = 0x52;
constexpr int kStatusAuthenticationRequired = 0x19;

// kCurrentThenOther starts with the reader's current frame support and switches it after the first
// pass. The two Only modes keep one frame for both passes. kBothPerSetting makes one pass with two
// probes per setting and switches the frame between the probes.
enum FrameMode : int {
    kCurrentThenOther = 0,
    kStandardOnly = 1,
    kAdvancedOnly = 2,
    kBothPerSetting = 3,
};

// Any value other than kFrameStandard maps to kFrameStandard.
int OtherFrame(int frameSupport) {
    return frameSupport == kFrameStandard ? kFrameAdvanced : kFrameStandard;
}

// The serial library's parameters of one port.
class SerialPortSettings {
public:
    using Functions = PortFunctions<port_entry::ComGetPortPara, port_entry::ComSetPortPara>;

    SerialPortSettings(const Functions& functions, int portHandle)
        : functions_(functions), portHandle_(portHandle) {}

    // The zeroed buffer is one byte longer than QSCOM_MAX_TEXT, so the text stays terminated. On a
    // negative result `*value` is left as it was.
    int Get(const char* key, std::string* value) const {
        std::array<char, QSCOM_MAX_TEXT + 1> text{};
        const int result =
            functions_.get<port_entry::ComGetPortPara>()(portHandle_, key, text.data());
        if (result >= 0) {
            *value = text.data();
        }
        return result;
    }
    int Set(const char* key, const std::string& value) const {
        return functions_.get<port_entry::ComSetPortPara>()(portHandle_, key, value.c_str());
    }

private:
    // This is held by reference, so the Functions object must outlive this instance, as it does in
    // ScanSerialSettings.
    const Functions& functions_;
    int portHandle_;
};

// What the search changes on the port, as it found it.
struct SavedSettings {
    std::string baud;
    std::string frame;
    std::string timeout;

    // Reads baud, frame and timeout in that order and stops at the first negative result. The
    // fields after it then keep their previous contents.
    int Read(const SerialPortSettings& port) {
        int result = port.Get("baud", &baud);
        if (result >= 0) {
            result = port.Get("frame", &frame);
        }
        if (result >= 0) {
            result = port.Get("timeout", &timeout);
        }
        return result;
    }
    // Puts all three back; the first error, else 0.
    int Restore(const SerialPortSettings& port) const {
        int first = 0;
        // Every Set is tried even after one fails, so as much of the port as possible is put back.
        for (const auto& [key, value] : {std::pair{"baud", &baud}, std::pair{"frame", &frame},
                                         std::pair{"timeout", &timeout}}) {
            if (const int result = port.Set(key, *value); result < 0 && first == 0) {
                first = result;
            }
        }
        return first;
    }
};

}  // namespace

int QSDM_VRXReader::ScanSerialSettings(std::uint8_t* cancel, int timeoutMs, int frameMode,
                                       SerialScanCallback callback, void* user) {
    // Each check here runs before the port is changed, so these early returns need no restore.
    if (GetReaderHandle() == 0) {
        return kQsdmErrNoReaderHandle;
    }
    std::array<char, QSVRX_MAX_PARA_TEXT + 1> portText{};
    if (const int result = QSVRX_GetReaderPara(GetReaderHandle(), "PortHnd", portText.data());
        result < 0) {
        return result;
    }
    // A text that is not a number parses to 0 and is reported as kQsdmErrNoPortHandle.
    const int portHandle = static_cast<int>(std::strtol(portText.data(), nullptr, 10));
    if (portHandle == 0) {
        return kQsdmErrNoPortHandle;
    }
    // Negative handles skip this test. A positive handle with the USB or TCP bit set is refused.
    if (portHandle > 0 && (portHandle & (QS_HANDLE_USB_BIT | QS_HANDLE_TCP_BIT)) != 0) {
        return kQsdmErrDriverNotSupported;
    }
    if (timeoutMs < 0 || timeoutMs > kMaxTimeoutMs || frameMode < kCurrentThenOther ||
        frameMode > kBothPerSetting) {
        return kQsdmErrParameterOutOfRange;
    }
    // complete() tells whether both library entries are present. If not, the error is recorded and
    // returned.
    const SerialPortSettings::Functions functions(*this);
    if (!functions.complete()) {
        return RecordLastError(kQsdmErrNullPointer);
    }
    const SerialPortSettings port(functions, portHandle);

    // The port's settings are saved before anything changes, so that giveUp can put them back.
    SavedSettings saved;
    std::string portNumberText;
    if (int result = saved.Read(port); result < 0) {
        return result;
    }
    if (int result = port.Get("PortNr", &portNumberText); result < 0) {
        return result;
    }
    const int portNumber = static_cast<int>(std::strtol(portNumberText.c_str(), nullptr, 10));
    // From here on every way out puts the port's settings back, unless a reader answered.
    const auto giveUp = [&](int error) {
        const int restored = saved.Restore(port);
        // A negative error takes precedence. With error 0, meaning the search ran out or was
        // cancelled, the result is the restore error if there was one, else kQsdmErrNoReaderFound.
        return error < 0 ? error : (restored < 0 ? restored : kQsdmErrNoReaderFound);
    };
    if (int result = port.Set("timeout", std::to_string(timeoutMs)); result < 0) {
        return giveUp(result);
    }

    // For kStandardOnly, kAdvancedOnly and kBothPerSetting the starting frame is forced onto the
    // reader. Only kCurrentThenOther takes the reader's current frame instead.
    int frameSupport = frameMode == kAdvancedOnly ? kFrameAdvanced : kFrameStandard;
    if (frameMode == kCurrentThenOther) {
        frameSupport = GetFrameSupport();
        if (frameSupport < 0) {
            return giveUp(frameSupport);
        }
    } else {
        SetFrameSupport(frameSupport);
    }
    // Another thread may set the flag while the search runs.
    const auto cancelled = [cancel] {
        // The caller's byte is read atomically, and only the value 1 cancels. A cancel breaks out
        // of the loops and ends in giveUp(0).
        return cancel != nullptr && std::atomic_ref<std::uint8_t>(*cancel).load() == 1;
    };
    // Every mode makes at most 3 frames × 9 rates × 2 probes = 54 probes. They come either as two
    // passes of one probe each or as one pass of two.
    const int passes = frameMode == kBothPerSetting ? 1 : 2;
    const int probesPerSetting = frameMode == kBothPerSetting ? 2 : 1;

    for (int pass = 0; pass < passes; ++pass) {
        for (const char* characterFrame : kCharacterFrames) {
            if (cancelled()) {
                break;
            }
            if (int result = port.Set("frame", characterFrame); result < 0) {
                return giveUp(result);
            }
            for (const char* baud : kBaudRates) {
                if (cancelled()) {
                    break;
                }
                // A rate the port refuses, meaning any non-zero result, is skipped. A failed frame
                // Set, by contrast, ends the search.
                if (port.Set("baud", baud) != 0) {
                    continue;
                }
                for (int probe = 0; probe < probesPerSetting; ++probe) {
                    // The callback runs before each probe and reports the setting about to be
                    // tried.
                    if (callback != nullptr) {
                        callback(user, portNumber, GetBusAddress(), baud, characterFrame,
                                 frameSupport);
                    }
                    const int status = ExecuteCommand(kProbe);
                    // Only the timeout is put back here. The baud and frame that were found stay
                    // on the port. The probe's status is returned unless restoring the timeout
                    // fails.
                    if (status == 0 || status == kStatusAuthenticationRequired) {
                        const int restored = port.Set("timeout", saved.timeout);
                        return restored < 0 ? restored : status;
                    }
                    // After two probes the frame is toggled twice, so each setting starts with the
                    // same frame support.
                    if (frameMode == kBothPerSetting) {
                        frameSupport = OtherFrame(frameSupport);
                        SetFrameSupport(frameSupport);
                    }
                }
            }
        }
        // The frame is toggled once after each pass. After both passes fail, the reader is left
        // with the frame it started with.
        if (frameMode == kCurrentThenOther) {
            frameSupport = OtherFrame(frameSupport);
            SetFrameSupport(frameSupport);
        }
    }
    return giveUp(0);
}
