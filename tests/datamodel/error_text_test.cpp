/*
 * Checks how QSDM_Base turns error codes into user-facing text and how QsdmErrorTextSourceOf sorts
 * codes into library ranges. TextOf wraps GetErrorText in a buffer of kQsdmErrorTextCapacity, so
 * most cases compare whole strings. The language tests call GetErrorTextInLanguage directly:
 * language 9 gives texts starting "Error in Module" and 7 gives German texts starting "Fehler in
 * Modul". For a code without a text, GetErrorText still answers 0, while GetErrorTextInLanguage
 * reports kQsdmErrUnknownErrorCode.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "datamodel/error_codes.h"
#include "datamodel/error_text_source.h"
#include "datamodel/qsdm_base.h"

namespace {

// Returns the buffer as a std::string whatever the return code, so every case relies on
// GetErrorText writing a terminated text; the code goes to result only when a pointer is given.
std::string TextOf(int code, int* result = nullptr) {
    char text[kQsdmErrorTextCapacity];
    const int r = QSDM_Base::GetErrorText(text, code);
    if (result != nullptr) {
        *result = r;
    }
    return text;
}

TEST(ErrorTextTest, EnglishTextsAsTheUserSeesThem) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "OK"},
        {kQsdmErrBlockSize, "Error in Module QSDM: Block size in the access constant is incorrect"},
        {kQsdmErrOddLength,
         "Error in Module QSDM: Transferred string contains an odd number of characters. Even "
         "number of characters expected"},
        {kQsdmErrNullPointer, "Error in Module QSDM: The transferred pointer is NULL"},
        {kQsdmErrParameterNotSupported,
         "Error in Module QSDM: Connected reader does not support this parameter"},
        {kQsdmErrResponseLength, "Error in Module QSDM: Wrong protcol response length"},
        {kXmlErrNotXmlDocument, "Error in Module QSDM_XML: File is not a XML document"},
        {kXmlErrDocumentVersion, "Error in Module QSDM_XML: Unvalid document version"},
        {kXmlErrFileType, "Error in Module QSDM_XML: The document is not a valid VORN file type"},
        {kXmlErrMemoryBankType, "Error in Module QSDM_XML: Wrong memory bank type"},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes the check below fail if TextOf never stores a result.
        int result = -1;
        EXPECT_EQ(TextOf(c.code, &result), c.text);
        EXPECT_EQ(result, 0);
    }
}

TEST(ErrorTextTest, EveryCodeOfBothRangesHasATextInItsModule) {
    char text[kQsdmErrorTextCapacity];
    // Walks downward from the first library code to the last XML document code; the codes between
    // the two ranges are skipped, so only the two bands must have texts.
    for (int code = kQsdmFirstLibraryError; code >= kXmlLastDocumentError; --code) {
        const bool library = code >= kQsdmLastLibraryError;
        const bool xml = code <= kXmlFirstDocumentError;
        if (!library && !xml) {
            continue;
        }
        SCOPED_TRACE(code);
        // rfind(prefix, 0) == 0 is a starts-with test, so each code must carry the English prefix
        // of the band it belongs to.
        EXPECT_EQ(QSDM_Base::GetErrorTextInLanguage(9, text, code), 0);
        EXPECT_EQ(std::string(text).rfind(
                      library ? "Error in Module QSDM: " : "Error in Module QSDM_XML: ", 0),
                  0u);
        const int german = QSDM_Base::GetErrorTextInLanguage(7, text, code);
        // kXmlErrFileType is the one code without a German text; the call falls back to the German
        // unknown-code text, whose numbers show its value, -209 or 0xFFFFFF2F as 32 bits.
        if (code == kXmlErrFileType) {
            EXPECT_EQ(german, kQsdmErrUnknownErrorCode);
            EXPECT_STREQ(text, "Fehler in Modul QSDM: Unbekannter Fehlercode (-209 | 0xFFFFFF2F)");
        } else {
            EXPECT_EQ(german, 0);
            EXPECT_EQ(std::string(text).rfind(
                          library ? "Fehler in Modul QSDM: " : "Fehler in Modul QSDM_XML: ", 0),
                      0u);
        }
    }
}

TEST(ErrorTextTest, CodesWithoutATextGetTheUnknownCodeText) {
    struct Case {
        int code;
        const char* text;
    };
    // The hex part is the code's 32-bit two's-complement form in eight digits: -100 gives
    // 0xFFFFFF9C, 5 gives 0x00000005 and INT_MIN gives 0x80000000.
    const Case cases[] = {
        {-161, "Error in Module QSDM: unknown error code (-161 | 0xFFFFFF5F)"},
        {-100, "Error in Module QSDM: unknown error code (-100 | 0xFFFFFF9C)"},
        {-199, "Error in Module QSDM: unknown error code (-199 | 0xFFFFFF39)"},
        {-212, "Error in Module QSDM: unknown error code (-212 | 0xFFFFFF2C)"},
        {-1000, "Error in Module QSDM: unknown error code (-1000 | 0xFFFFFC18)"},
        {-1, "Error in Module QSDM: unknown error code (-1 | 0xFFFFFFFF)"},
        {5, "Error in Module QSDM: unknown error code (5 | 0x00000005)"},
        {INT_MIN, "Error in Module QSDM: unknown error code (-2147483648 | 0x80000000)"},
    };
    char text[kQsdmErrorTextCapacity];
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(TextOf(c.code, &result), c.text);
        EXPECT_EQ(result, 0) << "GetErrorText answers 0 also for an unknown code";
        // With language 0 the same code returns kQsdmErrUnknownErrorCode with the same English
        // text, so the two calls differ only in the return value.
        EXPECT_EQ(QSDM_Base::GetErrorTextInLanguage(0, text, c.code), kQsdmErrUnknownErrorCode);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(ErrorTextTest, LanguageSelection) {
    char text[kQsdmErrorTextCapacity];
    // Each of these languages, none of them 7, yields the English text.
    for (int language : {0, 9, 1, -5}) {
        EXPECT_EQ(QSDM_Base::GetErrorTextInLanguage(language, text, kQsdmErrUnknownMemoryId), 0);
        EXPECT_STREQ(text, "Error in Module QSDM: Unknown memory ID") << language;
    }
    // Code 0 answers "OK" even in language 7.
    EXPECT_EQ(QSDM_Base::GetErrorTextInLanguage(7, text, 0), 0);
    EXPECT_STREQ(text, "OK");
    // A null buffer gets kQsdmErrNullPointer instead of a text.
    EXPECT_EQ(QSDM_Base::GetErrorText(nullptr, 0), kQsdmErrNullPointer);
}

TEST(ErrorTextSourceTest, RangesAndTheUsbBand) {
    // The USB band: code + 0x1FFFFFFF, as unsigned 32 bits, at most 0x8000FFF.
    constexpr int kUsbBandLowest = -0x1FFFFFFF;
    // code + 0x1FFFFFFF is 0 at kUsbBandLowest and 0x08000FFF at kUsbBandHighest. One below the
    // lowest gives -1, which is 0xFFFFFFFF as unsigned and falls outside, and one above gives
    // 0x08001000.
    constexpr int kUsbBandHighest = 0x08000FFF - 0x1FFFFFFF;
    struct Case {
        int code;
        ErrorTextSource source;
    };
    // Each fixed range is checked at both ends and just outside. 0 and -100 to -999 belong to the
    // class library while -99 belongs to none. Then -1000, -1100 and -1200 start the serial, USB
    // and TCP hundreds, with -1300 outside. -4001 to -4099 are the protocol library, with -4000
    // and -4100 outside.
    const Case cases[] = {
        {0, ErrorTextSource::kClassLibrary},
        {-100, ErrorTextSource::kClassLibrary},
        {-999, ErrorTextSource::kClassLibrary},
        {-1000, ErrorTextSource::kSerialLibrary},
        {-1099, ErrorTextSource::kSerialLibrary},
        {-1100, ErrorTextSource::kUsbLibrary},
        {-1199, ErrorTextSource::kUsbLibrary},
        {-1200, ErrorTextSource::kTcpLibrary},
        {-1299, ErrorTextSource::kTcpLibrary},
        {-4001, ErrorTextSource::kProtocolLibrary},
        {-4099, ErrorTextSource::kProtocolLibrary},
        {kUsbBandLowest, ErrorTextSource::kUsbLibrary},
        {kUsbBandHighest, ErrorTextSource::kUsbLibrary},
        {kUsbBandLowest - 1, ErrorTextSource::kNone},
        {kUsbBandHighest + 1, ErrorTextSource::kNone},
        {-99, ErrorTextSource::kNone},
        {-1300, ErrorTextSource::kNone},
        {-4000, ErrorTextSource::kNone},
        {-4100, ErrorTextSource::kNone},
        {1, ErrorTextSource::kNone},
        {INT_MAX, ErrorTextSource::kNone},
        {INT_MIN, ErrorTextSource::kNone},
    };
    for (const Case& c : cases) {
        // Streaming c.code names the failing case.
        EXPECT_EQ(QsdmErrorTextSourceOf(c.code), c.source) << c.code;
    }
}

}  // namespace
