/*
 * Resets the ReaderInfo record, tells which pages were stored, and derives the reader type and
 * scanner identifier from the stored bytes.
 */
#include "reader/reader_info.h"

#include <algorithm>
#include <cstring>
#include <iterator>

void ReaderInfo::Reset() {
    *this = ReaderInfo{};
    // The value-initialising assignment zeroes everything first, then page 0x08's field is set to
    // 0xFF until that page is stored.
    std::memset(transponderTypes, 0xFF, sizeof transponderTypes);
}

std::uint32_t ReaderInfo::GetReaderType() const {
    if (!WasRead(0x00)) {
        return 0;
    }
    // For example, assembly 0x01 and low byte 0x5F give 0x015F.
    return (std::uint32_t{readerAssembly} << 8) | readerTypeLow;
}

bool ReaderInfo::WasRead(std::uint8_t page) const {
    const int index = ReaderInfoPageIndex(page);
    // A page that is not in kReaderInfoPages gives -1 and reads as not stored, without indexing
    // pageRead.
    return index >= 0 && pageRead[index] != 0;
}

int ReaderInfoPageIndex(std::uint8_t page) {
    const auto found = std::ranges::find(kReaderInfoPages, page);
    return found == std::end(kReaderInfoPages)
               ? -1
               : static_cast<int>(found - std::begin(kReaderInfoPages));
}

std::string ReaderInfo::GetScannerID() const {
    if (!WasRead(0x81)) {
        return "";
    }
    const auto* text = reinterpret_cast<const char*>(scannerId);
    return std::string(text, std::find(text, text + sizeof scannerId, '\0'));
}
