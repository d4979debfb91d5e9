// ChannelAnalysisTable: table 3 of a reader object's transponder tables, the last answer of
// the channel-analysis command 0x68 in one of its three modes: a summary of four 32-bit values
// (mode 1), a list of entries of a 16-bit value and two bytes (mode 4), or two series of 15
// byte values (mode 8).
//
// Thread-safety: none; the owning reader object is used by one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// 32-bit words of the reader's channel-analysis answer buffer.
inline constexpr std::size_t kChannelAnalysisWords = 516;

struct ChannelAnalysisItem {
    std::uint32_t value = 0;  // a 16-bit value
    std::uint8_t byte1 = 0;
    std::uint8_t byte2 = 0;
};

class ChannelAnalysisTable {
public:
    static constexpr int kSeriesLength = 15;
    static constexpr std::uint8_t kModeSummary = 1;
    static constexpr std::uint8_t kModeEntries = 4;
    static constexpr std::uint8_t kModeSeries = 8;

    // Empties the entries and zeroes every other field.
    void Clear();

    // Stores an answer of `mode` as the reader protocol library leaves it: in mode 1 the first
    // four words are the summary; in modes 4 and 8 every word carries one answer byte in its
    // low 8 bits. The mode bits are tested in the order 0, 2, 3 (so mode 5 is mode 1). Entries
    // of successive mode-4 answers accumulate. 0; -105 for a mode-4 count beyond what the
    // buffer carries (more than 128 entries); -106 for a mode without bit 0, 2 or 3. A refused
    // answer leaves the table as it was.
    int Store(std::uint8_t mode, std::span<const std::uint32_t, kChannelAnalysisWords> words);

    bool valid() const { return valid_ != 0; }
    std::uint8_t mode() const { return mode_; }
    // Values 15 to 29 of a mode-8 answer.
    const std::array<std::uint8_t, kSeriesLength>& series1() const { return series1_; }
    // Values 0 to 14 of a mode-8 answer.
    const std::array<std::uint8_t, kSeriesLength>& series2() const { return series2_; }
    const std::vector<ChannelAnalysisItem>& entries() const { return entries_; }
    const std::array<std::uint32_t, 4>& summary() const { return summary_; }

private:
    std::uint8_t valid_ = 0;
    std::uint8_t mode_ = 0;
    std::array<std::uint8_t, kSeriesLength> series1_{};
    std::array<std::uint8_t, kSeriesLength> series2_{};
    std::vector<ChannelAnalysisItem> entries_;
    std::array<std::uint32_t, 4> summary_{};
};
