// The search state of the engine's two tag readers.
//
// A walk through a document is a sequence of tag reads, each continuing where the one before
// left off; the positions that tie them together live here rather than in a document object,
// so that a walk may pass from one document to the next (the single window is never reset).
// There is one state per thread: a folder scan on a worker thread and a read on the UI thread
// never disturb each other, while one thread still walks one document at a time.
//
// Thread-safety: each thread sees only its own instance.
#pragma once

#include <array>
#include <cstdint>

struct XmlCursorWindow {
    static constexpr int kLevelCount = 15;

    // The single window of ReadTag: the element that set it runs from `windowStart` (its "<")
    // to `windowEnd` (its end tag or "/>"); `windowLength` is the length of "<" and its name.
    std::int64_t windowStart = 0;
    std::int64_t windowEnd = 0;
    std::int64_t windowLength = 0;

    // The level windows of ReadTagAtLevel: the element found last at each nesting level.
    std::array<std::int64_t, kLevelCount> levelStart{};
    std::array<std::int64_t, kLevelCount> levelEnd{};

    bool operator==(const XmlCursorWindow&) const = default;
};

// The calling thread's search state; all positions are 0 when a thread starts.
XmlCursorWindow& ThreadCursorWindow();
