// ReaderFileModule: a file that keeps part of a reader's memory model on disk - the reader
// configuration file and the reader profile file. QSDM_DataBase hands itself to one
// (SerializeConfigModule, SerializeProfileModule); the file reads and writes the reader
// through the memory model's own operations.
//
// The files are XML documents and live with the XML side (xml/reader_config_file.h,
// xml/reader_profile_file.h); the reader object, which sits beside it on the memory model,
// makes them through the makers of ReaderFileKinds that its owner hands it
// (xml/reader_files.h gives the standard ones).
//
// Thread-safety: one thread at a time per module.
#pragma once

#include <memory>

class QSDM_DataBase;

class ReaderFileModule {
public:
    virtual ~ReaderFileModule() = default;

    // Reads the file `fileName` into `reader`: 0 or a negative QsdmError.
    virtual int ReadFile(QSDM_DataBase* reader, const char* fileName) = 0;
    // Writes `reader` into the file `fileName`, which keeps its old contents when the write
    // fails: 0 or a negative QsdmError.
    virtual int WriteFile(QSDM_DataBase* reader, const char* fileName) = 0;
};

// How a reader object makes its file modules: a fresh configuration file for every call of
// SerializeConfigFile, and the profile file that the reader module keeps for its whole life.
// A maker left null means that file is not available (-118).
struct ReaderFileKinds {
    std::unique_ptr<ReaderFileModule> (*makeConfigFile)() = nullptr;
    std::unique_ptr<ReaderFileModule> (*makeProfileFile)() = nullptr;
};
