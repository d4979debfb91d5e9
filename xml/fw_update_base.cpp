/*
 * Chooses the firmware file parser by probing the file header for each known format version in
 * turn. An existing parser of the wanted type is kept, and the holder's parts and update list can
 * be reset.
 */
#include "xml/fw_update_base.h"

#include "datamodel/error_codes.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_file.h"
#include "xml/fw_update_file_format.h"

namespace {

// Keeps `parser` when it is a `Parser` (a final class), else replaces it by a new one.
template <typename Parser>
void UseParserOfKind(std::unique_ptr<QSDM_XmlParser_Base>& parser, QSDM_FwUpdBase& owner) {
    // The dynamic_cast tests for the exact kind. A matching parser survives with its settings;
    // otherwise a new one bound to `owner` replaces and frees the old one.
    if (dynamic_cast<Parser*>(parser.get()) == nullptr) {
        parser = std::make_unique<Parser>(owner);
    }
}

}  // namespace

QSDM_FwUpdBase::QSDM_FwUpdBase() = default;

QSDM_FwUpdBase::~QSDM_FwUpdBase() = default;

int QSDM_FwUpdBase::SelectFirmwareFileParser(std::string_view fileName) {
    // Version 1 is probed first, so a file whose header passes this check never reaches the
    // version 2 test.
    if (QSDM_XmlParser_Base::ScanXmlFileHeader(fileName, kFirmwareFileFormatV1.defaultRoot,
                                               kFirmwareDocumentType,
                                               kFirmwareFileFormatV1.documentVersion) == kQsdmOk) {
        UseParserOfKind<QSDM_XmlParser_ReaderFirmwareUpdateFile>(parser_, *this);
        return kQsdmOk;
    }
    if (QSDM_XmlParser_Base::ScanXmlFileHeader(fileName, kFirmwareFileFormatV2.defaultRoot,
                                               kFirmwareDocumentType,
                                               kFirmwareFileFormatV2.documentVersion) == kQsdmOk) {
        UseParserOfKind<QSDM_XmlParser_ReaderFirmwareUpdateFileV2>(parser_, *this);
        return kQsdmOk;
    }
    // Neither header matched; parser_ is left as it was.
    return FwUpdErrNotSupported;
}

void QSDM_FwUpdBase::DeleteAllParts() {
    // The map's unique_ptrs free each part as it is cleared.
    parts_.clear();
    updateList_.clear();
}

void QSDM_FwUpdBase::ClearPart(FwUpdControllerPart& part) {
    // Assigning a value-initialized part resets every member in one step.
    part = FwUpdControllerPart{};
}
