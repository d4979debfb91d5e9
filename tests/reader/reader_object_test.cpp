// The reader object without a reader: construction, error and status texts, last frames,
// frame support, port handle, and the checks ExecuteCommand makes before anything is sent.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "datamodel/qsdm_base.h"
#include "reader/qsvrx.h"
#include "tests/reader/test_reader.h"

namespace {

// A fresh reader, before any type is set, already holds Image 3 to 6, 10 and 30 at these sizes,
// leaves Image 20 empty, and answers 0 blocks for index 11 rather than an error code.
TEST(ReaderObject, ConstructionSizesTheImagesItWorksWith) {
    TestReader reader;
    EXPECT_EQ(reader.Image(3).size(), 4096u);
    EXPECT_EQ(reader.Image(4).size(), 4096u);
    EXPECT_EQ(reader.Image(5).size(), 8192u);
    EXPECT_EQ(reader.Image(6).size(), 8192u);
    EXPECT_EQ(reader.Image(10).size(), 6144u);
    EXPECT_EQ(reader.Image(30).size(), 4096u);
    EXPECT_TRUE(reader.Image(20).empty());
    EXPECT_STREQ(reader.GetFamilyName(), "VRX");
    EXPECT_EQ(reader.GetBlockCount(3), 64);
    EXPECT_EQ(reader.GetBlockCount(6), 128);
    EXPECT_EQ(reader.GetBlockCount(10), 128);
    EXPECT_EQ(reader.GetBlockCount(11), 0);
}

// The buffer starts as "untouched", so a formatter that writes nothing returns that text and fails
// the comparison; the formatter's own return value comes back through result.
std::string ErrorText(TestReader& reader, int code, int* result) {
    char text[kReaderTextCapacity] = "untouched";
    *result = reader.FormatErrorText(text, code);
    return text;
}

// Each band of codes must match the library that owns it, in text and return value alike; any code
// outside every band falls back to the base text with result -116.
TEST(ReaderTexts, ErrorTextsComeFromTheLibraryOfTheirRange) {
    TestReader reader;
    int result = 0;
    EXPECT_EQ(ErrorText(reader, 0, &result), "OK");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ErrorText(reader, -147, &result),
              "Error in Module QSDM: The CFG-Block must be first read before write");
    EXPECT_EQ(result, 0);

    for (int code : {-4001, -4099}) {
        char expected[QSVRX_MAX_ERROR_TEXT] = {};
        const int libraryResult = QSVRX_GetErrorText(code, expected);
        EXPECT_EQ(ErrorText(reader, code, &result), expected) << code;
        EXPECT_EQ(result, libraryResult);
    }

    // The USB driver band: the smallest and largest codes, and the codes just outside.
    const int lowestUsb = static_cast<int>(0xE0000001u);
    // Casting a value above INT_MAX wraps it to a negative int, so the band lies among the
    // negative codes and lowestUsb - 1 and highestUsb + 1 stay representable.
    const int highestUsb = static_cast<int>(0xE8001000u);
    // Port library codes are compared with whatever GetPortLibraryErrorText itself returns, so the
    // test does not depend on the wording of those texts.
    for (int code : {-1000, -1150, -1299, lowestUsb, highestUsb}) {
        char expected[kReaderTextCapacity] = "untouched";
        const int portResult = reader.GetPortLibraryErrorText(expected, code);
        EXPECT_EQ(ErrorText(reader, code, &result), expected) << code;
        EXPECT_EQ(result, portResult) << code;
    }
    char unknown[kQsdmErrorTextCapacity];
    for (int code : {-4000, -4100, lowestUsb - 1, highestUsb + 1, 5}) {
        QSDM_Base::GetErrorText(unknown, code);
        EXPECT_EQ(ErrorText(reader, code, &result), unknown) << code;
        // The fallback still fills the text, yet it reports -116 as its result.
        EXPECT_EQ(result, -116) << code;
    }
    // A null buffer is refused with -121 before the code is looked at.
    EXPECT_EQ(reader.FormatErrorText(nullptr, 0), -121);
    EXPECT_STREQ(reader.ErrorTextOf(-110), "Error in Module QSDM: No reader handle set");
}

TEST(ReaderTexts, StatusTextsComeFromTheProtocolLibrary) {
    TestReader reader;
    char expected[QSVRX_MAX_ERROR_TEXT] = {};
    QSVRX_GetStatusText(0x19, expected);
    EXPECT_STREQ(reader.StatusTextOf(0x19), expected);
    char text[kReaderTextCapacity];
    EXPECT_EQ(reader.FormatStatusText(text, 0x19), 0);
    EXPECT_STREQ(text, expected);
    EXPECT_EQ(reader.FormatStatusText(nullptr, 0), -121);
}

// With no library reader attached, each operation returns -110 and records it as the last error,
// while the last status byte stays 0.
TEST(LibraryReaderObject, WithoutOneEveryLibraryOperationAnswersNoReaderHandle) {
    TestReader reader;
    char text[QSVRX_MAX_PARA_TEXT + 1];
    EXPECT_EQ(reader.GetLastFrames("SEND", text, sizeof text), -110);
    EXPECT_EQ(reader.GetPortHandle(), -110);
    EXPECT_EQ(reader.SetPortHandle(5), -110);
    EXPECT_EQ(reader.ExecuteCommand(0x52), -110);
    EXPECT_EQ(reader.GetLastErrorCode(), -110);
    EXPECT_EQ(reader.GetLastStatusByte(), 0);
    EXPECT_EQ(reader.LastErrorCode(), -110);
}

// Attaching with port handle 0 leaves the object without a port, so every control byte, including
// 0x00 and 0xC4, is refused with -111 before its value matters.
TEST(LibraryReaderObject, WithoutAPortNoCommandIsLookedAt) {
    TestReader reader;
    ASSERT_EQ(reader.AttachLibraryReader(0), 0);
    EXPECT_EQ(reader.GetPortHandle(), 0);
    for (int controlByte : {0x52, 0x66, 0x80, 0x19, 0x00, 0xC4}) {
        EXPECT_EQ(reader.ExecuteCommand(static_cast<std::uint8_t>(controlByte)), -111)
            << controlByte;
    }
}

// Frame support starts as standard after attaching; a refused value returns -106 and keeps the
// advanced setting, and the next successful call clears the last error code back to 0.
TEST(LibraryReaderObject, FrameSupportIsStandardOrAdvanced) {
    TestReader reader;
    ASSERT_EQ(reader.AttachLibraryReader(0), 0);
    EXPECT_EQ(reader.GetFrameSupport(), kFrameStandard);
    EXPECT_GE(reader.SetFrameSupport(kFrameAdvanced), 0);
    EXPECT_EQ(reader.GetFrameSupport(), kFrameAdvanced);
    EXPECT_EQ(reader.SetFrameSupport(0), -106);
    EXPECT_EQ(reader.GetLastErrorCode(), -106);
    EXPECT_EQ(reader.GetFrameSupport(), kFrameAdvanced);
    EXPECT_EQ(reader.GetLastErrorCode(), 0);
}

// The keys SEND, REC, SENDSTR and RECSTR are matched in any letter case; a longer, shorter or
// empty key is refused with -106, and a null key or buffer with -121.
TEST(LibraryReaderObject, LastFramesByKeyInAnyCase) {
    TestReader reader;
    ASSERT_EQ(reader.AttachLibraryReader(0), 0);
    char text[QSVRX_MAX_PARA_TEXT + 1];
    for (const char* key : {"SEND", "send", "Rec", "SendStr", "recSTR"}) {
        std::strcpy(text, "untouched");
        EXPECT_EQ(reader.GetLastFrames(key, text, sizeof text), 0) << key;
        // A changed buffer shows that the accepted key wrote something even though the reader has
        // no port.
        EXPECT_STRNE(text, "untouched") << key;
    }
    for (const char* key : {"SENDX", "RECSTRING", "", "SEN"}) {
        EXPECT_EQ(reader.GetLastFrames(key, text, sizeof text), -106) << key;
        EXPECT_EQ(reader.GetLastErrorCode(), -106);
    }
    const std::string longKey(500, 'S');
    EXPECT_EQ(reader.GetLastFrames(longKey.c_str(), text, sizeof text), -106);
    EXPECT_EQ(reader.GetLastFrames(nullptr, text, sizeof text), -121);
    EXPECT_EQ(reader.GetLastFrames("SEND", nullptr, 10), -121);
}

}  // namespace
