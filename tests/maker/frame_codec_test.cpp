// The frame codec and check bytes, and the frame functions of the reader protocol library
// (building and splitting in both frames).
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "maker/common/crc16.h"
#include "maker/common/frame_codec.h"
#include "maker/common/frame_text.h"
#include "tests/maker/sim_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The nine ASCII digits are the customary check input for CRC variants. 0x6F91 is the result for a
// reflected polynomial started at 0xFFFF with no final XOR.
TEST(Crc16, MatchesTheReflectedPolynomialWithStartFfff) {
    const std::string_view check = "123456789";
    EXPECT_EQ(maker::Crc16({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}),
              0x6F91);
    // An empty input leaves the register at its start value. Getting 0xFFFF therefore shows that
    // no final inversion is applied.
    EXPECT_EQ(maker::Crc16({}), 0xFFFF);
}

TEST(FrameCodec, BuildsAndParsesBothFrames) {
    struct Case {
        maker::FrameFormat format;
        Bytes payload;
        // Bytes a frame adds to its payload. The standard frame adds 5: one length byte, bus
        // address, control byte and two check bytes. The advanced frame adds 7: start byte 0x02, a
        // two-byte length, bus address, control byte and two check bytes.
        std::size_t overhead;
    };
    const Case cases[] = {{maker::FrameFormat::kStandard, {}, 5},
                          {maker::FrameFormat::kStandard, {0x01, 0x02, 0x03}, 5},
                          {maker::FrameFormat::kAdvanced, {}, 7},
                          {maker::FrameFormat::kAdvanced, Bytes(300, 0xAB), 7}};
    for (const Case& c : cases) {
        Bytes frame;
        maker::AppendFrame(frame, c.format, 0x12, 0x66, c.payload);
        ASSERT_EQ(frame.size(), c.payload.size() + c.overhead);
        // The length is read from the header alone and must equal the whole frame, check bytes
        // included.
        EXPECT_EQ(maker::AnnouncedFrameLength(frame), static_cast<int>(frame.size()));
        maker::FrameView view;
        ASSERT_EQ(maker::ParseFrame(frame, &view), maker::FrameError::kNone);
        EXPECT_EQ(view.format, c.format);
        EXPECT_EQ(view.busAddress, 0x12);
        EXPECT_EQ(view.controlByte, 0x66);
        EXPECT_EQ(Bytes(view.payload.begin(), view.payload.end()), c.payload);
        // This flips one bit in the middle byte. In the empty standard frame of 5 bytes that is
        // the control byte, and in the empty advanced frame of 7 it is the bus address. Either way
        // the parse must fail.
        frame[frame.size() / 2] ^= 0x01;
        EXPECT_NE(maker::ParseFrame(frame, &view), maker::FrameError::kNone);
    }
}

// The result is 0 while the header is still incomplete, -1 when the bytes cannot begin a frame,
// and otherwise the frame's total length.
TEST(FrameCodec, KnowsTheLengthOnlyFromACompleteHeader) {
    EXPECT_EQ(maker::AnnouncedFrameLength(Bytes{}), 0);
    // 0x02 starts an advanced frame, whose length needs both following bytes, so one more byte is
    // still too few.
    EXPECT_EQ(maker::AnnouncedFrameLength(Bytes{0x02}), 0);
    EXPECT_EQ(maker::AnnouncedFrameLength(Bytes{0x02, 0x00}), 0);
    // The length is big-endian: 0x01 0x00 gives 256.
    EXPECT_EQ(maker::AnnouncedFrameLength(Bytes{0x02, 0x01, 0x00}), 256);
    // An announced 6 is below the 7 bytes of an empty advanced frame, so it is refused.
    EXPECT_EQ(maker::AnnouncedFrameLength(Bytes{0x02, 0x00, 0x06}), -1);
    // A standard length of 4 is below the 5-byte minimum.
    EXPECT_EQ(maker::AnnouncedFrameLength(Bytes{0x04}), -1);
    // A standard frame's first byte is its total length, known from that byte alone.
    EXPECT_EQ(maker::AnnouncedFrameLength(Bytes{0x06}), 6);
    maker::FrameView view;
    // The frame announces 7 bytes but holds 5.
    EXPECT_EQ(maker::ParseFrame(Bytes{0x07, 0xFF, 0x52, 0x00, 0x00}, &view),
              maker::FrameError::kLengthMismatch);
}

TEST(ReaderProtocolFrames, BuildFollowsTheFrameSupportAndSplitReturnsStatusAndData) {
    vorn_test::ReaderHandle reader;
    const Bytes data = {0x03, 0x01, 0x00, 0x00, 0x00};
    unsigned char frame[64];
    // The result is 10, the 5 data bytes plus 5 overhead, in the standard frame by default.
    EXPECT_EQ(QSVRX_BuildSendProtocol(reader, 0x05, 0x0F, data.data(), 5, frame, 0), 10);
    EXPECT_EQ(frame[0], 10);
    // This setting switches later builds to the advanced frame, making the same request 12 bytes
    // long.
    ASSERT_EQ(QSVRX_SetReaderPara(reader, "FrameSupport", "Advanced"), 0);
    EXPECT_EQ(QSVRX_BuildSendProtocol(reader, 0x05, 0x0F, data.data(), 5, frame, 0), 12);
    // The header bytes are start 0x02, length 0x000C (12), bus 0x05 and control 0x0F.
    EXPECT_EQ(Bytes(frame, frame + 5), (Bytes{0x02, 0x00, 0x0C, 0x05, 0x0F}));

    // Splitting accepts either frame whatever FrameSupport says, since the reader is now set to
    // Advanced.
    for (maker::FrameFormat format :
         {maker::FrameFormat::kStandard, maker::FrameFormat::kAdvanced}) {
        Bytes answer;
        // The first payload byte, 0x84, is the status. The split returns it and writes only the
        // two bytes after it to out.
        maker::AppendFrame(answer, format, 0x07, 0x66, Bytes{0x84, 0xAA, 0xBB});
        unsigned char bus = 0, control = 0, out[16] = {};
        int length = -1;
        EXPECT_EQ(QSVRX_SplitRecProtocol(reader, answer.data(), static_cast<int>(answer.size()),
                                         &bus, &control, out, &length, 0),
                  0x84);
        EXPECT_EQ(bus, 0x07);
        EXPECT_EQ(control, 0x66);
        EXPECT_EQ(Bytes(out, out + length), (Bytes{0xAA, 0xBB}));
        // A corrupted check byte yields an error code instead of a status.
        answer.back() ^= 0xFF;
        EXPECT_EQ(QSVRX_SplitRecProtocol(reader, answer.data(), static_cast<int>(answer.size()),
                                         &bus, &control, out, &length, 0),
                  QSVRX_ERR_CHECKSUM);
    }
}

TEST(ReaderProtocolFrames, RefusesBadArguments) {
    vorn_test::ReaderHandle reader;
    unsigned char frame[16] = {}, bus, control, data[16];
    int length;
    // A negative data length is refused.
    EXPECT_EQ(QSVRX_BuildSendProtocol(reader, 0, 0x52, nullptr, -1, frame, 0),
              QSVRX_ERR_REQUEST_LENGTH);
    // 0x7777 names no reader that was created.
    EXPECT_EQ(QSVRX_BuildSendProtocol(0x7777, 0, 0x52, nullptr, 0, frame, 0),
              QSVRX_ERR_UNKNOWN_HANDLE);
    // Three bytes are fewer than the smallest frame's five.
    EXPECT_EQ(QSVRX_SplitRecProtocol(reader, frame, 3, &bus, &control, data, &length, 0),
              QSVRX_ERR_FRAME_LENGTH);
    // The bus address output pointer is null.
    EXPECT_EQ(QSVRX_SplitRecProtocol(reader, frame, 6, nullptr, &control, data, &length, 0),
              QSVRX_ERR_NULL_POINTER);
}

// Request texts show no byte of a key, nor the check bytes over it (enough to test a guessed key
// offline); frames without key material keep every byte.
TEST(FrameText, MasksKeyMaterialWithTheCheckBytesOverIt) {
    const Bytes key = {0x11, 0x22, 0x33, 0x44};
    Bytes standardLogin;
    maker::AppendFrame(standardLogin, maker::FrameFormat::kStandard, 0xFF, 0xAE,
                       Bytes{0x00, 0x02, 0x04, 0x11, 0x22, 0x33, 0x44});
    Bytes advancedKeyWrite;
    maker::AppendFrame(advancedKeyWrite, maker::FrameFormat::kAdvanced, 0x00, 0xA2, key);
    Bytes tunnelled = {0x01, 0x02, 0x03};  // mode, destination, bus kind
    tunnelled.insert(tunnelled.end(), standardLogin.begin(), standardLogin.end());
    Bytes piggyback;
    maker::AppendFrame(piggyback, maker::FrameFormat::kStandard, 0xFF, 0x9F, tunnelled);
    Bytes plain;
    maker::AppendFrame(plain, maker::FrameFormat::kStandard, 0xFF, 0x52, {});
    Bytes twoFrames = standardLogin;
    twoFrames.insert(twoFrames.end(), plain.begin(), plain.end());

    // Nine masked bytes: the seven data bytes, three before the key and four of the key, then the
    // two check bytes. Only length 0x0C, bus and control stay.
    const std::string maskedLogin = "** ** ** ** ** ** ** ** **";
    EXPECT_EQ(maker::FrameText(standardLogin, true, maker::Direction::kRequest),
              "0C FF AE " + maskedLogin);
    // With no spaces, the header 02 000B 00 A2 stays, and the four key bytes plus two check bytes
    // become twelve stars.
    EXPECT_EQ(maker::FrameText(advancedKeyWrite, false, maker::Direction::kRequest),
              "02000B00A2************");
    // The outer length is 0x14, that is 5 + 3 tunnel bytes + 12 inner bytes. The inner login is
    // masked as on its own, and the outer check bytes, which also cover the key, are masked as
    // well.
    EXPECT_EQ(maker::FrameText(piggyback, true, maker::Direction::kRequest),
              "14 FF 9F 01 02 03 0C FF AE " + maskedLogin + " ** **");
    // Without key material a request reads the same as an answer.
    EXPECT_EQ(maker::FrameText(plain, true, maker::Direction::kRequest),
              maker::FrameText(plain, true, maker::Direction::kAnswer));
    // The stream is split into frames, each masked on its own and joined by a space, so the plain
    // frame after the login keeps every byte.
    EXPECT_EQ(
        maker::LineDataText(twoFrames, maker::Direction::kRequest, std::string::npos),
        "0C FF AE " + maskedLogin + " " + maker::FrameText(plain, true, maker::Direction::kAnswer));
}

// A smart card's change-key request (and 0xC3's change of file settings, which can carry a key)
// shows its card command byte and nothing after it; other card commands show every byte.
TEST(FrameText, MasksCardKeysBehindTheCardCommand) {
    const auto text = [](std::uint8_t control, const Bytes& data) {
        Bytes frame;
        maker::AppendFrame(frame, maker::FrameFormat::kStandard, 0xFF, control, data);
        return maker::FrameText(frame, true, maker::Direction::kRequest);
    };
    // With length 0x0A, the four bytes after card command 0xC4 and the two check bytes are masked.
    EXPECT_EQ(text(0xC1, {0xC4, 0x00, 0x01, 0xAB, 0xCD}), "0A FF C1 C4 ** ** ** ** ** **");
    EXPECT_EQ(text(0xC3, {0xC4, 0x01, 0xAB}), "08 FF C3 C4 ** ** ** **");
    // Under 0xC3, card command 0x5C is masked too, while under 0xC1 it is not.
    EXPECT_EQ(text(0xC3, {0x5C, 0x01, 0x01, 0xAB}), "09 FF C3 5C ** ** ** ** **");
    const std::string plainRead = text(0xC1, {0xBD, 0x00, 0x01});
    // The first 17 characters cover the length, bus, control and the three data bytes, shown in
    // full.
    EXPECT_EQ(plainRead.substr(0, 17), "08 FF C1 BD 00 01");
    EXPECT_EQ(plainRead.find("**"), std::string::npos);
    EXPECT_EQ(text(0xC1, {0x5C, 0x01}).find("**"), std::string::npos);
}

}  // namespace
