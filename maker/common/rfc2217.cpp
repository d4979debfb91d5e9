#include "maker/common/rfc2217.h"

#include <algorithm>
#include <cstring>

namespace maker::rfc2217 {

void AppendEscaped(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> data) {
    // A run up to and with each IAC at a time, so that a send of megabytes is copied, not
    // pushed byte by byte.
    while (!data.empty()) {
        const void* iac = std::memchr(data.data(), kIac, data.size());
        const std::size_t run =
            iac == nullptr
                ? data.size()
                : static_cast<std::size_t>(static_cast<const std::uint8_t*>(iac) - data.data()) + 1;
        out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(run));
        if (iac != nullptr) {
            out.push_back(kIac);
        }
        data = data.subspan(run);
    }
}

void AppendComPortCommand(std::vector<std::uint8_t>& out, std::uint8_t command,
                          std::span<const std::uint8_t> value) {
    out.insert(out.end(), {kIac, kSb, kOptionComPort, command});
    AppendEscaped(out, value);
    out.insert(out.end(), {kIac, kSe});
}

void AppendBaudRateCommand(std::vector<std::uint8_t>& out, std::uint8_t command,
                           std::uint32_t baud) {
    const std::uint8_t value[4] = {
        static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
        static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
    AppendComPortCommand(out, command, value);
}

namespace {

// The length of the unit that starts at `at` in `encoded`; a unit that the stream does not
// close counts as longer than what is left of it, so it is never whole.
std::size_t UnitLength(std::span<const std::uint8_t> encoded, std::size_t at) {
    const std::size_t unclosed = encoded.size() - at + 1;
    if (encoded[at] != kIac) {
        return 1;
    }
    if (at + 1 >= encoded.size()) {
        return unclosed;
    }
    const std::uint8_t verb = encoded[at + 1];
    if (verb == kSb) {
        for (std::size_t i = at + 2; i + 1 < encoded.size(); ++i) {
            if (encoded[i] == kIac) {
                if (encoded[i + 1] == kSe) {
                    return i + 2 - at;
                }
                ++i;  // an escaped 0xFF inside the subnegotiation
            }
        }
        return unclosed;
    }
    if (verb >= kWill && verb <= kDont) {
        return at + 2 < encoded.size() ? 3 : unclosed;
    }
    return 2;  // IAC IAC, or a command without an option
}

// The bytes a subnegotiation of `option` may carry after the option: for COM-PORT-OPTION the
// command and its value, whose length the command fixes (client and server commands alike);
// the signature and every other option are bounded only by `limit`.
std::size_t SubnegotiationLength(std::uint8_t option, std::span<const std::uint8_t> value,
                                 std::size_t limit) {
    if (option != kOptionComPort || value.empty()) {
        return limit;
    }
    const std::uint8_t command =
        value[0] >= kServerOffset ? static_cast<std::uint8_t>(value[0] - kServerOffset) : value[0];
    switch (command) {
        case kSetBaudRate:
            return 1 + 4;
        case kFlowControlSuspend:
        case kFlowControlResume:
            return 1;
        case kSignature:  // a text
            return limit;
        default:
            return command <= kPurgeData ? 1 + 1 : limit;
    }
}

}  // namespace

WholeUnits WholeUnitsSent(std::span<const std::uint8_t> encoded, std::size_t sent) {
    WholeUnits whole;
    const std::size_t end = std::min(sent, encoded.size());
    while (whole.bytes < end) {
        // Each plain data byte is a unit: a run of them at a time.
        const std::uint8_t* at = encoded.data() + whole.bytes;
        const void* iac = std::memchr(at, kIac, end - whole.bytes);
        const std::size_t plain =
            iac == nullptr ? end - whole.bytes
                           : static_cast<std::size_t>(static_cast<const std::uint8_t*>(iac) - at);
        whole.bytes += plain;
        whole.units += plain;
        if (iac == nullptr) {
            break;
        }
        const std::size_t length = UnitLength(encoded, whole.bytes);
        if (whole.bytes + length > sent) {
            break;
        }
        whole.bytes += length;
        ++whole.units;
    }
    return whole;
}

void Decoder::TakeSubnegotiationByte(std::uint8_t byte, std::vector<std::uint8_t>& data) {
    if (pending_.value.size() <
        SubnegotiationLength(pending_.option, pending_.value, kMaxSubnegotiation)) {
        pending_.value.push_back(byte);
        state_ = State::kSub;
        return;
    }
    // The subnegotiation was never closed: what comes now is data.
    pending_ = Command{};
    data.push_back(byte);
    state_ = State::kData;
}

void Decoder::Feed(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& data,
                   std::vector<Command>& commands) {
    for (std::uint8_t byte : in) {
        switch (state_) {
            case State::kData:
                if (byte == kIac) {
                    state_ = State::kIac;
                } else {
                    data.push_back(byte);
                }
                break;
            case State::kIac:
                if (byte == kIac) {
                    data.push_back(kIac);
                    state_ = State::kData;
                } else if (byte == kSb) {
                    pending_ = Command{kSb, 0, {}};
                    state_ = State::kSubOption;
                } else if (byte >= kWill) {
                    pending_ = Command{byte, 0, {}};
                    state_ = State::kVerb;
                } else {
                    state_ = State::kData;  // NOP, GA and the like carry nothing for us
                }
                break;
            case State::kVerb:
                pending_.option = byte;
                commands.push_back(std::move(pending_));
                state_ = State::kData;
                break;
            case State::kSubOption:
                pending_.option = byte;
                state_ = State::kSub;
                break;
            case State::kSub:
                if (byte == kIac) {
                    state_ = State::kSubIac;
                } else {
                    TakeSubnegotiationByte(byte, data);
                }
                break;
            case State::kSubIac:
                if (byte == kSe) {
                    commands.push_back(std::move(pending_));
                    state_ = State::kData;
                } else if (byte == kIac) {
                    TakeSubnegotiationByte(kIac, data);
                } else {
                    state_ = State::kSub;
                }
                break;
        }
    }
}

}  // namespace maker::rfc2217
