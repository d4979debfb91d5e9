// Rules 1 to 3: the reader identified itself, the file is for its type, and for its revision
// and assembly.
#include <algorithm>

#include "datamodel/error_codes.h"
#include "fwupdate/compatibility/compatibility_check.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"
#include "xml/xml_parser_base.h"

namespace {

// The document version of a format-2 file and above.
constexpr std::uint32_t kFormat2 = 0x0200;

// Linear search; an empty list contains nothing, so any value is refused.
bool Listed(const std::vector<std::uint8_t>& list, std::uint8_t value) {
    return std::ranges::find(list, value) != list.end();
}

}  // namespace

CompatibilityCheck::Outcome CompatibilityCheck::ReaderInformationPresent() {
    if (!info_.WasRead(0x00)) {
        return MissingPage();
    }
    return std::nullopt;
}

CompatibilityCheck::Outcome CompatibilityCheck::ReaderTypeMatches() {
    // objectType_ is compared here, not reportedType_.
    if (objectType_ != file_.readerType) {
        return Refuse(kQsdmErrWrongReaderType,
                      FormatText("The firmware file is not specified for the detected Reader (%s)",
                                 reader_.GetReaderTypeName()));
    }
    return std::nullopt;
}

// Returns a standard refusal when no parser is loaded. Below format 2 only a reader with revision
// 0 and assembly 0 is accepted. From format 2 on, a nonzero reader revision or a revision list in
// the file requires the reader's revision to be in that list, and the same holds for the assembly.
// A match sets listedVariant_, which makes OptionalItemPresent accept every item later.
CompatibilityCheck::Outcome CompatibilityCheck::RevisionAndAssemblyListed() {
    const QSDM_XmlParser_Base* parser = holder_.Parser();
    if (parser == nullptr) {
        // No file was read that could be compared.
        return Standard(FwUpdErrFileNotFound);
    }
    const std::uint8_t revision = info_.readerRevision;
    const std::uint8_t assembly = info_.readerAssembly;
    // For example, document version 0x0103 is below 0x0200.
    if (parser->DocumentVersion() < kFormat2) {
        if (revision != 0 || assembly != 0) {
            return Standard(FwUpdErrFirmwareRequirement);
        }
        return std::nullopt;
    }
    if (revision != 0 || file_.hasReaderRevisions) {
        if (!Listed(file_.readerRevisions, revision)) {
            return Standard(FwUpdErrFirmwareRequirement);
        }
        listedVariant_ = true;
    }
    if (assembly != 0 || file_.hasReaderAssemblies) {
        if (!Listed(file_.readerAssemblies, assembly)) {
            return Standard(FwUpdErrFirmwareRequirement);
        }
        listedVariant_ = true;
    }
    return std::nullopt;
}
