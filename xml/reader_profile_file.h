// QSDM_ReaderProfileFile: the "Reader Profile File", an XML document that describes the
// configuration profile of one reader type: the reader's identity, a few optional
// properties (configuration reset, customer ID, reader functions, transponder driver,
// frequency, the firmware versions of the RF and access controllers) and the EEPROM
// configuration blocks with a mask that says which bits the profile sets.
//
// The reader module keeps one for its whole life (QSDM_VRXReaderModule::GetProfileFile);
// QSDM_DataBase::SerializeProfileModule calls WriteFile or ReadFile, and the blocks are
// written and merged by the memory model's StoreProfileBlocks and LoadProfileBlocks. The
// owner reads and sets the properties directly (GetProfileData).
//
// Writing replaces the file in one step: a failed write is reported and leaves the old file
// as it was. A property whose value does not read as a number of its kind, and a firmware
// version that is not three numbers 0 to 255, is left out (its flag stays clear).
//
// Thread-safety: one thread at a time; the engine's search state is the calling thread's.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "xml/reader_file_document.h"

// Controller codes of the firmware versions of a profile.
inline constexpr std::uint32_t kProfileControllerRfc = 2;
inline constexpr std::uint32_t kProfileControllerAcc = 3;

struct ReaderProfileData {
    bool cfgReset = false;
    bool customerIdPresent = false;
    bool readerFunctionsPresent = false;
    bool transponderDriverPresent = false;
    bool frequencyPresent = false;
    bool rfcFirmwarePresent = false;
    bool accFirmwarePresent = false;
    std::uint32_t customerId = 0;
    std::uint32_t readerFunctions = 0;
    std::uint32_t transponderDriver = 0;
    std::int32_t frequency = 0;
    // By controller code: major << 16 | minor << 8 | developer revision.
    std::map<std::uint32_t, std::uint32_t> firmwareVersions;

    void Reset() { *this = ReaderProfileData(); }
};

class QSDM_ReaderProfileFile : public ReaderFileDocument {
public:
    QSDM_ReaderProfileFile() = default;

    // 0, or -121 missing reader or file name; -106, -119 building an element; -133 the file
    // could not be written; the result of the reader's StoreProfileBlocks.
    int WriteFile(QSDM_DataBase* reader, const char* fileName) override;
    // ReadFile (ReaderFileDocument) answers besides: the engine's errors of a missing
    // element; -209, -207; -205 a reader-type value that is empty or 64 characters or more;
    // -145 a profile of another reader type (the profile data stays as it was); or the
    // result of the reader's LoadProfileBlocks.

    ReaderProfileData& GetProfileData() { return data_; }
    void SetComment(std::string comment) { comment_ = std::move(comment); }
    const std::string& GetComment() const { return comment_; }

private:
    int ReadElements(QSDM_DataBase* reader, XmlTreeItem* holder) override;

    ReaderProfileData data_;
    std::string comment_;
};
