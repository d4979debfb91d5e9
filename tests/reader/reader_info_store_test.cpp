// The reader-information record page by page and all pages at once, and the diagnostic record.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/reader/test_reader.h"

namespace {

using Page = std::array<std::uint8_t, 30>;

// A page whose byte i is first + i.
Page Pattern(std::uint8_t first) {
    // The cast wraps past 0xFF, although no pattern used here reaches it: 0xA0 + 29 = 0xBD.
    Page page;
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<std::uint8_t>(first + i);
    }
    return page;
}

// Page 0x00 of a reader of `type` (low byte 4, assembly byte 14).
Page PageZero(std::uint32_t type) {
    // The type is split between byte 4 and byte 14: 607 = 0x25F gives 0x5F at byte 4 and 0x02 at
    // byte 14.
    Page page = Pattern(0x10);
    page[4] = static_cast<std::uint8_t>(type & 0xFF);
    page[14] = static_cast<std::uint8_t>(type >> 8);
    return page;
}

struct Entry {
    std::uint8_t page;
    Page data;
};

// An all-pages answer: a count, then page number and data of each entry.
std::vector<std::uint8_t> AllPages(const std::vector<Entry>& entries) {
    // Each entry takes 31 bytes, so two entries give 1 + 2 * 31 = 63 bytes. The count byte wraps
    // above 255.
    std::vector<std::uint8_t> answer{static_cast<std::uint8_t>(entries.size())};
    for (const Entry& entry : entries) {
        answer.push_back(entry.page);
        answer.insert(answer.end(), entry.data.begin(), entry.data.end());
    }
    return answer;
}

// The comparison checks count bytes of a record field against the page starting at offset from.
bool Starts(const std::uint8_t* field, const Page& page, int from, int count) {
    return std::equal(field, field + count, page.begin() + from);
}

TEST(ReaderInfoRecord, StartsClearedWithAllTransponderTypes) {
    TestReader reader;
    const ReaderInfo& info = reader.GetReaderInfo();
    // The record's byte size is part of what the test pins down.
    EXPECT_EQ(sizeof(ReaderInfo), 398u);
    // A fresh record has every transponder type byte set to 0xFF and an empty firmware version.
    EXPECT_TRUE(std::all_of(std::begin(info.transponderTypes), std::end(info.transponderTypes),
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(info.rfcFirmwareVersion[0], 0);
    ASSERT_EQ(reader.SetReaderType(42), 0);
    // SetReaderType leaves the record's own type at 0. Only page 0x00 sets that type.
    EXPECT_EQ(info.GetReaderType(), 0u);
}

TEST(ReaderInfoRecord, EachPageKeepsItsBytesInItsField) {
    struct Case {
        std::uint8_t page;
        // The captureless lambdas convert to this function pointer. The unary + turns each array
        // field into a pointer.
        const std::uint8_t* (*field)(const ReaderInfo&);
        int from;
        int count;
    };
    // A nonzero from means the page's leading bytes go to a shared field: two bytes for pages 0x40
    // and 0x41, one byte for the LAN and WLAN pages.
    const Case cases[] = {
        {0x01, [](const ReaderInfo& i) { return +i.accFirmwareVersion; }, 0, 7},
        {0x02, [](const ReaderInfo& i) { return +i.usbFirmwareVersion; }, 0, 4},
        {0x04, [](const ReaderInfo& i) { return +i.additionalFirmwareInfo; }, 0, 11},
        {0x06, [](const ReaderInfo& i) { return +i.keyboardControllerInfo; }, 0, 8},
        {0x08, [](const ReaderInfo& i) { return +i.transponderTypes; }, 0, 14},
        {0x12, [](const ReaderInfo& i) { return +i.rfcCpuInfo; }, 0, 8},
        {0x40, [](const ReaderInfo& i) { return +i.readableConfigPages; }, 2, 16},
        {0x41, [](const ReaderInfo& i) { return +i.writableConfigPages; }, 2, 16},
        {0x50, [](const ReaderInfo& i) { return +i.lanMacAddress; }, 1, 7},
        {0x52, [](const ReaderInfo& i) { return +i.lanNetmask; }, 1, 20},
        {0x54, [](const ReaderInfo& i) { return +i.wlanMacAddress; }, 1, 6},
        {0x57, [](const ReaderInfo& i) { return +i.wlanGateway; }, 1, 20},
        {0x60, [](const ReaderInfo& i) { return +i.ioCapabilities; }, 0, 3},
        {0x80, [](const ReaderInfo& i) { return +i.deviceInfo; }, 0, 18},
        {0x81, [](const ReaderInfo& i) { return +i.scannerId; }, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.page});
        TestReader reader;
        const Page page = Pattern(0x40);
        EXPECT_EQ(reader.StoreReaderInfo(c.page, page), 0);
        const ReaderInfo& info = reader.GetReaderInfo();
        EXPECT_TRUE(Starts(c.field(info), page, c.from, c.count));
        EXPECT_TRUE(info.WasRead(c.page));
    }
}

// Pages 0x40 and 0x41 share configPageCount, and pages 0x51 and 0x53 share lanFlags. In each pair
// the later store overwrites the shared bytes, while each page's own field keeps its data.
TEST(ReaderInfoRecord, PagesThatShareBytes) {
    TestReader reader;
    const Page first = Pattern(0x10);
    const Page second = Pattern(0x90);
    reader.StoreReaderInfo(0x40, first);
    reader.StoreReaderInfo(0x41, second);
    const ReaderInfo& info = reader.GetReaderInfo();
    EXPECT_TRUE(Starts(info.configPageCount, second, 0, 2));
    EXPECT_TRUE(Starts(info.readableConfigPages, first, 2, 16));

    reader.StoreReaderInfo(0x51, first);
    EXPECT_EQ(info.lanFlags, first[0]);
    reader.StoreReaderInfo(0x53, second);
    EXPECT_EQ(info.lanFlags, second[0]);
    EXPECT_TRUE(Starts(info.lanAddress, first, 1, 20));
    EXPECT_TRUE(Starts(info.lanGateway, second, 1, 20));
}

// The 30 bytes of page 0x00 fill rfcFirmwareVersion with bytes 0 to 14 and the start of
// accFirmwareVersion with bytes 15 to 17. Page 0x01 later replaces accFirmwareVersion but leaves
// rfcFirmwareVersion as it was.
TEST(ReaderInfoRecord, PageZeroSetsTheTypeAndSpillsIntoPageOne) {
    TestReader reader;
    const Page zero = PageZero(42);
    EXPECT_EQ(reader.StoreReaderInfo(0x00, zero), 0);
    const ReaderInfo& info = reader.GetReaderInfo();
    EXPECT_EQ(info.GetReaderType(), 42u);
    EXPECT_EQ(reader.GetReaderType(), 42u);
    EXPECT_EQ(info.readerTypeApplied, 1);
    EXPECT_TRUE(Starts(info.rfcFirmwareVersion, zero, 0, 15));
    EXPECT_TRUE(Starts(info.accFirmwareVersion, zero, 15, 3));
    // The protocol data keep the page's 18 bytes where the software version lies.
    EXPECT_TRUE(std::equal(zero.begin(), zero.begin() + 18,
                           reader.Image(kMemoryProtocolData).begin() + 5 * 32));

    const Page one = Pattern(0xA0);
    reader.StoreReaderInfo(0x01, one);
    EXPECT_TRUE(Starts(info.accFirmwareVersion, one, 0, 7));
    EXPECT_TRUE(Starts(info.rfcFirmwareVersion, zero, 0, 15));
}

TEST(ReaderInfoRecord, PageZeroOfAnUnknownTypeEndsTheAnswer) {
    TestReader reader;
    const std::vector<std::uint8_t> answer = AllPages({{0x00, PageZero(0x7F)}, {0x12, Pattern(1)}});
    // Type 0x7F has no row, so storing stops with -122. Page 0x00 counts as read while
    // readerTypeApplied stays 0, and the later page 0x12 is never stored.
    EXPECT_EQ(reader.StoreReaderInfo(0xFF, answer), -122);
    EXPECT_EQ(reader.GetLastErrorCode(), -122);
    const ReaderInfo& info = reader.GetReaderInfo();
    EXPECT_TRUE(info.WasRead(0x00));
    EXPECT_EQ(info.readerTypeApplied, 0);
    EXPECT_FALSE(info.WasRead(0x12));
}

TEST(ReaderInfoRecord, AllPagesResetTheRecordAndLaterPagesSeeTheNewType) {
    TestReader reader;
    reader.StoreReaderInfo(0x12, Pattern(1));
    reader.StoreReaderInfo(0x08, Pattern(1));
    // An all-pages answer with no entries still resets the record. Afterwards it equals a freshly
    // Reset ReaderInfo byte for byte.
    EXPECT_EQ(reader.StoreReaderInfo(0xFF, AllPages({})), 0);
    ReaderInfo cleared;
    cleared.Reset();
    EXPECT_EQ(std::memcmp(&reader.GetReaderInfo(), &cleared, sizeof cleared), 0);

    Page zero = PageZero(607);
    ASSERT_EQ(zero[4], 0x5F);
    const Page decoder = Pattern(0x30);
    // Page 0x00 comes first in this answer, so page 0x03 in the same answer is already handled
    // under type 607's rule. That rule keeps 4 bytes and leaves byte 4 at 0.
    EXPECT_EQ(reader.StoreReaderInfo(0xFF, AllPages({{0x00, zero}, {0x03, decoder}})), 0);
    const ReaderInfo& info = reader.GetReaderInfo();
    EXPECT_EQ(reader.GetReaderType(), 607u);
    EXPECT_TRUE(Starts(info.decoderInfo, decoder, 0, 4));
    EXPECT_EQ(info.decoderInfo[4], 0);
}

// Page 0x03 keeps 0, 4 or 6 bytes depending on the type. With 0 it is not even marked as read.
TEST(ReaderInfoRecord, DecoderPageBytesDependOnTheReaderType) {
    struct Case {
        std::uint32_t type;
        int kept;  // 0: not stored at all
    };
    // For each type, all six checked bytes must be either the page's bytes or 0.
    for (const Case c : {Case{41, 0}, Case{93, 4}, Case{83, 6}, Case{140, 4}, Case{13, 0}}) {
        SCOPED_TRACE(c.type);
        TestReader reader;
        ASSERT_EQ(reader.SetReaderType(c.type), 0);
        const Page page = Pattern(0x70);
        EXPECT_EQ(reader.StoreReaderInfo(0x03, page), 0);
        const ReaderInfo& info = reader.GetReaderInfo();
        EXPECT_EQ(info.WasRead(0x03), c.kept > 0);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(info.decoderInfo[i], i < c.kept ? page[i] : 0) << i;
        }
    }
}

TEST(ReaderInfoRecord, HardwarePageFrequency) {
    struct Case {
        std::uint32_t type;
        bool valid;
        std::uint8_t frequency;  // byte 6 after the store
    };
    // The page sets byte 1 to 0x03 and byte 6 to 0x77, and the expected results depend on the
    // type. Type 55 marks the frequency valid and replaces byte 6 with 2. Type 91 marks it valid
    // but keeps 0x77. Types 42 and 93 keep 0x77 without marking it valid.
    Page page = Pattern(0);
    page[1] = 0x03;
    page[6] = 0x77;
    for (const Case c :
         {Case{55, true, 2}, Case{42, false, 0x77}, Case{93, false, 0x77}, Case{91, true, 0x77}}) {
        SCOPED_TRACE(c.type);
        TestReader reader;
        ASSERT_EQ(reader.SetReaderType(c.type), 0);
        reader.StoreReaderInfo(0x10, page);
        EXPECT_EQ(reader.GetReaderInfo().frequencyValid, c.valid ? 1 : 0);
        EXPECT_EQ(reader.GetReaderInfo().additionalHardwareInfo[6], c.frequency);
    }
}

TEST(ReaderInfoRecord, PeripheralDeviceListIsBoundedByItsField) {
    TestReader reader;
    // The list holds a count of 2, followed by two pairs of device type and bus address.
    Page list{};
    list[0] = 2;
    list[1] = 1;
    list[2] = 0x21;
    list[3] = 3;
    list[4] = 0x22;
    reader.StoreReaderInfo(0x61, list);
    const ReaderInfo& info = reader.GetReaderInfo();
    EXPECT_TRUE(Starts(info.peripheralDeviceList, list, 0, 5));

    // A count of 0 leaves the list and its flag alone.
    reader.StoreReaderInfo(0x61, Page{});
    EXPECT_TRUE(Starts(info.peripheralDeviceList, list, 0, 5));
    EXPECT_TRUE(info.WasRead(0x61));

    // More devices than the field holds: the first ten, counted as ten.
    Page many = Pattern(0);
    // The count of 14 is capped at kMaxPeripheralDevices, and only 20 bytes of pairs are copied.
    // deviceInfo, which follows in the record, stays 0.
    many[0] = 14;
    reader.StoreReaderInfo(0x61, many);
    EXPECT_EQ(info.peripheralDeviceList[0], ReaderInfo::kMaxPeripheralDevices);
    EXPECT_TRUE(std::equal(info.peripheralDeviceList + 1, info.peripheralDeviceList + 21,
                           many.begin() + 1));
    EXPECT_EQ(info.deviceInfo[0], 0);
}

TEST(ReaderInfoRecord, AnAnswerShorterThanItsCountStoresWhatItHolds) {
    TestReader reader;
    std::vector<std::uint8_t> answer = AllPages({{0x12, Pattern(1)}, {0x15, Pattern(2)}});
    // The count claims 200 entries, but after the cut the answer holds 1 + 31 + 21 bytes. The
    // complete first entry is stored, the cut-short second is skipped, and the call still returns
    // 0.
    answer[0] = 200;
    answer.erase(answer.end() - 10, answer.end());  // the second entry is cut short
    EXPECT_EQ(reader.StoreReaderInfo(0xFF, answer), 0);
    const ReaderInfo& info = reader.GetReaderInfo();
    EXPECT_TRUE(info.WasRead(0x12));
    EXPECT_FALSE(info.WasRead(0x15));

    // A single page cut short keeps its bytes and zeros for the rest.
    const Page one = Pattern(0x50);
    // Three bytes of page 0x01 are stored, and the rest of its field is zeroed.
    reader.StoreReaderInfo(0x01, std::span(one).first(3));
    EXPECT_TRUE(Starts(info.accFirmwareVersion, one, 0, 3));
    EXPECT_EQ(info.accFirmwareVersion[3], 0);
    EXPECT_EQ(reader.StoreReaderInfo(0xFF, {}), 0);
}

TEST(DiagnosticRecord, ModesKeepTheirBytesAndAllModesClearFirst) {
    TestReader reader;
    DiagnosticInfo record{};
    const Page one = Pattern(0x01);
    const Page four = Pattern(0x40);
    EXPECT_EQ(reader.StoreDiagnosticData(0x01, one, &record), 0);
    EXPECT_EQ(reader.StoreDiagnosticData(0x04, four, &record), 0);
    // Each mode has its own field, and modeRead is indexed by mode - 1, so mode 4 sets
    // modeRead[3]. anyModeRead marks that at least one mode was stored.
    EXPECT_TRUE(Starts(record.mode01, one, 0, 2));
    EXPECT_TRUE(Starts(record.mode04, four, 0, 2));
    EXPECT_EQ(record.modeRead[0], 1);
    EXPECT_EQ(record.modeRead[3], 1);
    EXPECT_EQ(record.anyModeRead, 1);

    const Page five = Pattern(0x50);
    // The all-modes answer clears the whole record first, so mode01 and its flag go back to 0.
    // Entry 0x05 keeps only 3 bytes under the default type, and the call returns 0 despite the
    // 0x99 entry.
    EXPECT_EQ(reader.StoreDiagnosticData(0xFF, AllPages({{0x05, five}, {0x99, five}}), &record), 0);
    EXPECT_EQ(record.mode01[0], 0);
    EXPECT_EQ(record.modeRead[0], 0);
    EXPECT_TRUE(Starts(record.mode05, five, 0, 3));
    EXPECT_EQ(record.mode05[3], 0);

    // Under type 94, mode 0x05 keeps 12 bytes. A null record pointer makes the call return -121.
    ASSERT_EQ(reader.SetReaderType(94), 0);
    reader.StoreDiagnosticData(0x05, five, &record);
    EXPECT_TRUE(Starts(record.mode05, five, 0, 12));
    EXPECT_EQ(reader.StoreDiagnosticData(0x05, five, nullptr), -121);
}

}  // namespace
