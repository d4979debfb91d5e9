// A reader object without a reader, with a 4-entry ISO table, for the tests of the request
// builders and answer parsers of the transponder commands: fields set and read by access
// constant, entries added, requests built into a large buffer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "tests/reader/test_reader.h"

using Bytes = std::vector<std::uint8_t>;
using Fields = std::vector<std::pair<const char*, Bytes>>;

// The parts joined in order.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class IsoCodecFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(reader_.ResizeTable(kTableIso, 4), 0); }

    void Set(const Fields& fields) {
        for (const auto& [ac, bytes] : fields) {
            ASSERT_GE(reader_.SetDataById(ac, bytes.data(), static_cast<int>(bytes.size())), 0)
                << ac;
        }
    }
    Bytes Field(const char* ac, int count) {
        Bytes bytes(count);
        EXPECT_EQ(reader_.GetDataById(ac, bytes.data(), count), 0) << ac;
        return bytes;
    }
    // Makes entry `index` a valid ISO 15693 transponder with `serial`.
    QSDM_IsoTableItem& AddEntry(const Bytes& serial, std::uint8_t type = 0x03) {
        auto& tables = reader_.MutableTables();
        QSDM_IsoTableItem& entry = *tables.isoEntries()[tables.isoFill()];
        entry.InitDefault();
        entry.transponderType = type;
        std::copy(serial.begin(), serial.end(), entry.serialNumber.begin());
        entry.serialNumberLength = static_cast<std::uint8_t>(serial.size());
        tables.SetIsoFill(tables.isoFill() + 1);
        return entry;
    }
    // The request of `build`, or its error as a one-element vector holding nothing.
    std::pair<int, Bytes> Build(const std::function<int(std::uint8_t*)>& build) {
        Bytes request(65536, 0xEE);
        const int length = build(request.data());
        request.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        return {length, request};
    }

    TestReader reader_;
};
