/*
 * Loads a port library on demand and fills its entry table lazily: the table is created on the
 * first look-up after a successful load, and each slot keeps its entry once found.
 */
#include "datamodel/port_library.h"

template <typename Table>
bool PortLibraryBinding<Table>::Load() {
    if (!library_) {
        library_ = platform::SharedLibrary::Open(path_ != nullptr ? path_ : defaultFileName_);
    }
    return library_.has_value();
}

template <typename Table>
QSDM_EntryPoint PortLibraryBinding<Table>::Entry(int functionId) {
    if (!library_) {
        return nullptr;
    }
    if (!table_) {
        table_ = std::make_unique<Table>();
    }
    // The index of the matching ID in the name table is also its slot in the entry table.
    for (std::size_t i = 0; i < entryNames_.size(); ++i) {
        if (entryNames_[i].functionId != functionId) {
            continue;
        }
        QSDM_EntryPoint& entry = table_->entries[i];
        if (entry == nullptr) {
            entry = reinterpret_cast<QSDM_EntryPoint>(library_->Entry(entryNames_[i].name));
        }
        return entry;
    }
    return nullptr;
}

template class PortLibraryBinding<CommFunctionTable>;
template class PortLibraryBinding<UsbFunctionTable>;
