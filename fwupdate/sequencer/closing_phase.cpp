// The closing phase of an update run, once every part has been flashed: the reader's update
// result, its activation demand, the CPU reset after a configuration reset, and the beeps.
#include <cstdint>
#include <string>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/configuration_read.h"
#include "fwupdate/sequencer/update_sequencer.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Reader status of a closing read that demands a firmware activation.
constexpr int kActivationRequired = 0x17;
// Reader status of a configuration read after the reader reset its configuration.
constexpr int kConfigurationReset = 0x10;

// Request and answer fields of the reader commands sent here.
constexpr char kUpdateResultMode[] = "03 10 07 00 01 00 00";
// Answer field read back after command 0x6E, and its length in bytes; the result text is taken
// from these 31 bytes only.
constexpr char kUpdateResultText[] = "03 10 07 01 31 00 00";
constexpr int kUpdateResultTextLength = 31;
// Byte written into the mode field before command 0x6E is sent, so that the reader answers with
// its update result as text.
constexpr std::uint8_t kUpdateResultModeText = 0x20;
// The same block-read request is used by the Bluetooth reconnect check and the activation check;
// both then send command 0x80 and go by its status.
constexpr char kReadBlockMode[] = "03 10 01 02 01 00 00";
constexpr std::uint8_t kConfigurationBlock1InRam = 1;

// Waited out through PauseUnlessCancelled after the reconnect note, so a cancel during this second
// ends the run as user-cancelled.
constexpr unsigned kBluetoothReconnectPauseMs = 1000;
constexpr unsigned kBeepMs = 100;
// Three rising tones of 100 ms each, played in this order once the closing phase gets past the
// reconnect check.
constexpr unsigned kBeepFrequenciesHz[] = {220, 440, 880};

// Reader types whose RF controller or FPGA update leaves no result to read.
bool ReadsNoUpdateResult(std::uint32_t readerType) {
    // The result read is skipped only on these types, and only decided from FPGA and RFC parts;
    // any other type with such a part gets its result read.
    switch (readerType) {
        case 20:
        case 80:
        case 81:
        case 82:
        case 83:
        case 84:
        case 85:
        case 86:
        case 87:
        case 88:
        case 89:
        case 92:
        case 100:
        case 102:
        case 103:
        case 110:
        case 111:
        case 112:
        case 113:
        case 115:
        case 120:
            return true;
        default:
            return false;
    }
}

// The model name gets "-B" appended, so a reader named X is shown as X-B.
std::string BluetoothReconnectNote(const char* modelName) {
    return std::string("The Handheld-Reader ") + modelName +
           "-B with Bluetooth interface\n"
           "is now updated.\n\n"
           "To finish the update process press the button at the Reader shortly,\n"
           "wait until the Reader is reconnected and then close this message dialog.";
}

constexpr char kFactoryDefaultsMessage[] =
    "             I M P O R T A N T   N O T E !!\n\n"
    "Due to the significant Firmware Version step,\n"
    "all Configuration Parameters of the Reader are set to\n"
    "factory default values.\n\n"
    "The Reader was resetted with command CPU-Reset.\n";

// The same note as the wizard's dialog, framed by lines of 63 '#' and blank lines so it stands out
// among callback progress lines.
std::string FactoryDefaultsReport() {
    const std::string rule(63, '#');
    return "\n\n" + rule + "\n" +
           "              I M P O R T A N T   N O T E !!\n"
           "Due to the significant Firmware Version step,\n"
           "all Configuration Parameters of the Reader are set\n"
           "to factory default values.\n"
           "The Reader was resetted with command CPU-Reset.\n" +
           rule + "\n\n";
}

}  // namespace

// Steps run in a fixed order: the result read and activation check, then the reset, which may have
// been demanded by the reconnect check just before, then the beeps.
int UpdateSequencer::ClosingPhase() {
    int failure = 0;
    const bool readResult = ShouldReadUpdateResult(failure);
    // A cancelled reconnect ends the phase here: no result read, no reset, no beeps, and the last
    // error is left to Fail.
    if (failure != 0) {
        return failure;
    }
    bool activation = false;
    if (readResult) {
        ReportUpdateResult();
        activation = ActivationDemanded();
    }
    if (engine_.readerRestartPending) {
        ResetAfterFactoryDefaults();
    }
    for (const unsigned frequency : kBeepFrequenciesHz) {
        engine_.UserInterface().Beep(frequency, kBeepMs);
    }
    // An activation demand becomes the phase's result and last error (0x17); without one the phase
    // ends with 0.
    const int result = activation ? kActivationRequired : 0;
    engine_.SetLastError(result);
    return result;
}

// The outcome comes from the last FPGA or RFC part looked at, but readerType_ does not change
// inside the loop, so it is true exactly when such a part exists and the type is not in the
// no-result list.
bool UpdateSequencer::ShouldReadUpdateResult(int& failure) {
    bool readResult = false;
    for (const auto& [controllerType, part] : engine_.Parts()) {
        if (controllerType != kFwControllerFpga && controllerType != kFwControllerRfc) {
            continue;
        }
        if (ReadsNoUpdateResult(readerType_)) {
            readResult = false;
            continue;
        }
        readResult = true;
        const ReaderInfo& info = engine_.readerInfo;
        // Types 62 and 63 count as a Bluetooth handheld only when block 0x10 was read and bit 0x20
        // of its eighth byte is set; the note is shown in wizard mode only, once for each FPGA or
        // RFC part.
        const bool bluetoothHandheld = (readerType_ == 62 || readerType_ == 63) &&
                                       info.WasRead(0x10) &&
                                       (info.additionalHardwareInfo[7] & 0x20) != 0;
        if (bluetoothHandheld && engine_.startMode == FWUPD_MODE_WIZARD) {
            failure = ConfirmBluetoothReconnect();
            if (failure != 0) {
                return false;
            }
        }
    }
    return readResult;
}

int UpdateSequencer::ConfirmBluetoothReconnect() {
    QSDM_VRXReaderModule& reader = *engine_.readerObject;
    engine_.UserInterface().ShowMessage(BluetoothReconnectNote(reader.GetReaderTypeName()), "");
    // A cancel during the pause leaves the configuration unread, so no reset can be marked
    // pending.
    if (!engine_.PauseUnlessCancelled(kBluetoothReconnectPauseMs)) {
        return Fail(FwUpdErrUserCanceled);
    }
    reader.SetDataById(kReadBlockMode, kConfigurationBlock1InRam);
    // A configuration-reset status only marks the reset as pending; ClosingPhase sends it after
    // the result has been read.
    if (reader.ExecuteCommand(0x80) == kConfigurationReset) {
        engine_.readerRestartPending = true;
    }
    return 0;
}

void UpdateSequencer::ReportUpdateResult() {
    QSDM_VRXReaderModule& reader = *engine_.readerObject;
    reader.SetDataById(kUpdateResultMode, kUpdateResultModeText);
    if (reader.ExecuteCommand(0x6E) != 0) {
        return;
    }
    // Zero-filled so a short answer ends at its first zero, and the loop stops after 31 bytes when
    // the answer has no zero.
    unsigned char text[kUpdateResultTextLength] = {};
    reader.GetDataById(kUpdateResultText, text, kUpdateResultTextLength);
    std::string resultText;
    for (const unsigned char character : text) {
        if (character == 0) {
            break;
        }
        resultText += static_cast<char>(character);
    }
    engine_.ReportAndLogLine(("\n>> Result of Firmware Update: " + resultText).c_str());
}

bool UpdateSequencer::ActivationDemanded() {
    QSDM_VRXReaderModule& reader = *engine_.readerObject;
    int status;
    // Type 140 reads block 1 in its own compact way; every other type uses the request and command
    // of the reconnect check.
    if (readerType_ == 140) {
        status = ReadConfigurationBlock1Compact(reader);
    } else {
        reader.SetDataById(kReadBlockMode, kConfigurationBlock1InRam);
        status = reader.ExecuteCommand(0x80);
    }
    if (status != kActivationRequired) {
        return false;
    }
    engine_.ReportAndLogLine("\n>> Firmware Activation required: Please contact your Distributor");
    return true;
}

void UpdateSequencer::ResetAfterFactoryDefaults() {
    // The reset is sent in every mode; only the wizard and callback modes tell the user about it,
    // and the direct mode stays silent.
    engine_.readerObject->ExecuteCommand(0x63);
    switch (engine_.startMode) {
        case FWUPD_MODE_WIZARD:
            engine_.UserInterface().ShowMessage(kFactoryDefaultsMessage, "");
            break;
        case FWUPD_MODE_CALLBACK:
            engine_.ReportProgress(FactoryDefaultsReport().c_str(), true, FWUPD_REPORT_PROGRESS);
            break;
        default:
            break;
    }
}
