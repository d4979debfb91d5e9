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

// One maker's named builder and parser of a manufacturer-specific command, a request the
// builder writes and an answer the parser stores.
struct NamedCodecCase {
    using Builder = int (QSDM_VRXReader::*)(std::uint8_t command, std::uint8_t* request);
    using Parser = int (QSDM_VRXReader::*)(std::uint8_t command, const std::uint8_t* response,
                                           int length);
    std::uint8_t code;
    Builder build;
    Parser store;
    std::uint8_t buildCommand;
    Bytes request;
    std::uint8_t storeCommand;
    Bytes answer;
    const char* stored;  // the field that takes the answer's first `storedBytes`; null: none
    int storedBytes;
};

// `Reader` is the reader object under test: TestReader, or a subclass of it that builds some
// requests its own way.
template <typename Reader>
class IsoCodecFixtureOf : public ::testing::Test {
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

    // The named builder and parser of `c` serve their maker whatever code the field
    // `manufacturerField` holds, and the dispatchers `build` and `store` run them for its code.
    void ExpectNamedCodec(const NamedCodecCase& c, const char* manufacturerField,
                          NamedCodecCase::Builder build, NamedCodecCase::Parser store) {
        SCOPED_TRACE(::testing::Message() << "manufacturer " << std::hex << +c.code);
        const auto expectStored = [&](const std::function<int()>& run) {
            if (c.stored != nullptr) {
                Set({{c.stored, Bytes(c.storedBytes, 0xEE)}});
            }
            EXPECT_EQ(run(), 0);
            if (c.stored != nullptr) {
                EXPECT_EQ(Field(c.stored, c.storedBytes),
                          Bytes(c.answer.begin(), c.answer.begin() + c.storedBytes));
            }
        };
        const int answerLength = static_cast<int>(c.answer.size());
        // A code that no maker has.
        Set({{manufacturerField, {0x03}}});
        EXPECT_EQ(Build([&](std::uint8_t* out) {
                      return (reader_.*c.build)(c.buildCommand, out);
                  }).second,
                  c.request);
        expectStored(
            [&] { return (reader_.*c.store)(c.storeCommand, c.answer.data(), answerLength); });
        Set({{manufacturerField, {c.code}}});
        EXPECT_EQ(
            Build([&](std::uint8_t* out) { return (reader_.*build)(c.buildCommand, out); }).second,
            c.request);
        expectStored(
            [&] { return (reader_.*store)(c.storeCommand, c.answer.data(), answerLength); });
    }

    Reader reader_;
};

using IsoCodecFixture = IsoCodecFixtureOf<TestReader>;
