/*
 * Fills a ReaderFileKinds with two makers, each returning a new default-made configuration-file or
 * profile-file module that the caller owns.
 */
#include "xml/reader_files.h"

#include "xml/reader_config_file.h"
#include "xml/reader_profile_file.h"

ReaderFileKinds XmlReaderFileKinds() {
    ReaderFileKinds kinds;
    kinds.makeConfigFile = []() -> std::unique_ptr<ReaderFileModule> {
        return std::make_unique<QSDM_ReaderConfigFile>();
    };
    kinds.makeProfileFile = []() -> std::unique_ptr<ReaderFileModule> {
        return std::make_unique<QSDM_ReaderProfileFile>();
    };
    return kinds;
}
