// QSDM_ReaderConfigFile: the "Reader Configuration File", an XML document that keeps one
// reader's identity, its connection and its configuration memories (memories 3 and 4) so that
// the configuration can be saved on the PC and loaded into the host-side image again.
//
// The reader object makes a fresh module for each QSDM_VRXReader::SerializeConfigFile and
// hands it to QSDM_DataBase::SerializeConfigModule, which calls WriteFile or ReadFile; the
// images themselves are written and read by the reader's StoreConfigImages and
// LoadConfigImages in the XML form of the memory model (datamodel/memory_image_xml.cpp).
//
// Writing replaces the file in one step: a failed write is reported and leaves the old file
// as it was. Reading refuses another document type (-209), version (-207) or reader family
// (-208); a numeric element that does not read as a number of its kind leaves its target
// as it was.
//
// Thread-safety: one thread at a time; the engine's search state is the calling thread's.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "xml/reader_file_document.h"

// The reader-information pages that a configuration file describes: the 30 data bytes of
// every page that was read, by page number.
using ReaderInfoPageMap = std::map<std::uint8_t, std::array<std::uint8_t, 30>>;

class QSDM_ReaderConfigFile : public ReaderFileDocument {
public:
    QSDM_ReaderConfigFile() = default;

    // 0, or a negative QsdmError: -121 missing reader or file name, or a port library
    // function missing; -106, -119 building an element; -133 the file could not be written;
    // the result of the reader's StoreConfigImages.
    int WriteFile(QSDM_DataBase* reader, const char* fileName) override;
    // ReadFile (ReaderFileDocument) answers besides: the engine's errors of a missing element
    // (-203, -204, -109); -209, -207, -208; or the result of the reader's LoadConfigImages. A
    // failed read leaves in the reader what the steps before the failure set.
    // Adds the "reader-info" element of the pages set with SetReaderInfo below `root`.
    int WriteReaderInfo(QSDM_DataBase* reader, XmlTreeItem* root);

    // With pages set, WriteFile also writes the reader-info element.
    void SetReaderInfo(std::optional<ReaderInfoPageMap> pages) { readerInfo_ = std::move(pages); }
    void SetComment(std::string comment) { comment_ = std::move(comment); }
    void SetProgramName(std::string name) { programName_ = std::move(name); }
    void SetProgramVersion(std::string version) { programVersion_ = std::move(version); }

    // What the last ReadFile found.
    const std::string& GetComment() const { return comment_; }
    const std::string& GetHostAddress() const { return hostAddress_; }
    const std::string& GetPortNumber() const { return portNumber_; }
    const std::string& GetCommunicationMode() const { return communicationMode_; }

private:
    int ReadElements(QSDM_DataBase* reader, XmlTreeItem* holder) override;

    std::optional<ReaderInfoPageMap> readerInfo_;
    std::string comment_;
    std::string programName_;
    std::string programVersion_;
    std::string hostAddress_;
    std::string portNumber_;
    std::string communicationMode_;
};
