// The shared transfer calls on a scripted line: an answer that comes after its request timed
// out is never taken for the answer to the next request.
#include "maker/common/port_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "maker/common/frame_codec.h"
#include "reader/qs_port_errors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Answer(std::uint8_t controlByte, std::uint8_t status) {
    Bytes frame;
    maker::AppendFrame(frame, maker::FrameFormat::kStandard, 0x00, controlByte, Bytes{status});
    return frame;
}

// A line on which each request is answered from a script. A late answer is not there when its
// request's receive waits for it (that wait times out), and arrives during the next wait for
// input, whoever waits; until then it is on its way, so that dropping the bytes that have
// arrived does not drop it.
class ScriptedLine : public maker::ByteChannel {
public:
    struct Reply {
        Bytes bytes;  // empty: the request is never answered
        bool late = false;
    };
    explicit ScriptedLine(std::deque<Reply> replies) : replies_(std::move(replies)) {}

    maker::IoResult Write(std::span<const std::uint8_t> bytes,
                          std::chrono::steady_clock::time_point) override {
        written.emplace_back(bytes.begin(), bytes.end());
        if (!replies_.empty()) {
            const Reply reply = replies_.front();
            replies_.pop_front();
            if (!reply.bytes.empty()) {
                input_.push_back({reply.bytes, !reply.late, reply.late ? 1 : 0});
            }
        }
        return {maker::IoStatus::kOk, bytes.size()};
    }

    std::vector<Bytes> written;
    std::vector<int> waits;  // the time-out of each read that waited

protected:
    maker::IoResult ReadSome(std::span<std::uint8_t> buffer, int timeoutMs) override {
        if (timeoutMs > 0) {
            waits.push_back(timeoutMs);
        }
        if (input_.empty()) {
            return {maker::IoStatus::kOk, 0};
        }
        Chunk& next = input_.front();
        if (!next.arrived) {
            if (timeoutMs == 0) {
                return {maker::IoStatus::kOk, 0};
            }
            if (next.missedWaits > 0) {
                --next.missedWaits;
                return {maker::IoStatus::kOk, 0};
            }
        }
        const std::size_t count = std::min(buffer.size(), next.bytes.size());
        std::copy_n(next.bytes.begin(), count, buffer.begin());
        next.bytes.erase(next.bytes.begin(), next.bytes.begin() + static_cast<long>(count));
        next.arrived = true;
        if (next.bytes.empty()) {
            input_.pop_front();
        }
        return {maker::IoStatus::kOk, count};
    }
    void DiscardPending() override {
        std::erase_if(input_, [](const Chunk& chunk) { return chunk.arrived; });
    }

private:
    struct Chunk {
        Bytes bytes;
        bool arrived;
        int missedWaits;  // waits that time out before it arrives
    };
    std::deque<Reply> replies_;
    std::deque<Chunk> input_;
};

// The transfer calls on a scripted line; each request is the same small frame.
struct Exchange {
    explicit Exchange(std::deque<ScriptedLine::Reply> replies) : line(std::move(replies)) {}
    // The result of a Transceive with time-out `timeoutMs`; `answer` holds what came back.
    int Send(int timeoutMs) {
        static const Bytes kRequest = {0x05, 0x00, 0x0F, 0x12, 0x34};
        answer.assign(64, 0);
        const int result = transfer.Transceive(kRequest, answer, {.timeoutMs = timeoutMs});
        answer.resize(static_cast<std::size_t>(std::max(result, 0)));
        return result;
    }

    ScriptedLine line;
    maker::PortTransfer transfer{line};
    Bytes answer;
};

TEST(PortTransfer, AnAnswerAfterItsTimeOutIsDroppedBeforeTheNextRequest) {
    const Bytes next = Answer(0x0F, 0x42);
    const Bytes third = Answer(0x52, 0x00);
    Exchange exchange({{Answer(0x0F, 0x00), true}, {next}, {third}});

    EXPECT_EQ(exchange.Send(5), -QS_PORT_ERR_TIMEOUT);
    EXPECT_EQ(exchange.Send(5), static_cast<int>(next.size()));
    EXPECT_EQ(exchange.answer, next);
    // The line was waited on for at least 50 ms before the second request went out.
    const std::vector<int>& waits = exchange.line.waits;
    EXPECT_NE(std::find(waits.begin(), waits.end(), 50), waits.end());
    EXPECT_EQ(exchange.line.written.size(), 2u);
    // Once in step, no further wait: the third request is answered by its own answer.
    const std::size_t waitsBefore = waits.size();
    EXPECT_GT(exchange.Send(5), 0);
    EXPECT_EQ(exchange.answer, third);
    EXPECT_EQ(waits.size(), waitsBefore + 1);
}

TEST(PortTransfer, AnAnswerThatNeverComesDelaysTheNextRequestOnlyByTheQuietWait) {
    const Bytes next = Answer(0x0F, 0x00);
    Exchange exchange({{}, {next}});

    EXPECT_EQ(exchange.Send(3000), -QS_PORT_ERR_TIMEOUT);
    EXPECT_EQ(exchange.Send(3000), static_cast<int>(next.size()));
    // Long time-outs are waited out for 100 ms of quiet, not for the whole time-out.
    EXPECT_EQ(exchange.line.waits, (std::vector<int>{3000, 100, 3000}));
}

}  // namespace
