// Transponder tables on a memory model without a reader, with the outcomes they record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "datamodel/transponder_tables.h"
#include "tests/datamodel/test_database.h"
#include "tests/datamodel/transponder_record_fixtures.h"

class TransponderTableTest : public ::testing::Test {
protected:
    // The outcomes recorded since the last call.
    std::vector<int> TakeRecorded() { return std::exchange(recorded_, {}); }

    // Entry `index` of the ISO table from an inventory record in the plain format; the fill
    // covers it.
    void StoreInventoryRecord(int index, const std::vector<std::uint8_t>& record) {
        int position = 0;
        auto& entry = *tables_.isoEntries().at(static_cast<std::size_t>(index));
        ASSERT_EQ(entry.StoreResponseData(kIsoInventoryRecord, record, &position, 0, 0), 0);
        tables_.SetIsoFill(std::max<std::uint32_t>(tables_.isoFill(), index + 1));
    }
    void StoreBufferedRecord(int index, std::uint8_t controlByte,
                             const std::vector<std::uint8_t>& record,
                             std::array<std::uint8_t, 2> flags) {
        int position = 0;
        auto& entry = *tables_.bufferedReadEntries().at(static_cast<std::size_t>(index));
        entry.InitDefault();
        ASSERT_EQ(entry.ParseRecord(controlByte, record, flags, &position), 0);
        tables_.SetBufferedReadFill(std::max<std::uint32_t>(tables_.bufferedReadFill(), index + 1));
    }

    TestDataBase database_;
    std::vector<int> recorded_;
    TransponderTables tables_{&database_, [this](int result) {
                                  recorded_.push_back(result);
                                  return result;
                              }};
};
