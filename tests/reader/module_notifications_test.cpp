// The reader module's entry points for what a reader sends on its own: what each stores, and
// which callback it calls with which arguments.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/error_codes.h"
#include "datamodel/table_ids.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "tests/datamodel/transponder_record_fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using transponder_records::Hex;

// What a callback was called with.
struct Call {
    // Tags which recorder made the entry: 1 for OnStatus, 2 for OnSender, 101 for OnPlain. A test
    // can then tell which callback form the module picked as well as its arguments.
    int kind;
    void* user;
    int status;
    int controlByte;
    std::string sender;
    int port;
    // The defaulted comparison checks every field, so EXPECT_EQ on two vectors of calls checks
    // their order, count and arguments together.
    bool operator==(const Call&) const = default;
};

// A function-local static lets the free callbacks, which only get a user pointer, record into one
// list that every test reads; SetUp and the tests clear it before each check.
std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
}

void OnStatus(void* user, int status, int controlByte) {
    Calls().push_back({1, user, status, controlByte, "", 0});
}
// A null address is recorded as "(null)", so a test can tell a null sender from an empty string.
void OnSender(void* user, int status, int controlByte, const char* address, int port) {
    Calls().push_back(
        {2, user, status, controlByte, address == nullptr ? "(null)" : address, port});
}
// The plain form carries no user pointer, so the entry gets nullptr and an empty sender, which is
// what the expected 101 entries spell out.
void OnPlain(int status, int controlByte) {
    Calls().push_back({101, nullptr, status, controlByte, "", 0});
}

// Joins the parts in the order given; the tests use it to put a header in front of record bytes.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class ModuleNotifications : public ::testing::Test {
protected:
    // Both tables are sized to four entries, so a notification announcing five records overflows
    // at the fourth. The status callback gets `this` as its user pointer, which StatusCall
    // expects.
    void SetUp() override {
        Calls().clear();
        // Notify uses this handle to address the module's own reader, and
        // AnotherReadersHandleChangesNothing derives a foreign handle from it.
        ASSERT_GT(handle(), 0);
        ASSERT_EQ(module_.ResizeTable(kTableBufferedRead, 4), 0);
        ASSERT_EQ(module_.ResizeTable(kTableIso, 4), 0);
        module_.SetAsyncTask(AsyncTaskRecord::WithStatus(OnStatus, this));
    }

    // The const_cast lets this const accessor reach GetReaderHandle on the module.
    int handle() const { return const_cast<QSDM_VRXReaderModule&>(module_).GetReaderHandle(); }
    // Reads `count` bytes of the value named by an access-code string and fails the test with that
    // code if the read does not return 0.
    Bytes Field(const char* ac, int count) {
        Bytes bytes(static_cast<std::size_t>(count));
        EXPECT_EQ(module_.GetDataById(ac, bytes.data(), count), 0) << ac;
        return bytes;
    }
    // Sends `data` through the entry point for `controlByte`. 0xB0 goes to the async inventory
    // entry with mode 2 and no sender, and any unlisted byte goes to 0x77. A readerHandle of 0
    // means the module's own handle.
    int Notify(std::uint8_t controlByte, int status, const Bytes& data,
               const char* sender = "192.168.10.10", int port = 4711, int readerHandle = 0) {
        const int h = readerHandle == 0 ? handle() : readerHandle;
        const int length = static_cast<int>(data.size());
        switch (controlByte) {
            case 0xB0:
                return module_.OnAsyncInventoryResponse(h, 2, status, data.data(), length);
            case 0x22:
                return module_.OnNotification0x22(h, 0, status, data.data(), length, sender, port);
            case 0x6E:
                return module_.OnNotification0x6E(h, 0, status, data.data(), length, sender, port);
            case 0x74:
                return module_.OnNotification0x74(h, 0, status, data.data(), length, sender, port);
            default:
                return module_.OnNotification0x77(h, 0, status, data.data(), length, sender, port);
        }
    }
    // The entry the status callback leaves when the module calls back with `status` for
    // `controlByte`.
    Call StatusCall(int status, int controlByte) { return {1, this, status, controlByte, "", 0}; }

    QSDM_VRXReaderModule module_;
};

const Bytes kTwoEpcRecords =
    Cat({transponder_records::kRecord22Epc, transponder_records::kRecord22Epc});

// The header is a flags byte, then a second flags byte when bit 7 is set, then a two-byte count. A
// zero count gives no callback, and a failing status stores nothing but still calls back. A
// cut-short read keeps the records that fit, returns the error and does not call back. Five
// announced records stop at four entries with kQsdmErrArrayBoundary.
TEST_F(ModuleNotifications, BufferedReadNotificationFillsTableOne) {
    struct Case {
        const char* name;
        int status;
        Bytes data;
        int result;
        int fill;
        bool calledBack;
    };
    const std::vector<Case> cases = {
        {"two records", 0x00, Cat({Hex("01 00 02"), kTwoEpcRecords}), 0, 2, true},
        {"second flags byte", 0x84, Cat({Hex("81 00 00 01"), transponder_records::kRecord22Epc}), 0,
         1, true},
        {"count 0", 0x00, Hex("01 00 00"), 0, 0, false},
        {"status without records", 0x92, Cat({Hex("01 00 02"), kTwoEpcRecords}), 0, 0, true},
        {"no data", 0x00, {}, 0, 0, true},
        {"header cut short", 0x00, Hex("81 00 01"), kQsdmErrNoProtocolData, 0, false},
        {"records cut short", 0x00, Cat({Hex("01 00 03"), kTwoEpcRecords}), kQsdmErrNoProtocolData,
         2, false},
        {"more records than entries", 0x00,
         Cat({Hex("01 00 05"), kTwoEpcRecords, kTwoEpcRecords, kTwoEpcRecords}),
         kQsdmErrArrayBoundary, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().clear();
        // Each case starts from an empty table, so the fill counts only what this case stored.
        module_.ClearTable(kTableBufferedRead, 0);
        EXPECT_EQ(Notify(0x22, c.status, c.data), c.result);
        EXPECT_EQ(module_.GetTableFill(kTableBufferedRead), c.fill);
        EXPECT_EQ(Calls(), c.calledBack ? std::vector<Call>{StatusCall(c.status, 0x22)}
                                        : std::vector<Call>{});
        // The last error code follows the return value, including 0 after a successful case.
        EXPECT_EQ(module_.GetLastErrorCode(), c.result);
    }
    // The flags and count as the 0x22 command leaves them; no stale second flags byte.
    EXPECT_EQ(Notify(0x22, 0x00, Hex("81 10 00 00")), 0);
    EXPECT_EQ(Notify(0x22, 0x00, Cat({Hex("01 00 02"), kTwoEpcRecords})), 0);
    EXPECT_EQ(Field("03 10 18 02 02 00 00", 2), Hex("01 00"));
    EXPECT_EQ(Field("03 10 18 05 02 00 00", 2), Hex("00 02"));
    std::string epc;
    // Index 1 is the second of the two records just stored.
    ASSERT_EQ(module_.GetTableValue(1, kTableBufferedRead, TableDataId::Epc, &epc), 0);
    EXPECT_FALSE(epc.empty());
}

// One input byte becomes one buffered-read record, with the flags field reading 80 01. The
// callback is reported under control byte 0x22, not 0x74.
TEST_F(ModuleNotifications, InputEventsArriveAsOneBufferedRecord) {
    EXPECT_EQ(Notify(0x74, 0x00, Hex("A5")), 0);
    EXPECT_EQ(module_.GetTableFill(kTableBufferedRead), 1);
    std::uint8_t input = 0;
    ASSERT_EQ(module_.GetTableValue(0, kTableBufferedRead, TableDataId::InputEventsByte1, &input),
              0);
    EXPECT_EQ(input, 0xA5);
    EXPECT_EQ(Field("03 10 18 02 02 00 00", 2), Hex("80 01"));
    // Reported as buffered-read data; a failed status empties the table.
    EXPECT_EQ(Notify(0x74, 0x84, Hex("A5")), 0);
    EXPECT_EQ(module_.GetTableFill(kTableBufferedRead), 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{StatusCall(0, 0x22), StatusCall(0x84, 0x22)}));
}

// Only a 17-byte report under status 0 is stored, byte for byte, at the 17-byte field. A 16-byte
// report records the status byte and makes no call, which is why only two calls are expected.
TEST_F(ModuleNotifications, StatusReportNeedsSeventeenBytes) {
    const Bytes report = Hex("00 00 00 01 12 34 56 78 FF FF FF FE 00 01 00 00 5A");
    EXPECT_EQ(Notify(0x77, 0x00, report), 0);
    EXPECT_EQ(Field("03 10 38 00 17 00 00", 17), report);  // big-endian values, as received
    // 16 bytes: the status is recorded, nothing else happens.
    EXPECT_EQ(Notify(0x77, 0x12, Bytes(report.begin(), report.end() - 1)), 0);
    EXPECT_EQ(module_.GetLastStatusByte(), 0x12);
    // Another status: called back, nothing stored.
    EXPECT_EQ(Notify(0x77, 0x84, Bytes(17, 0xEE)), 0);
    // The 0xEE bytes sent with status 0x84 left the stored report unchanged.
    EXPECT_EQ(Field("03 10 38 00 17 00 00", 17), report);
    EXPECT_EQ(Calls(), (std::vector<Call>{StatusCall(0, 0x77), StatusCall(0x84, 0x77)}));
}

// The data's size chooses the mode: 2 bytes are mode 1, 6 bytes are mode 6, and otherwise the
// first byte is the mode and the rest is the block. The trailing 00 in each expected block shows
// the unused rest of the 31 bytes is zeroed.
TEST_F(ModuleNotifications, DiagnosticNotificationBySize) {
    struct Case {
        const char* name;
        Bytes data;
        std::uint8_t mode;
        Bytes block;  // the first bytes of the 31-byte block
    };
    const std::vector<Case> cases = {
        {"two bytes are mode 1", Hex("12 34"), 0x01, Hex("12 34 00")},
        {"six bytes are mode 6", Hex("01 02 03 04 05 06"), 0x06, Hex("01 02 03 04 05 06 00")},
        {"mode byte first", Hex("04 AA BB"), 0x04, Hex("AA BB 00")},
        {"31 bytes", Cat({Hex("07"), Bytes(30, 0x77)}), 0x07, Bytes(30, 0x77)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Notify(0x6E, 0x00, c.data), 0);
        EXPECT_EQ(Field("03 10 07 00 01 00 00", 1), Bytes{c.mode});
        EXPECT_EQ(Field("03 10 07 01 31 00 00", static_cast<int>(c.block.size())), c.block);
    }
    // Index 29 is the last of the thirty 0x77 bytes of the final case.
    EXPECT_EQ(module_.GetDiagnosticInfo().mode07[29], 0x77);
    // The mode 4 bytes AA BB from the third case were wiped when the fourth case arrived.
    EXPECT_EQ(module_.GetDiagnosticInfo().mode04[0], 0x00);  // cleared by each notification

    // 32 to 35 bytes: the record is cleared, no block stored, still called back.
    Calls().clear();
    // 33 bytes fit none of the sizes above, so the mode reads 0 and the mode 7 block is cleared.
    EXPECT_EQ(Notify(0x6E, 0x00, Bytes(33, 0x01)), 0);
    EXPECT_EQ(module_.GetDiagnosticInfo().mode07[29], 0x00);
    EXPECT_EQ(Field("03 10 07 00 01 00 00", 1), Bytes{0x00});
    EXPECT_EQ(Calls(), std::vector<Call>{StatusCall(0, 0x6E)});
}

// Under status 0x84 the notification holds four header bytes, a count and 31-byte entries (a mode
// byte plus 30 bytes). It is stored from block 160 of 32-byte blocks, so the first entry starts at
// 160*32+5 = 5125. 32 entries end at 5125+32*31 = 6117 within the 6144 bytes of that memory, while
// a 33rd would end at 6148, so 40 entries keep 32.
TEST_F(ModuleNotifications, DiagnosticAllModesAreBoundedByCountDataAndMemory) {
    const auto entry = [](std::uint8_t mode) { return Cat({Bytes{mode}, Bytes(30, mode)}); };
    constexpr int kFirstEntryAddress = 160 * 32 + 5;
    struct Case {
        const char* name;
        std::uint8_t announced;
        int present;
        int kept;
    };
    const std::vector<Case> cases = {
        {"as announced", 2, 2, 2},      {"fewer announced", 1, 2, 1},
        {"fewer present", 3, 2, 2},     {"last one cut short", 2, 2, 1},  // its last byte missing
        {"memory 10 ends", 40, 40, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data = Cat({Hex("DE AD BE EF"), Bytes{c.announced}});
        for (int i = 0; i < c.present; ++i) {
            // Only the first entry has mode 0x07; the others get 0x21, 0x22 and so on, so mode07
            // can only have come from the first.
            data = Cat({data, entry(static_cast<std::uint8_t>(i == 0 ? 0x07 : 0x20 + i))});
        }
        // Dropping the last byte leaves the second entry incomplete, so the kept count falls from
        // 2 to 1.
        if (std::string(c.name) == "last one cut short") {
            data.pop_back();
        }
        EXPECT_EQ(Notify(0x6E, 0x84, data), 0);
        EXPECT_EQ(Field("03 10 160 00 04 00 00", 4), Hex("DE AD BE EF"));
        // 0xFF in the mode field marks this all-modes form, unlike the single-mode sizes above.
        EXPECT_EQ(Field("03 10 07 00 01 00 00", 1), Bytes{0xFF});
        EXPECT_EQ(Field("03 10 160 04 01 00 00", 1), Bytes{static_cast<std::uint8_t>(c.kept)});
        Bytes first(31);
        ASSERT_EQ(module_.GetData(kFirstEntryAddress, first.data(), 31, kMemoryProtocolData), 0);
        EXPECT_EQ(first, entry(0x07));
        EXPECT_EQ(module_.GetDiagnosticInfo().mode07[0], 0x07);
    }
}

// Mode 2 empties the ISO table before storing and mode 1 appends. Status 0x94 still stores its
// record, so the table holds 2 after the second call.
TEST_F(ModuleNotifications, AsyncInventoryRoundsClearThenAppend) {
    const Bytes first = Hex("01 03 00 E0 04 01 00 12 34 56 78");
    const Bytes second = Hex("01 03 00 E0 04 01 00 9A BC DE F0");
    // Kind 2 wants a sender, which an inventory answer has not.
    module_.SetAsyncTask(AsyncTaskRecord::WithSender(OnSender, this));
    // No call is recorded, because the sender form needs an address and this entry point passes
    // none.
    EXPECT_EQ(module_.OnAsyncInventoryResponse(handle(), 2, 0x94, first.data(), 11), 0);
    EXPECT_TRUE(Calls().empty());
    module_.SetAsyncTask(AsyncTaskRecord::WithStatus(OnStatus, this));
    EXPECT_EQ(module_.OnAsyncInventoryResponse(handle(), 1, 0x00, second.data(), 11), 0);
    EXPECT_EQ(module_.GetTableFill(kTableIso), 2);
    EXPECT_EQ(Field("03 10 08 00 01 00 00", 1), Bytes{0x01});
    // A new round starts from an empty table.
    EXPECT_EQ(module_.OnAsyncInventoryResponse(handle(), 2, 0x00, second.data(), 11), 0);
    EXPECT_EQ(module_.GetTableFill(kTableIso), 1);
    Bytes serial(8);
    ASSERT_EQ(module_.GetTableValue(0, kTableIso, TableDataId::SerialNumber, serial.data(), 8), 0);
    // The serial number is the last eight bytes of the 11-byte record.
    EXPECT_EQ(serial, Hex("E0 04 01 00 9A BC DE F0"));

    // 0x95: the transponder's error byte, nothing stored in the table.
    EXPECT_EQ(module_.OnAsyncInventoryResponse(handle(), 2, 0x95, Hex("0F").data(), 1), 0);
    EXPECT_EQ(Field("03 10 11 25 01 00 00", 1), Bytes{0x0F});
    EXPECT_EQ(module_.GetTableFill(kTableIso), 1);
    // A record cut short: the store's error, no callback.
    Calls().clear();
    // Six of the eleven bytes cut the record short, so the store's error comes back and no call is
    // made.
    EXPECT_EQ(module_.OnAsyncInventoryResponse(handle(), 1, 0x00, first.data(), 6),
              kQsdmErrNoProtocolData);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(module_.GetLastErrorCode(), kQsdmErrNoProtocolData);
}

// With 0x02 at field 08 01 and status 0x01, the entry marked as selected loses its mark but stays
// in the table.
TEST_F(ModuleNotifications, NoTransponderInSelectedModeUnmarksTheSelectedEntry) {
    const Bytes record = Hex("01 03 00 E0 04 01 00 12 34 56 78");
    ASSERT_EQ(module_.OnAsyncInventoryResponse(handle(), 2, 0x00, record.data(), 11), 0);
    ASSERT_EQ(module_.SetTableValue(0, kTableIso, TableDataId::IsSelected, true), 0);
    ASSERT_GE(module_.SetDataById("03 10 08 01 01 00 00", std::uint8_t{0x02}), 0);
    EXPECT_EQ(module_.OnAsyncInventoryResponse(handle(), 1, 0x01, Hex("00").data(), 1), 0);
    bool selected = true;
    ASSERT_EQ(module_.GetTableValue(0, kTableIso, TableDataId::IsSelected, &selected), 0);
    EXPECT_FALSE(selected);
    EXPECT_EQ(module_.GetTableFill(kTableIso), 1);
}

// Each of the five entry points gets status 0x84 and 40 bytes that would otherwise store data or
// call back. The whole 6144-byte memory, the table fill and the status byte must all stay as they
// were.
TEST_F(ModuleNotifications, AnotherReadersHandleChangesNothing) {
    const Bytes records = Cat({Hex("01 00 02"), kTwoEpcRecords});
    ASSERT_EQ(Notify(0x22, 0x00, records), 0);
    const auto memory10 = [&] {
        Bytes bytes(6144);
        EXPECT_EQ(module_.GetData(0, bytes.data(), 6144, kMemoryProtocolData), 0);
        return bytes;
    };
    const Bytes before = memory10();
    Calls().clear();
    for (std::uint8_t control : {0xB0, 0x22, 0x6E, 0x74, 0x77}) {
        EXPECT_EQ(Notify(control, 0x84, Bytes(40, 0x01), "10.0.0.1", 1, handle() + 1), 0);
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(module_.GetTableFill(kTableBufferedRead), 2);
    EXPECT_EQ(module_.GetLastStatusByte(), 0x00);
    EXPECT_EQ(memory10(), before);
}

// The six stored bytes are the four address bytes and a big-endian port, for example 10001 =
// 0x2711 and 80 = 0x0050. Only kinds 2 and 101 store them.
TEST_F(ModuleNotifications, CallbackKindsAndTheSenderTheyKeep) {
    int user = 0;
    // Kind 1 keeps no sender.
    EXPECT_EQ(Notify(0x77, 0x84, Bytes(17, 0), "10.1.2.3", 10001), 0);
    EXPECT_EQ(Field("03 10 36 00 06 00 00", 6), Bytes(6, 0));
    // Kind 2: the sender is kept and passed on.
    module_.SetAsyncTask(AsyncTaskRecord::WithSender(OnSender, &user));
    EXPECT_EQ(Notify(0x77, 0x84, Bytes(17, 0), "10.1.2.3", 10001), 0);
    EXPECT_EQ(Field("03 10 36 00 06 00 00", 6), Hex("0A 01 02 03 27 11"));
    // Kind 101: kept, not passed on.
    module_.SetAsyncTask(AsyncTaskRecord::Plain(OnPlain));
    EXPECT_EQ(Notify(0x6E, 0x92, {}, "192.168.0.255", 80), 0);
    EXPECT_EQ(Field("03 10 36 00 06 00 00", 6), Hex("C0 A8 00 FF 00 50"));
    EXPECT_EQ(Calls(), (std::vector<Call>{StatusCall(0x84, 0x77),
                                          {2, &user, 0x84, 0x77, "10.1.2.3", 10001},
                                          {101, nullptr, 0x92, 0x6E, "", 0}}));
    // No kind: nothing is called, nothing kept.
    Calls().clear();
    // An empty record has no kind, so the address stored before stays.
    module_.SetAsyncTask(AsyncTaskRecord{});
    EXPECT_EQ(Notify(0x22, 0x00, Hex("01 00 00"), "1.1.1.1", 1), 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Field("03 10 36 00 06 00 00", 6), Hex("C0 A8 00 FF 00 50"));
}

TEST_F(ModuleNotifications, SenderThatIsNotADottedAddressIsNotStored) {
    module_.SetAsyncTask(AsyncTaskRecord::WithSender(OnSender, nullptr));
    ASSERT_EQ(Notify(0x77, 0x84, Bytes(17, 0), "10.1.2.3", 1), 0);
    for (const char* sender : {"1.2.3.256", "1.2.3", "1.2.3.4.5", "1.2.3.4x", " 1.2.3.4",
                               "+1.2.3.4", "1..2.3", "0001.2.3.4", "::1", "", "host"}) {
        SCOPED_TRACE(sender);
        EXPECT_EQ(Notify(0x77, 0x84, Bytes(17, 0), sender, 2), 0);
        EXPECT_EQ(Field("03 10 36 00 04 00 00", 4), Hex("0A 01 02 03"));
    }
    // A null sender keeps the old address but stores the new port 3, as the 00 03 shows.
    EXPECT_EQ(Notify(0x77, 0x84, Bytes(17, 0), nullptr, 3), 0);
    EXPECT_EQ(Field("03 10 36 00 06 00 00", 6), Hex("0A 01 02 03 00 03"));
}

}  // namespace
