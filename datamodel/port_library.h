// The run-time binding of one of the maker's port libraries (serial, USB or TCP/IP): the
// library is loaded on first use, from its optional path or else by its default file name (the
// copy the program has already loaded, wherever the loader found it, else the file in the
// program's own library folders; never through the loader's search path, see
// platform/library_loader.h), and each entry is looked up by name the first time its function
// ID is asked for. A failed load or look-up is tried again on the next call. The library stays
// loaded until the binding is destroyed.
//
// Thread-safety: none; one binding is used by one thread at a time (the reader object's).
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "datamodel/port_library_tables.h"
#include "platform/library_loader.h"

template <typename Table>
class PortLibraryBinding {
public:
    using EntryNames = std::array<PortLibraryEntryName, Table::kEntryCount>;

    // `defaultFileName` and `entryNames` must outlive the binding; `baseFunctionId` is the
    // first of the library's 100 function IDs.
    PortLibraryBinding(const char* defaultFileName, int baseFunctionId,
                       const EntryNames& entryNames)
        : defaultFileName_(defaultFileName),
          baseFunctionId_(baseFunctionId),
          entryNames_(entryNames) {}

    // Whether `functionId` lies in the library's range (base to base + 99).
    bool Covers(int functionId) const {
        return functionId >= baseFunctionId_ && functionId <= baseFunctionId_ + 99;
    }

    bool IsLoaded() const { return library_.has_value(); }

    // Loads the library unless it is loaded; false when that fails.
    bool Load();

    // The entry point of `functionId`, looked up in the loaded library on first use; null
    // when the library is not loaded, the ID names no entry, or the library lacks the entry.
    QSDM_EntryPoint Entry(int functionId);

    // A file to load instead of the default one (a bare file name is looked for as the default
    // one is); null for the default. Not owned.
    void SetPath(const char* path) { path_ = path; }

private:
    const char* defaultFileName_;
    int baseFunctionId_;
    const EntryNames& entryNames_;
    const char* path_ = nullptr;
    std::unique_ptr<Table> table_;
    std::optional<platform::SharedLibrary> library_;  // unloaded before the table is freed
};

extern template class PortLibraryBinding<CommFunctionTable>;
extern template class PortLibraryBinding<UsbFunctionTable>;
