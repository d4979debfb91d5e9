// Fuzzes what the reader protocol library does with the bytes a reader sends back: the
// frame-aware receive over a line that delivers them in pieces, the frame parser, the
// library's answer splitting and the masked frame texts.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "maker/common/byte_channel.h"
#include "maker/common/frame_codec.h"
#include "maker/common/frame_text.h"
#include "reader/qsvrx.h"

namespace {

// A line that hands out the fuzzer's bytes in pieces whose sizes the bytes themselves choose.
class ScriptedLine : public maker::ByteChannel {
public:
    ScriptedLine(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    maker::IoResult Write(std::span<const std::uint8_t> bytes,
                          std::chrono::steady_clock::time_point) override {
        return {maker::IoStatus::kOk, bytes.size()};
    }

protected:
    maker::IoResult ReadSome(std::span<std::uint8_t> buffer, int) override {
        if (offset_ >= size_) {
            return {maker::IoStatus::kOk, 0};
        }
        const std::size_t piece = 1 + data_[offset_] % 64;
        const std::size_t count = std::min({piece, buffer.size(), size_ - offset_});
        std::memcpy(buffer.data(), data_ + offset_, count);
        offset_ += count;
        return {maker::IoStatus::kOk, count};
    }
    void DiscardPending() override { offset_ = size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int reader = QSVRX_NewReader(0);
    ScriptedLine line(data, size);
    std::vector<std::uint8_t> answer(256);
    for (int round = 0; round < 16; ++round) {
        const maker::IoResult received = maker::ReceiveFrame(line, answer, 0);
        if (received.status == maker::IoStatus::kTimeout) {
            break;
        }
        if (received.status != maker::IoStatus::kOk) {
            line.DiscardInput();
            continue;
        }
        const std::span<const std::uint8_t> frame(answer.data(), received.count);
        unsigned char bus, control;
        std::vector<unsigned char> payload(received.count);
        int length = 0;
        QSVRX_SplitRecProtocol(reader, frame.data(), static_cast<int>(frame.size()), &bus, &control,
                               payload.data(), &length, 0);
        maker::FrameText(frame, true, maker::Direction::kRequest, QSVRX_MAX_PARA_TEXT - 1);
    }
    unsigned char bus, control;
    std::vector<unsigned char> payload(size + 1);
    int length = 0;
    QSVRX_SplitRecProtocol(reader, data, static_cast<int>(size), &bus, &control, payload.data(),
                           &length, 0);
    maker::LineDataText({data, size}, maker::Direction::kRequest, 4096);
    return 0;
}
