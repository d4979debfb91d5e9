/*
 * Keeps the last answer of the channel-analysis command in one of three shapes, chosen by the mode
 * bits that Store tests. Clear resets the table by assigning a fresh one, which also empties the
 * entry list.
 */
#include "datamodel/channel_analysis_table.h"

#include <algorithm>

#include "datamodel/error_codes.h"

namespace {

// Words that carry the entry count and that each entry takes.
constexpr std::uint64_t kCountWords = 2;
constexpr std::uint64_t kEntryWords = 4;

}  // namespace

void ChannelAnalysisTable::Clear() {
    *this = ChannelAnalysisTable();
}

int ChannelAnalysisTable::Store(std::uint8_t mode,
                                std::span<const std::uint32_t, kChannelAnalysisWords> words) {
    const auto byte = [&](std::uint64_t i) {
        return static_cast<std::uint8_t>(words[static_cast<std::size_t>(i)] & 0xFF);
    };
    if ((mode & 0x01) != 0) {
        Clear();
        valid_ = 1;
        mode_ = kModeSummary;
        std::copy_n(words.begin(), summary_.size(), summary_.begin());
        return 0;
    }
    if ((mode & 0x04) != 0) {
        // Only the low byte of each word is the answer's; the whole words could claim more
        // entries than the buffer holds.
        const std::uint64_t count = std::uint64_t{byte(0)} * 256 + byte(1);
        // The count check runs before anything changes, so a refused answer leaves the table
        // intact. For example, 128 entries need 2 + 4 × 128 = 514 words and fit in 516, while 129
        // need 518 and are refused.
        if (kCountWords + kEntryWords * count > words.size()) {
            return kQsdmErrBufferTooShort;
        }
        // Entries left by an earlier mode-4 answer are kept and the new ones are appended. Stored
        // data of another mode is dropped first.
        if (valid_ != 0 && mode_ != kModeEntries) {
            Clear();
        }
        mode_ = kModeEntries;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t first = kCountWords + kEntryWords * i;
            entries_.push_back(ChannelAnalysisItem{
                .value = static_cast<std::uint32_t>(byte(first) * 256 + byte(first + 1)),
                .byte1 = byte(first + 2),
                .byte2 = byte(first + 3),
            });
        }
        valid_ = 1;
        return 0;
    }
    if ((mode & 0x08) != 0) {
        Clear();
        valid_ = 1;
        mode_ = kModeSeries;
        // Answer bytes 0 to 14 fill series2_ and bytes 15 to 29 fill series1_, so words from 30 on
        // are ignored.
        for (std::size_t i = 0; i < kSeriesLength; ++i) {
            series2_[i] = byte(i);
            series1_[i] = byte(kSeriesLength + i);
        }
        return 0;
    }
    return kQsdmErrParameterOutOfRange;
}
