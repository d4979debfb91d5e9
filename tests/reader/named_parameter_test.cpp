// Configuration parameters by name on the reader types whose tables exist (42, 92, 93): the
// value lands in the chosen copy of the configuration and marks its block as changed.

#include <gtest/gtest.h>

#include <cstdint>

#include "datamodel/memory_image.h"
#include "tests/reader/test_reader.h"

namespace {

// "AirInterface.TimeLimit": configuration block 1, bytes 6 and 7.
constexpr const char* kTimeLimit = "AirInterface.TimeLimit";
constexpr int kTimeLimitAddress = 1 * 16 + 6;
constexpr int kBlock1Flags = 1 * 16 + 15;

TEST(NamedParameters, ReadAndWriteByNameInEitherCopy) {
    for (std::uint32_t type : {42u, 92u, 93u}) {
        SCOPED_TRACE(type);
        TestReader reader;
        ASSERT_EQ(reader.SetReaderType(type), 0);

        EXPECT_EQ(reader.SetNamedParameter(kTimeLimit, 0x1234, false), 1);
        EXPECT_EQ(reader.Image(kMemoryConfigWorking)[kTimeLimitAddress], 0x12);
        EXPECT_EQ(reader.Image(kMemoryConfigWorking)[kTimeLimitAddress + 1], 0x34);
        EXPECT_EQ(reader.Image(kMemoryConfigWorking)[kBlock1Flags], kBlockFlagChangedOnHost);
        EXPECT_EQ(reader.Image(kMemoryConfigPermanent)[kTimeLimitAddress], 0);
        EXPECT_EQ(reader.SetNamedParameter(kTimeLimit, 0x1234, false), 0);

        EXPECT_EQ(reader.SetNamedParameter(kTimeLimit, 0x0BB8, true), 1);
        EXPECT_EQ(reader.Image(kMemoryConfigPermanent)[kBlock1Flags], kBlockFlagChangedOnHost);

        std::uint32_t value = 0;
        EXPECT_EQ(reader.GetNamedParameter(kTimeLimit, &value, false), 0);
        EXPECT_EQ(value, 0x1234u);
        EXPECT_EQ(reader.GetNamedParameter(kTimeLimit, &value, true), 0);
        EXPECT_EQ(value, 0x0BB8u);
    }
}

TEST(NamedParameters, RefusesEmptyMissingAndUnknownNames) {
    TestReader reader;
    ASSERT_EQ(reader.SetReaderType(42), 0);
    std::uint32_t value = 7;
    EXPECT_EQ(reader.GetNamedParameter("", &value, false), -107);
    EXPECT_EQ(reader.GetLastErrorCode(), -107);
    EXPECT_EQ(reader.SetNamedParameter("", 1, false), -107);
    EXPECT_EQ(reader.GetNamedParameter(kTimeLimit, nullptr, false), -121);
    EXPECT_EQ(reader.GetNamedParameter("No.Such.Parameter", &value, false), -150);
    EXPECT_EQ(reader.SetNamedParameter("No.Such.Parameter", 1, true), -150);
    EXPECT_EQ(value, 7u);

    // A type without a table knows no name at all.
    ASSERT_EQ(reader.SetReaderType(121), 0);
    EXPECT_EQ(reader.GetNamedParameter(kTimeLimit, &value, false), -150);
}

}  // namespace
