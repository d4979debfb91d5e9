// Where the data bytes of each reader-information page live in the ReaderInfo record, as one
// table that storing a page, copying an answer page by page and printing a page from the
// record all share.
//
// Thread-safety: constant data and functions without state.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "reader/reader_info.h"

using ReaderInfoPageData = std::array<std::uint8_t, kReaderInfoPageSize>;

// Copies the first data.size() bytes of page `page` (at most its 30 data bytes) into the
// record's fields of that page; bytes the record does not keep are skipped. Answers whether
// the record keeps the page at all.
bool CopyPageIntoRecord(ReaderInfo& info, std::uint8_t page, std::span<const std::uint8_t> data);

// The data bytes of page `page` as the record keeps them, zeros where it keeps none.
ReaderInfoPageData PageFromRecord(const ReaderInfo& info, std::uint8_t page);
