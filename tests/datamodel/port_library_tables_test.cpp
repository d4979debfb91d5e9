// The function tables of the port libraries and the OS version code.
#include "datamodel/port_library_tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "datamodel/os_version_code.h"

namespace {

// For each table, every ID must lie from the library's base to base + 99, and every name must
// start with its prefix. IDs must strictly rise from entry to entry, which also rules out
// duplicates. A failure names the later entry of the pair.
TEST(PortLibraryTablesTest, EveryIdLiesInItsLibrarysRangeOnce) {
    const auto check = [](const auto& entries, int base, const char* prefix) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_GE(entries[i].functionId, base);
            EXPECT_LE(entries[i].functionId, base + 99);
            EXPECT_EQ(std::strncmp(entries[i].name, prefix, std::strlen(prefix)), 0);
            if (i > 0) {
                EXPECT_LT(entries[i - 1].functionId, entries[i].functionId) << entries[i].name;
            }
        }
    };
    check(kQscomEntries, 1000, "QSCOM_");
    check(kQsusbEntries, 1100, "QSUSB_");
    check(kQstcpEntries, 1200, "QSTCP_");
}

// Each case pairs a version with the code expected for it. The rows sit on both sides of each
// bound: {1,4,9} gives 1, {1,4,10} gives 2, {1,4,89} gives 2 and {1,4,90} gives 3. Platform 0 and
// the POSIX platform ID give 0.
TEST(OsVersionCodeTest, MapsThePlatformAndVersion) {
    struct Case {
        platform::OsVersion version;
        int code;
    };
    const Case cases[] = {
        {{1, 4, 0}, 1},
        {{1, 4, 9}, 1},
        {{1, 4, 10}, 2},
        {{1, 4, 89}, 2},
        {{1, 4, 90}, 3},
        {{2, 4, 0}, 4},
        {{2, 5, 0}, 5},
        {{2, 10, 0}, 5},
        {{3, 5, 0}, 6},
        {{0, 3, 1}, 0},
        {{platform::kPosixPlatformId, 6, 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QsdmOsVersionCode(c.version), c.code)
            << c.version.platformId << " " << c.version.major << "." << c.version.minor;
    }
}

}  // namespace
