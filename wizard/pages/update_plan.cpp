/*
 * Builds the Summary page's update plan from a parsed firmware file and what the reader reported
 * about itself. PlanUpdates walks the file's update list in order, picks one part of each entry's
 * controller type, and asks LinePlanner for that part's line. LinePlanner chooses the line by
 * controller type and first checks that the reader-information page holding the current version
 * was read; if it was not, it returns an error line without a label. The plan gathers the lines,
 * numbers the entries when the list has more than one, keeps each label under its entry's number,
 * and becomes impossible once any line is, or once a part cannot be placed.
 */
#include "wizard/pages/update_plan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "platform/ascii.h"
#include "xml/fw_update_records.h"

namespace {

// Reader types that some lines treat apart.
constexpr std::uint32_t kReaderZuf = 11;
constexpr std::uint32_t kReaderGh425A = 44;
constexpr std::uint32_t kReaderKdr18 = 84;
constexpr std::uint32_t kReaderGhw430 = 94;
constexpr std::uint32_t kReaderPyl18 = 100;

// Device types of the peripheral device list (page 0x61).
constexpr std::uint8_t kPeopleCounterDevice = 1;
constexpr std::uint8_t kLedControllerDevice = 3;
constexpr std::uint8_t kUhfPeopleCounterDevice = 4;

std::string Number(unsigned value) {
    return std::to_string(value);
}

// "major.minor.revision" of three version bytes.
std::string VersionOf(const std::uint8_t* bytes) {
    // Reads exactly three bytes, so every caller passes an array of at least three; for example
    // {2, 1, 0} gives "2.1.0".
    return Number(bytes[0]) + '.' + Number(bytes[1]) + '.' + Number(bytes[2]);
}

// The first two numbers of a version text "%d.%d.%d"; what is missing counts 0.
std::string MajorMinorOf(std::string_view version) {
    int major = 0;
    int minor = 0;
    // The copy gives sscanf a null-terminated text, which a string_view need not be.
    const std::string text(version);
    // sscanf stops at the first mismatch and parses integers, so "1.04.07" gives "1.4" and "3"
    // gives "3.0"; leading zeros are dropped.
    std::sscanf(text.c_str(), "%d.%d", &major, &minor);
    return std::to_string(major) + '.' + std::to_string(minor);
}

// The number of devices of `deviceType` on the reader's bus, as page 0x61 lists them.
int CountDevices(const ReaderInfo& reader, std::uint8_t deviceType) {
    // Byte 0 holds the listed count, capped so the loop never reads past the array. Each device
    // then takes two bytes, and the first is compared with the type; for example {2, 1, x, 3, y}
    // has one device of type 1.
    const int listed =
        std::min<int>(reader.peripheralDeviceList[0], ReaderInfo::kMaxPeripheralDevices);
    int count = 0;
    for (int device = 0; device < listed; ++device) {
        if (reader.peripheralDeviceList[1 + 2 * device] == deviceType) {
            ++count;
        }
    }
    return count;
}

// The first character of a version text taken as one hexadecimal digit; other characters 0.
unsigned LeadingHexDigit(std::string_view version) {
    if (version.empty()) {
        return 0;
    }
    // A negative result means the character is not a hexadecimal digit. For example "A.02.00"
    // gives 10 and "3.01.00" gives 3.
    const int digit = platform::HexDigitValue(version.front());
    return digit < 0 ? 0 : static_cast<unsigned>(digit);
}

// The line of one planned update. Without a label the update cannot be made: the line is an
// error line, or the type has no line at all.
struct PlannedLine {
    std::string text;
    std::string label;
    // Defaults to true, so the empty line that LineFor returns for types it does not describe
    // never makes the plan impossible.
    bool possible = true;
};

PlannedLine Update(std::string label, std::string text) {
    // Only update lines get the newline appended here; NotPossible texts carry their own. RfcLine
    // relies on every update line ending in '\n'.
    return {std::move(text) + '\n', std::move(label), true};
}
PlannedLine NotPossible(std::string text) {
    return {std::move(text), {}, false};
}

class LinePlanner {
public:
    // Holds the reader by reference, so the planner must not outlive that ReaderInfo. The reader
    // type is read once here.
    explicit LinePlanner(const ReaderInfo& reader)
        : reader_(reader), readerType_(reader.GetReaderType()) {}

    PlannedLine LineFor(const FwUpdControllerPart& part) const {
        const std::string version(part.FirmwareVersion());
        switch (part.controllerType) {
            case kFwControllerFpga:
                return FpgaLine(part, version);
            case kFwControllerRfc:
                return RfcLine(part, version);
            case kFwControllerAcc:
                return AccLine(version);
            case kFwControllerBootloader:
                return BootloaderLine(version);
            case kFwControllerKeyboard:
                if (!reader_.WasRead(0x06)) {
                    return NotPossible(
                        "Error: Update Firmware of Keyboard Controller not possible!\n");
                }
                // The keyboard's current version comes from bytes 2 and 3 only, so the file's
                // version is cut to major.minor as well.
                return Update("KB", "Firmware Update of Keyboard Controller from version " +
                                        Number(reader_.keyboardControllerInfo[2]) + '.' +
                                        Number(reader_.keyboardControllerInfo[3]) + " to version " +
                                        MajorMinorOf(version));
            case kFwControllerHbn:
                return BusDeviceLine("HBN", kPeopleCounterDevice, "Gate People Counter Controller",
                                     version);
            case kFwControllerWlan:
                return WlanLine(version);
            case kFwControllerLed:
                return BusDeviceLine("LEDC", kLedControllerDevice, "Gate LED-Controller", version);
            case kFwControllerHwn:
                return BusDeviceLine("HWN", kUhfPeopleCounterDevice,
                                     "UHF People Counter Controller", version);
            default:
                break;
        }
        // Types that no case handles reach this point; of those, only SVE.JOTA banks get a line.
        // The sub type is printed as a number.
        if (IsSveJotaBank(part.controllerType)) {
            return Update("JOTA", "Firmware Update of SVE.JOTA (Bank " +
                                      std::to_string(static_cast<int>(part.controllerSubType)) +
                                      ") to version " + version);
        }
        // An empty text and label with possible still true: the entry keeps its number, and when
        // numbering is on only its "Update n: " prefix appears.
        return {};  // counted, but nothing to tell
    }

private:
    // "(Bank n) " for a part of a bank, else "from version ... " with the reader's version.
    static std::string FromPart(const FwUpdControllerPart& part, const std::uint8_t* now) {
        // A part with a bank names the bank, for example "(Bank 2) ", in place of the current
        // version, so `now` is not read in that case.
        if (part.hasBank) {
            return "(Bank " + Number(part.bankNumber) + ") ";
        }
        return "from version " + VersionOf(now) + ' ';
    }

    PlannedLine FpgaLine(const FwUpdControllerPart& part, const std::string& version) const {
        // On these two reader types FPGA and RFC share one line, which needs page 0x00 and shows
        // the RFC version. Other readers need page 0x03 and show decoderInfo.
        if (readerType_ == kReaderGh425A || readerType_ == kReaderGhw430) {
            if (!reader_.WasRead(0x00)) {
                return NotPossible("Error: Update RFC-Firmware and FPGA-Firmware not possible!\n");
            }
            return Update("RFC/FPGA", "Firmware Update of RFC/FPGA " +
                                          FromPart(part, reader_.rfcFirmwareVersion) +
                                          "to version " + version);
        }
        if (!reader_.WasRead(0x03)) {
            return NotPossible("Error: Update FPGA-Firmware not possible!\n");
        }
        return Update("FPGA", "Firmware Update of FPGA " + FromPart(part, reader_.decoderInfo) +
                                  "to version " + version);
    }

    PlannedLine RfcLine(const FwUpdControllerPart& part, const std::string& version) const {
        if (!reader_.WasRead(0x00)) {
            return NotPossible("Error: Update RFC-Firmware not possible!\n");
        }
        PlannedLine line =
            Update("RFC", "Firmware Update of RFC " + FromPart(part, reader_.rfcFirmwareVersion) +
                              "to version " + version);
        // This reader takes no firmware of another major version.
        if (readerType_ == kReaderZuf &&
            LeadingHexDigit(version) != reader_.rfcFirmwareVersion[0]) {
            // Inserts before the trailing newline. For example, version "3.00.00" on a reader
            // whose first RFC byte is 2 gives "... to version 3.00.00 not possible!\n". The label
            // stays, so the entry still gets one.
            line.text.insert(line.text.size() - 1, " not possible!");
            line.possible = false;
        }
        return line;
    }

    PlannedLine AccLine(const std::string& version) const {
        if (!reader_.WasRead(0x01)) {
            return NotPossible("Error: Update ACC-Firmware not possible!\n");
        }
        PlannedLine line =
            Update("ACC", "Firmware Update of ACC from version " +
                              VersionOf(reader_.accFirmwareVersion) + " to version " + version);
        // The embedded application's version sits at bytes 4 to 6. It adds a second line only when
        // not all three are zero.
        const std::uint8_t* embedded = reader_.accFirmwareVersion + 4;
        if (embedded[0] != 0 || embedded[1] != 0 || embedded[2] != 0) {
            line.text += "ACC Embedded Application is version " + VersionOf(embedded) + '\n';
        }
        return line;
    }

    PlannedLine BootloaderLine(const std::string& version) const {
        // These reader types start the bootloader without any current version, so page 0x05 is not
        // checked for them.
        if (readerType_ == kReaderKdr18 || readerType_ == kReaderPyl18) {
            return Update("BL", "Start Bootloader version " + version);
        }
        if (!reader_.WasRead(0x05)) {
            return NotPossible("Error: Update BL-Firmware not possible!\n");
        }
        // Only two bytes of the current bootloader version are shown, and the file's version is
        // cut to match.
        return Update("BL", "Firmware Update of BL from version " +
                                Number(reader_.bootFirmwareVersion[0]) + '.' +
                                Number(reader_.bootFirmwareVersion[1]) + " to version " +
                                MajorMinorOf(version));
    }

    PlannedLine WlanLine(const std::string& version) const {
        if (!reader_.WasRead(0x09)) {
            return NotPossible("Error: Update WLAN-Modul not possible!\n");
        }
        const std::uint8_t* info = reader_.wlanModuleInfo;
        // Each of the three numbers spans two bytes, high byte first; for example 0x01, 0x02 gives
        // 258.
        const auto bigEndian = [info](int at) { return Number(info[at] << 8 | info[at + 1]); };
        return Update("WLAN", "Firmware Update of WLAN-Modul from version " + bigEndian(0) + '.' +
                                  bigEndian(2) + '.' + bigEndian(4) + " to version " + version);
    }

    PlannedLine BusDeviceLine(const char* label, std::uint8_t deviceType, const char* deviceName,
                              const std::string& version) const {
        if (!reader_.WasRead(0x61)) {
            return NotPossible(std::string("Error: Update Firmware of ") + deviceName +
                               " not possible!\n");
        }
        // The count comes from page 0x61 and may be 0. The line is still an update with its label.
        return Update(label, "Firmware Update of " +
                                 std::to_string(CountDevices(reader_, deviceType)) + ' ' +
                                 deviceName + " to version " + version);
    }

    const ReaderInfo& reader_;
    const std::uint32_t readerType_;
};

// Types of which a file may carry several parts, taken in file order by their entries.
bool TakesPartsInTurn(std::uint32_t controllerType) {
    // Only these three types may take several parts in turn. Any other type with more than one
    // part stops the plan.
    return controllerType == kFwControllerFpga || controllerType == kFwControllerRfc ||
           controllerType == kFwControllerAcc;
}

}  // namespace

UpdatePlan PlanUpdates(const QSDM_FwUpdBase& file, const ReaderInfo& reader) {
    UpdatePlan plan;
    const LinePlanner planner(reader);
    // Numbering depends on the list's length, not on how many entries get planned, so entries
    // skipped for lack of parts still count here.
    const bool numbered = file.UpdateList().size() > 1;
    // How many entries of FPGA, RFC and ACC have taken a part so far.
    std::map<std::uint32_t, std::size_t> partsTaken;
    for (const std::uint32_t controllerType : file.UpdateList()) {
        // The parts of this entry's type, in the order equal_range yields them.
        const auto [first, last] = file.Parts().equal_range(controllerType);
        const auto partCount = static_cast<std::size_t>(std::distance(first, last));
        // An entry without a part of its type gets no number and no line.
        if (partCount == 0) {
            continue;
        }
        auto chosen = first;
        if (partCount > 1) {
            std::size_t& taken = partsTaken[controllerType];
            // Example: two RFC entries and two RFC parts take part 0 and then part 1, and a third
            // RFC entry finds 2 >= 2 and fails. A type with a single part always uses that part
            // and never touches the counter.
            if (!TakesPartsInTurn(controllerType) || taken >= partCount) {
                plan.text += "Error: Update Firmware for multiple banks not possible!\n";
                plan.possible = false;
                // Stops planning, so later entries get no line and the count stays at the entries
                // already planned.
                break;
            }
            std::advance(chosen, taken++);
        }
        // Numbers are given only after a part is chosen, so they run from 1 without gaps.
        const int n = ++plan.count;
        if (numbered) {
            plan.text += "Update " + std::to_string(n) + ": ";
        }
        PlannedLine line = planner.LineFor(*chosen->second);
        plan.text += line.text;
        // Once false it stays false.
        plan.possible = plan.possible && line.possible;
        // Error lines and empty lines carry no label, so labels may have gaps between its keys.
        if (!line.label.empty()) {
            plan.labels[n] = std::move(line.label);
        }
    }
    return plan;
}
