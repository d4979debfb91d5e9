// The network serial line's Telnet units: data escaped for the stream, and how many whole units
// went out when a write was cut at any byte. Each stream is built from a list of units, so that
// the whole units at a cut are those that end before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "maker/common/rfc2217.h"

namespace {

namespace t = maker::rfc2217;
using Bytes = std::vector<std::uint8_t>;

TEST(Rfc2217Units, EscapingDoublesEachIacAndKeepsEveryOtherByte) {
    const struct {
        const char* name;
        Bytes data;
        Bytes escaped;
    } cases[] = {
        {"empty", {}, {}},
        {"no IAC", {0x01, 0x02, 0xFE}, {0x01, 0x02, 0xFE}},
        {"IAC alone", {0xFF}, {0xFF, 0xFF}},
        {"IAC first, between and last",
         {0xFF, 0x10, 0xFF, 0xFF, 0x20, 0xFF},
         {0xFF, 0xFF, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out = {0xAA};  // what the stream held before stays
        t::AppendEscaped(out, c.data);
        Bytes expected = {0xAA};
        expected.insert(expected.end(), c.escaped.begin(), c.escaped.end());
        EXPECT_EQ(out, expected);
    }
    // A long run with IACs far apart, as a send of megabytes has.
    Bytes data(100000, 0x55);
    data[0] = data[4096] = data.back() = 0xFF;
    Bytes out;
    t::AppendEscaped(out, data);
    ASSERT_EQ(out.size(), data.size() + 3);
    Bytes decoded;
    std::vector<t::Command> commands;
    t::Decoder decoder;
    decoder.Feed(out, decoded, commands);
    EXPECT_EQ(decoded, data);
    EXPECT_TRUE(commands.empty());
}

TEST(Rfc2217Units, AWriteCutAtAnyByteCountsOnlyTheUnitsThatEndBeforeTheCut) {
    Bytes escapedIac;
    t::AppendEscaped(escapedIac, Bytes{0xFF});
    Bytes baudCommand;  // a subnegotiation whose value holds an escaped 0xFF
    t::AppendBaudRateCommand(baudCommand, t::kSetBaudRate, 0x0001C2FF);
    const Bytes negotiation = {t::kIac, t::kWill, t::kOptionComPort};
    const Bytes plain = {0x41};
    const struct {
        const char* name;
        std::vector<Bytes> units;
    } cases[] = {
        {"plain data", {plain, plain, plain}},
        {"escaped IACs among data", {plain, escapedIac, escapedIac, plain, escapedIac}},
        {"commands between data", {negotiation, plain, baudCommand, plain, plain, baudCommand}},
        {"a command first and last", {baudCommand, escapedIac, negotiation}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream;
        std::vector<std::size_t> ends;  // where each unit ends
        for (const Bytes& unit : c.units) {
            stream.insert(stream.end(), unit.begin(), unit.end());
            ends.push_back(stream.size());
        }
        for (std::size_t sent = 0; sent <= stream.size() + 1; ++sent) {
            SCOPED_TRACE("cut after " + std::to_string(sent) + " bytes");
            std::size_t units = 0;
            std::size_t bytes = 0;
            for (const std::size_t end : ends) {
                if (end <= sent) {
                    ++units;
                    bytes = end;
                }
            }
            const t::WholeUnits whole = t::WholeUnitsSent(stream, sent);
            EXPECT_EQ(whole.units, units);
            EXPECT_EQ(whole.bytes, bytes);
        }
    }
}

}  // namespace
