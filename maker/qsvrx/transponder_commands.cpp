// The transponder commands of the reader protocol library (reader/qsvrx.h): the buffered-read
// records of 0x21 and 0x22, the channel analysis 0x68, the RF reset 0x69, and the host and
// smart-card commands that carry a request of the caller's and hand back the answer with its
// length. Every copy is bounded by the answer received and the documented maximum.
#include <algorithm>
#include <cstring>
#include <vector>

#include "maker/qsvrx/command_call.h"
#include "reader/qsvrx.h"

namespace {

using maker::qsvrx::CommandCall;
using Bytes = std::vector<std::uint8_t>;

// Bit 7 of the first answer byte of 0x22: when it is set, a second format byte follows and the
// record count moves one byte further.
constexpr std::uint8_t kSecondFormatFollows = 0x80;
// Bit 0 of the 0x68 mode: when set, the answer is packed four bytes per word; when clear, each
// byte fills its own word.
constexpr std::uint8_t kChannelSummaryMode = 0x01;
// A summary answer holds at most this many words, so at most 16 bytes.
constexpr std::size_t kChannelSummaryWords = 4;

// Copies the records behind a buffered-read head of `headLength` bytes.
int CopyRecords(CommandCall& call, std::size_t headLength, unsigned char* records, int status) {
    // Callers check that the answer holds at least headLength bytes before coming here, so the
    // subtraction stays in range. records must hold QSVRX_MAX_BUFFER_RECORDS bytes; a longer tail
    // is refused, and otherwise the reader's status is passed through.
    const auto data = call.data();
    const std::size_t length = data.size() - headLength;
    if (length > QSVRX_MAX_BUFFER_RECORDS) {
        return call.Refuse(QSVRX_ERR_ANSWER_TOO_LONG);
    }
    std::memcpy(records, data.data() + headLength, length);
    return status;
}

// Sends `request` under `control` and copies the answer data of any status.
int HostCommand(int h, unsigned char bus, std::uint8_t control, const Bytes& request,
                unsigned char* answer, int* answerLength) {
    CommandCall call(h);
    const int status = call.Send(bus, control, request);
    *answerLength = 0;
    // *answerLength is already zeroed, so a failed send or a refused answer leaves the caller with
    // length 0. Any status of zero or more, not only 0, hands back its data.
    if (status < 0) {
        return status;
    }
    const auto data = call.data();
    // answer must hold QSVRX_MAX_TRANSPONDER_ANSWER bytes; a longer answer is refused rather than
    // cut short.
    if (data.size() > QSVRX_MAX_TRANSPONDER_ANSWER) {
        return call.Refuse(QSVRX_ERR_ANSWER_TOO_LONG);
    }
    std::memcpy(answer, data.data(), data.size());
    *answerLength = static_cast<int>(data.size());
    return status;
}

// The request as it goes out: its first byte (the sub-command), `inserted`, then the rest (an
// empty request goes out empty). False for a request that is null or longer than a frame
// carries.
bool RequestOf(const unsigned char* request, int length, const Bytes& inserted, Bytes* out) {
    // The size check counts the inserted bytes, so a manufacturer byte leaves one byte less for
    // the caller's request.
    if (request == nullptr || length < 0 ||
        length + static_cast<int>(inserted.size()) > QSVRX_MAX_DATA_ADVANCED) {
        return false;
    }
    out->clear();
    // An empty request drops the inserted bytes as well.
    if (length == 0) {
        return true;
    }
    // For example, request 23 01 02 with inserted 07 goes out as 23 07 01 02.
    out->assign(request, request + 1);
    out->insert(out->end(), inserted.begin(), inserted.end());
    out->insert(out->end(), request + 1, request + length);
    return true;
}

int HostCommandWith(int h, unsigned char bus, std::uint8_t control, const Bytes& inserted,
                    const unsigned char* request, int requestLength, unsigned char* answer,
                    int* answerLength) {
    if (answer == nullptr || answerLength == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    Bytes data;
    if (!RequestOf(request, requestLength, inserted, &data)) {
        // RequestOf fails both for a null request and for a bad length. A null request is reported
        // as such even when its length is 0.
        return request == nullptr ? QSVRX_ERR_NULL_POINTER : QSVRX_ERR_REQUEST_LENGTH;
    }
    return HostCommand(h, bus, control, data, answer, answerLength);
}

// A smart-card command: the command and head bytes, then the request (which may be empty).
int CardCommand(int h, unsigned char bus, std::uint8_t control, Bytes head,
                const unsigned char* request, int requestLength, unsigned char* answer,
                int* answerLength) {
    // Unlike HostCommandWith, a null request is accepted when its length is 0, since the head
    // bytes alone make the command.
    if (answer == nullptr || answerLength == nullptr || (request == nullptr && requestLength > 0)) {
        return QSVRX_ERR_NULL_POINTER;
    }
    // The bound counts only the caller's request, not the head bytes in front of it.
    if (requestLength < 0 || requestLength > QSVRX_MAX_DATA_ADVANCED) {
        return QSVRX_ERR_REQUEST_LENGTH;
    }
    if (requestLength > 0) {
        head.insert(head.end(), request, request + requestLength);
    }
    return HostCommand(h, bus, control, head, answer, answerLength);
}

}  // namespace

extern "C" {

int QSVRX_0x21_ReadBuffer(int h, unsigned char bus, unsigned char wanted, unsigned char* format,
                          unsigned char* count, unsigned char* records, int /*reserved*/) {
    // All three outputs are checked before anything is sent.
    if (format == nullptr || count == nullptr || records == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x21, Bytes{wanted});
    // A negative status, or an answer without data, returns at once and leaves format, count and
    // records as they were.
    if (status < 0 || call.data().empty()) {
        return status;
    }
    // A single data byte cannot hold both the format and the count, so such an answer is refused.
    if (call.data().size() < 2) {
        return call.Refuse(QSVRX_ERR_ANSWER_LAYOUT);
    }
    *format = call.data()[0];
    *count = call.data()[1];
    return CopyRecords(call, 2, records, status);
}

int QSVRX_0x22_ReadBuffer(int h, unsigned char bus, int wanted, unsigned char* formats, int* count,
                          unsigned char* records, int /*reserved*/) {
    if (formats == nullptr || count == nullptr || records == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    // Only the low 16 bits of wanted go out, high byte first; for example, 300 becomes 01 2C.
    const Bytes request{static_cast<std::uint8_t>((wanted >> 8) & 0xFF),
                        static_cast<std::uint8_t>(wanted & 0xFF)};
    const int status = call.Send(bus, 0x22, request);
    const auto data = call.data();
    if (status < 0 || data.empty()) {
        return status;
    }
    // For example, data 85 01 00 03 have bit 7 set. formats gets 85 01, count is 0x00*256+0x03 =
    // 3, and the records start at byte 4.
    const std::size_t formatBytes = (data[0] & kSecondFormatFollows) != 0 ? 2 : 1;
    if (data.size() < formatBytes + 2) {
        return call.Refuse(QSVRX_ERR_ANSWER_LAYOUT);
    }
    formats[0] = data[0];
    // formats must have room for two bytes; the second is 0 when only one format byte came.
    formats[1] = formatBytes == 2 ? data[1] : 0;
    *count = data[formatBytes] * 256 + data[formatBytes + 1];
    return CopyRecords(call, formatBytes + 2, records, status);
}

int QSVRX_0x68_ChannelAnalyze(int h, unsigned char bus, unsigned char mode, unsigned char option1,
                              unsigned char option2, unsigned char option3, int value,
                              unsigned int* words) {
    if (words == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    // Six bytes: the mode, the three options, then the low 16 bits of value, high byte first.
    const Bytes request{mode,
                        option1,
                        option2,
                        option3,
                        static_cast<std::uint8_t>((value >> 8) & 0xFF),
                        static_cast<std::uint8_t>(value & 0xFF)};
    const int status = call.Send(bus, 0x68, request);
    if (status < 0) {
        return status;
    }
    const auto data = call.data();
    const bool summary = (mode & kChannelSummaryMode) != 0;
    // In summary mode at most 16 bytes are taken; otherwise one byte per word, up to
    // QSVRX_MAX_CHANNEL_WORDS.
    const std::size_t limit = summary ? kChannelSummaryWords * 4 : QSVRX_MAX_CHANNEL_WORDS;
    if (data.size() > limit) {
        return call.Refuse(QSVRX_ERR_ANSWER_TOO_LONG);
    }
    // words must hold QSVRX_MAX_CHANNEL_WORDS entries. All of them are zeroed in both modes, so
    // words the answer does not reach read 0. A failed send returns before this point and leaves
    // words untouched.
    std::fill_n(words, QSVRX_MAX_CHANNEL_WORDS, 0u);
    if (summary) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            // Byte i goes into word i/4, high byte first; for example, bytes 01 02 03 04 05 give
            // the words 0x01020304 and 0x05000000.
            words[i / 4] |= static_cast<unsigned int>(data[i]) << (8 * (3 - i % 4));
        }
    } else {
        std::copy(data.begin(), data.end(), words);
    }
    return status;
}

int QSVRX_0x69_RFReset(int h, unsigned char bus) {
    CommandCall call(h);
    // No request data is sent, and Send's status or error is returned unchanged.
    return call.Send(bus, 0x69, {});
}

int QSVRX_0xB0_ISOCmd(int h, unsigned char bus, const unsigned char* request, int requestLength,
                      unsigned char* answer, int* answerLength, int /*reserved*/) {
    // The caller's first byte is the sub-command; with nothing inserted, the request goes out as
    // given.
    return HostCommandWith(h, bus, 0xB0, {}, request, requestLength, answer, answerLength);
}

int QSVRX_0xB1_ISOCustAndPropCmd(int h, unsigned char bus, unsigned char manufacturer,
                                 const unsigned char* request, int requestLength,
                                 unsigned char* answer, int* answerLength, int /*reserved*/) {
    // The manufacturer byte goes in after the sub-command byte, not at the front.
    return HostCommandWith(h, bus, 0xB1, {manufacturer}, request, requestLength, answer,
                           answerLength);
}

int QSVRX_0xB2_ISOCmd(int h, unsigned char bus, const unsigned char* request, int requestLength,
                      unsigned char* answer, int* answerLength, int /*reserved*/) {
    return HostCommandWith(h, bus, 0xB2, {}, request, requestLength, answer, answerLength);
}

int QSVRX_0xB3_EPCCmd(int h, unsigned char bus, const unsigned char* request, int requestLength,
                      unsigned char* answer, int* answerLength, int /*reserved*/) {
    return HostCommandWith(h, bus, 0xB3, {}, request, requestLength, answer, answerLength);
}

int QSVRX_0xB4_EPC_UHF_Cmd(int h, unsigned char bus, unsigned char manufacturer,
                           const unsigned char* request, int requestLength, unsigned char* answer,
                           int* answerLength, int /*reserved*/) {
    return HostCommandWith(h, bus, 0xB4, {manufacturer}, request, requestLength, answer,
                           answerLength);
}

int QSVRX_0xB5_ISOCustAndPropCmd(int h, unsigned char bus, unsigned char manufacturer,
                                 const unsigned char* request, int requestLength,
                                 unsigned char* answer, int* answerLength, int /*reserved*/) {
    return HostCommandWith(h, bus, 0xB5, {manufacturer}, request, requestLength, answer,
                           answerLength);
}

int QSVRX_0xC1_DESFireCmd(int h, unsigned char bus, unsigned char command, unsigned char head0,
                          const unsigned char* head1to3, unsigned char head4,
                          const unsigned char* request, int requestLength, unsigned char* answer,
                          int* answerLength, int /*reserved*/) {
    // head1to3 must hold three bytes; they sit between head0 and head4 in the six-byte head.
    if (head1to3 == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    return CardCommand(h, bus, 0xC1, {command, head0, head1to3[0], head1to3[1], head1to3[2], head4},
                       request, requestLength, answer, answerLength);
}

int QSVRX_0xC2_MifarePlusCmd(int h, unsigned char bus, unsigned char command, unsigned char head0,
                             const unsigned char* request, int requestLength, unsigned char* answer,
                             int* answerLength, int /*reserved*/) {
    // The two head bytes, command and then head0, go in front of the request.
    return CardCommand(h, bus, 0xC2, {command, head0}, request, requestLength, answer,
                       answerLength);
}

int QSVRX_0xC3_DESFireCmd(int h, unsigned char bus, unsigned char command, unsigned char head0,
                          const unsigned char* request, int requestLength, unsigned char* answer,
                          int* answerLength, int /*reserved*/) {
    return CardCommand(h, bus, 0xC3, {command, head0}, request, requestLength, answer,
                       answerLength);
}

}  // extern "C"
