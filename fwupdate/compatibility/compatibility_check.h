// CompatibilityCheck: whether a parsed firmware file (the one the engine holds, or one that the
// folder scan read into a holder of its own) fits the connected reader, as
// QSDM_FwUpdModule::CheckFirmwareFile runs it. It compares the file's reader section and
// controller parts with the engine's copy of the reader's information pages and with the
// reader object's type, rule by rule in a fixed order; the first rule that fails ends the
// check. It never looks at image data, so a file read up to its header can be tested.
//
// The check only reads from the reader: the reader type 60 probe reads a configuration block,
// and the reader type 82 test reads a USB device parameter. It changes two things that last
// until the data is read again: bit 0x2000 of the file's reader functions on reader types 44
// and 94 in the checked file, and the RS232 bit of page 0x10 in the engine's reader information on
// reported type 77 with LAN.
//
// Thread-safety: runs on its caller's thread; nothing else may use the engine or the reader
// object meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class QSDM_FwUpdBase;
class QSDM_FwUpdModule;
class QSDM_VRXReaderModule;
struct FwUpdControllerPart;
struct FwUpdReaderRecord;
struct ReaderInfo;

// A rule that failed: the text (empty for the standard text of reportedCode) is reported with
// reportedCode; resultCode becomes the engine's last error and the check's result. The two
// differ only for the TCP/IP-bootloader and people-counter rules.
struct CompatibilityFailure {
    int reportedCode = 0;
    int resultCode = 0;
    std::string text;
};

class CompatibilityCheck {
public:
    // Checks `file` against the reader that `engine` works with.
    CompatibilityCheck(QSDM_FwUpdModule& engine, QSDM_FwUpdBase& file);

    // The first rule that fails, or nothing when the file fits.
    std::optional<CompatibilityFailure> Run();

private:
    using Outcome = std::optional<CompatibilityFailure>;
    using Rule = Outcome (CompatibilityCheck::*)();

    // The rules in the order in which they run (rules_*.cpp).
    Outcome ReaderInformationPresent();
    Outcome ReaderTypeMatches();
    Outcome RevisionAndAssemblyListed();
    Outcome MinimumVersionsMet();
    Outcome DeviceIdMatches();
    Outcome CustomerIdMatches();
    Outcome ReaderFunctionsMatch();
    Outcome TransponderDriverMatches();
    Outcome RfRegulationMatches();
    Outcome FpgaVersionKnown();
    Outcome SiliconRevisionAccepted();
    Outcome AccessControllerFits();
    Outcome PortTypesSupported();
    Outcome CpuDataMatches();
    Outcome CustomizedFirmwarePermitted();
    Outcome ModelVariantMatches();
    Outcome KeyboardFitted();
    Outcome ConnectionSuitsUpdate();
    Outcome FirmwareBanksSupported();
    Outcome PeopleCounterConnected();
    Outcome AccessProductSupported();

    // Parts of rules.
    // A value of the device data (page 0x80, `size` bytes from `offset`) that the file requires
    // exactly when `required`; `describe` words a mismatch from the reader's and the file's
    // values.
    Outcome DeviceValueMatches(bool required, std::size_t offset, std::size_t size,
                               std::uint32_t wanted,
                               std::string (*describe)(std::uint32_t reader, std::uint32_t file));
    Outcome CompareCpuData(const FwUpdControllerPart& part, int countOneHigher,
                           bool alwaysCompareFlashSize);
    Outcome CommonPortTest();
    // Whether the reader of reported type 60 is a serial one (else a Bluetooth one).
    bool ReaderHasNoBluetoothBlock();
    // Whether an optional item is in the file's list, or stood in for by a listed variant.
    bool OptionalItemPresent(const char* item) const;

    // Failures.
    static CompatibilityFailure Refuse(int code, std::string text);
    static CompatibilityFailure RefuseWithResult(int reportedCode, int resultCode,
                                                 std::string text);
    static CompatibilityFailure Standard(int code);
    // A reader-information page that a rule needs and that was not read.
    static CompatibilityFailure MissingPage();

    // The file.
    bool HasPart(std::uint32_t controllerType) const;
    // The first part of the type; the caller has tested HasPart.
    const FwUpdControllerPart& FirstPart(std::uint32_t controllerType) const;
    bool IsSinglePart(std::uint32_t controllerType) const;
    std::uint32_t RfcVersion() const;

    QSDM_FwUpdModule& engine_;
    // The parsed file under test.
    QSDM_FwUpdBase& holder_;
    QSDM_VRXReaderModule& reader_;
    ReaderInfo& info_;
    FwUpdReaderRecord& file_;
    // The type that the reader object was set to, and the type that page 0x00 reports.
    std::uint32_t objectType_;
    std::uint32_t reportedType_;
    // The reader's revision or assembly is listed in a format-2 file: stands in for every
    // variant item of the model-variant rule.
    bool listedVariant_ = false;
};
