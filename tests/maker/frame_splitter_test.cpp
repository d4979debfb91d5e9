// Cutting a stream into frames, also when it arrives in pieces or after garbage.
#include <gtest/gtest.h>

#include <vector>

#include "maker/common/frame_codec.h"
#include "maker/common/frame_splitter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// This builds a frame addressed to bus 0xFF.
Bytes Frame(maker::FrameFormat format, std::uint8_t control, Bytes data) {
    Bytes frame;
    maker::AppendFrame(frame, format, 0xFF, control, data);
    return frame;
}

TEST(FrameSplitter, CutsFramesWhateverPiecesTheyArriveIn) {
    const Bytes first = Frame(maker::FrameFormat::kStandard, 0x52, {});
    const Bytes second = Frame(maker::FrameFormat::kAdvanced, 0x66, Bytes(300, 0x02));
    Bytes stream = first;
    stream.insert(stream.end(), second.begin(), second.end());
    // Piece sizes of 1 and 2 split the advanced frame's three-byte header across feeds, and 1000
    // delivers the whole stream in one feed.
    for (std::size_t piece : {1u, 2u, 7u, 1000u}) {
        maker::FrameSplitter parser;
        std::vector<Bytes> frames;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            const std::size_t size = std::min(piece, stream.size() - at);
            // Complete frames are appended to frames, and bytes of an unfinished frame are kept
            // for the next feed.
            parser.Feed({stream.data() + at, size}, frames);
        }
        ASSERT_EQ(frames.size(), 2u) << piece;
        EXPECT_EQ(frames[0], first);
        EXPECT_EQ(frames[1], second);
        EXPECT_FALSE(parser.HasPartialFrame());
    }
}

TEST(FrameSplitter, SkipsBytesThatCannotStartAFrame) {
    const Bytes frame = Frame(maker::FrameFormat::kStandard, 0x65, {});
    // None of these bytes is the advanced start 0x02, and each is below the 5-byte minimum of a
    // standard length.
    Bytes stream = {0x00, 0x01, 0x03, 0x04};
    stream.insert(stream.end(), frame.begin(), frame.end());
    maker::FrameSplitter parser;
    std::vector<Bytes> frames;
    EXPECT_EQ(parser.Feed(stream, frames), 4u);  // the garbage is counted as dropped
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], frame);
}

TEST(FrameSplitter, KeepsAPartialFrameUntilClearedOrComplete) {
    const Bytes frame = Frame(maker::FrameFormat::kAdvanced, 0x52, {});
    maker::FrameSplitter parser;
    std::vector<Bytes> frames;
    // These are four of the advanced frame's seven bytes.
    parser.Feed({frame.data(), 4}, frames);
    EXPECT_TRUE(parser.HasPartialFrame());
    // Without the clear, the four kept bytes would head the next feed and the frame fed after them
    // would not come out as it was sent.
    parser.Clear();
    parser.Feed(frame, frames);
    ASSERT_EQ(frames.size(), 1u);
}

}  // namespace
