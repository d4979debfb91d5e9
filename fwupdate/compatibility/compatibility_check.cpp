/*
 * Runs a firmware file's compatibility check and turns its outcome into the engine's error state.
 * CheckFirmwareFile builds a CompatibilityCheck over the engine and a file holder; Run calls the
 * rules from a fixed table and stops at the first failure. On success the last error is set to 0.
 * Otherwise the failure's text, or the standard text of its reported code, is reported and logged,
 * and its result code becomes the last error and the return value. The remaining members build
 * failures and look up the file's controller parts by type.
 */
#include "fwupdate/compatibility/compatibility_check.h"

#include <iterator>
#include <utility>

#include "fwupdate/fwupd_module.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"

int QSDM_FwUpdModule::CheckFirmwareFile() {
    return CheckFirmwareFile(*this);
}

int QSDM_FwUpdModule::CheckFirmwareFile(QSDM_FwUpdBase& file) {
    const std::optional<CompatibilityFailure> failure = CompatibilityCheck(*this, file).Run();
    if (!failure) {
        SetLastError(0);
        return 0;
    }
    std::string text = failure->text;
    if (text.empty()) {
        GetErrorText(text, failure->reportedCode);
    }
    ReportError(text.c_str(), failure->reportedCode);
    AppendUpdateLog(text.c_str(), true);
    SetLastError(failure->resultCode);
    return failure->resultCode;
}

// The engine's reader object is dereferenced here, so one must be set before a check is made. Both
// reader types are read once, at construction.
CompatibilityCheck::CompatibilityCheck(QSDM_FwUpdModule& engine, QSDM_FwUpdBase& file)
    : engine_(engine),
      holder_(file),
      reader_(*engine.readerObject),
      info_(engine.readerInfo),
      file_(file.ReaderRecord()),
      objectType_(reader_.GetReaderType()),
      reportedType_(info_.GetReaderType()) {}

std::optional<CompatibilityFailure> CompatibilityCheck::Run() {
    static constexpr Rule kRules[] = {
        &CompatibilityCheck::ReaderInformationPresent,
        &CompatibilityCheck::ReaderTypeMatches,
        &CompatibilityCheck::RevisionAndAssemblyListed,
        &CompatibilityCheck::MinimumVersionsMet,
        &CompatibilityCheck::DeviceIdMatches,
        &CompatibilityCheck::CustomerIdMatches,
        &CompatibilityCheck::ReaderFunctionsMatch,
        &CompatibilityCheck::TransponderDriverMatches,
        &CompatibilityCheck::RfRegulationMatches,
        &CompatibilityCheck::FpgaVersionKnown,
        &CompatibilityCheck::SiliconRevisionAccepted,
        &CompatibilityCheck::AccessControllerFits,
        &CompatibilityCheck::PortTypesSupported,
        &CompatibilityCheck::CpuDataMatches,
        &CompatibilityCheck::CustomizedFirmwarePermitted,
        &CompatibilityCheck::ModelVariantMatches,
        &CompatibilityCheck::KeyboardFitted,
        &CompatibilityCheck::ConnectionSuitsUpdate,
        &CompatibilityCheck::FirmwareBanksSupported,
        &CompatibilityCheck::PeopleCounterConnected,
        &CompatibilityCheck::AccessProductSupported,
    };
    for (const Rule rule : kRules) {
        // A rule that passes returns an empty optional, so only a failure ends the loop.
        if (Outcome failure = (this->*rule)()) {
            return failure;
        }
    }
    return std::nullopt;
}

// Refuse reports and returns the same code. Standard also leaves the text empty, so
// CheckFirmwareFile fills in the standard text of the code.
CompatibilityFailure CompatibilityCheck::Refuse(int code, std::string text) {
    return {code, code, std::move(text)};
}

CompatibilityFailure CompatibilityCheck::RefuseWithResult(int reportedCode, int resultCode,
                                                          std::string text) {
    return {reportedCode, resultCode, std::move(text)};
}

CompatibilityFailure CompatibilityCheck::Standard(int code) {
    return {code, code, {}};
}

CompatibilityFailure CompatibilityCheck::MissingPage() {
    return Standard(FwUpdErrMissingReaderInfo);
}

bool CompatibilityCheck::HasPart(std::uint32_t controllerType) const {
    return holder_.Parts().contains(controllerType);
}

// The result of find is dereferenced unchecked, so a type that is not in the file's parts is
// undefined behaviour.
const FwUpdControllerPart& CompatibilityCheck::FirstPart(std::uint32_t controllerType) const {
    return *holder_.Parts().find(controllerType)->second;
}

// True only when the file holds exactly one part, and that part is of this type.
bool CompatibilityCheck::IsSinglePart(std::uint32_t controllerType) const {
    return holder_.Parts().size() == 1 && HasPart(controllerType);
}

// Combines the three RFC firmware version bytes from the reader information into one value through
// MakeFirmwareVersion.
std::uint32_t CompatibilityCheck::RfcVersion() const {
    return MakeFirmwareVersion(info_.rfcFirmwareVersion[0], info_.rfcFirmwareVersion[1],
                               info_.rfcFirmwareVersion[2]);
}
