// The program's keys: the forms a setting must have, and that a bad setting keeps the
// built-in value with one line on stderr that never repeats the value given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "datamodel/program_keys.h"

namespace {

// Each built-in value must pass the form its setting would need. The firmware key must match its
// length constant and also parse as an 8-character text key. Both CRC starts must fit in 16 bits.
TEST(ProgramKeys, BuiltInValuesHaveTheirForm) {
    EXPECT_EQ(program_keys::FirmwareFileKey().size(), program_keys::kFirmwareFileKeyLength);
    EXPECT_TRUE(program_keys::ParseTextKey(program_keys::FirmwareFileKey(), 8).has_value());
    EXPECT_LE(program_keys::FirmwareFileCrcStart(), 0xFFFFu);
    EXPECT_EQ(program_keys::MasterDatabaseKey().size(), program_keys::kMasterDatabaseKeyLength);
    EXPECT_LE(program_keys::MasterDatabaseCrcStart(), 0xFFFFu);
}

// A text key is exactly the given count of printable ASCII characters, space included. Refused are
// 5 or 9 characters, a tab, an embedded NUL (kept by the length-taking string constructor) and a
// two-byte UTF-8 letter.
TEST(ProgramKeys, TextKeyFormIsExactlyThatManyPrintableCharacters) {
    EXPECT_EQ(program_keys::ParseTextKey("Ab3$ x~!", 8), "Ab3$ x~!");
    for (const std::string& bad :
         {std::string("short"), std::string("ninechars"), std::string("tab\there"),
          std::string("nul\0char", 8), std::string("\xC3\xA4umlaut")}) {
        EXPECT_FALSE(program_keys::ParseTextKey(bad, 8).has_value()) << bad;
    }
}

// An optional 0x prefix is followed by one to four hex digits of either case. Refused are an empty
// text, a bare prefix, five digits, a non-hex digit, a sign and a leading space.
TEST(ProgramKeys, CrcStartFormIsOneToFourHexDigits) {
    EXPECT_EQ(program_keys::ParseCrcStart("0x1a2B"), 0x1A2Bu);
    EXPECT_EQ(program_keys::ParseCrcStart("FFFF"), 0xFFFFu);
    EXPECT_EQ(program_keys::ParseCrcStart("7"), 7u);
    for (const char* bad : {"", "0x", "10000", "12G4", "-1", " 12"}) {
        EXPECT_FALSE(program_keys::ParseCrcStart(bad).has_value()) << bad;
    }
}

TEST(ProgramKeys, ReaderLoginKeyIsSixtyFourHexDigits) {
    // The built-in login key must parse as 64 hex digits. The shorter cases show that the digits
    // are returned with their case kept, and that 3 or 5 digits, a G and a leading space fail.
    EXPECT_TRUE(program_keys::ParseHexKey(program_keys::ReaderLoginKey(), 64).has_value());
    EXPECT_EQ(program_keys::ParseHexKey("0aF9", 4), "0aF9");
    for (const char* bad : {"", "0aF", "0aF9a", "0aG9", " 0aF"}) {
        EXPECT_FALSE(program_keys::ParseHexKey(bad, 4).has_value()) << bad;
    }
}

// With the variable unset, the built-in value is returned. A valid setting replaces it with
// nothing written to stderr. An invalid one falls back to the built-in value, and its message
// names the variable but not any part of the given text.
TEST(ProgramKeys, SettingReplacesTheValueAndABadOneIsRefusedWithoutShowingIt) {
    const auto resolve = [] {
        return program_keys::ResolveProgramKey(
            "VORN_TEST_PROGRAM_KEY", std::string("BuiltIn1"),
            [](std::string_view text) { return program_keys::ParseTextKey(text, 8); },
            "8 printable ASCII characters");
    };
    unsetenv("VORN_TEST_PROGRAM_KEY");
    EXPECT_EQ(resolve(), "BuiltIn1");

    setenv("VORN_TEST_PROGRAM_KEY", "Custom#9", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(resolve(), "Custom#9");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    setenv("VORN_TEST_PROGRAM_KEY", "secret-but-too-long", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(resolve(), "BuiltIn1");
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("VORN_TEST_PROGRAM_KEY"), std::string::npos);
    EXPECT_EQ(message.find("secret"), std::string::npos);
    // The variable is unset again so that later tests start without it.
    unsetenv("VORN_TEST_PROGRAM_KEY");
}

}  // namespace
