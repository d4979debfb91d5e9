// The two transponder record parsers on arbitrary answers: the buffered-read records of 0x21,
// 0x22 and 0x74 with arbitrary data-flags bytes, and the ISO inventory records in the plain and
// the flagged format, record after record as the command layer parses them. Neither may read a
// byte beyond the answer, and the position must stay inside it.
//
// Input: a control byte selector and the inventory format (byte 0), the two data-flags bytes
// (bytes 1 and 2), then the answer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "datamodel/buffered_read_table_item.h"
#include "datamodel/iso_table_item.h"
#include "tests/datamodel/test_database.h"

namespace {

constexpr int kMaxRecords = 64;

// Parses records one after another while they succeed and move on.
template <typename Parse>
void ParseRecords(std::size_t size, Parse parse) {
    int position = 0;
    for (int record = 0; record < kMaxRecords; ++record) {
        const int before = position;
        const int result = parse(&position);
        if (position < 0 || static_cast<std::size_t>(position) > size) {
            std::abort();
        }
        if (result < 0 || position == before) {
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    static constexpr std::uint8_t kControlBytes[] = {0x21, 0x22, 0x74, 0x22};
    const std::uint8_t controlByte = kControlBytes[data[0] & 3];
    const bool flaggedFormat = (data[0] & 4) != 0;
    const std::array<std::uint8_t, 2> flags{data[1], data[2]};
    // Exactly the answer's bytes, so that the sanitizer sees any read beyond them.
    const std::vector<std::uint8_t> answer(data + 3, data + size);

    QSDM_BufferedReadTableItem buffered(0, nullptr);
    buffered.InitDefault();
    ParseRecords(answer.size(), [&](int* position) {
        buffered.InitDefault();
        return buffered.ParseRecord(controlByte, answer, flags, position);
    });

    static TestDataBase owner;
    owner.SetDataById(kIsoInventoryFlaggedFormat, flaggedFormat);
    QSDM_IsoTableItem iso(0, &owner);
    iso.InitDefault();
    ParseRecords(answer.size(), [&](int* position) {
        return iso.StoreResponseData(kIsoInventoryRecord, answer, position, 0, 0);
    });
    // The block answers, with bank and block from the flags bytes.
    ParseRecords(answer.size(), [&](int* position) {
        return iso.StoreResponseData(kIsoReadMultipleBlocks, answer, position, flags[0] & 7,
                                     flags[1]);
    });
    std::string text;
    iso.FormatEpc(&text);
    buffered.FormatEpc(&text);
    return 0;
}
