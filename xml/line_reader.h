// Reads a document file as plain text, one line at a time, for the quick header checks that
// look at a file without parsing it. It can also jump to a byte offset, so that the
// header-only read of firmware files steps over image data without reading it.
//
// A line ends with a line feed (CR LF counts as one line feed and is handed out as "\n"). A
// line longer than kMaxLine characters is handed out in pieces of kMaxLine characters, each
// piece counting as a line of its own. Offsets count raw bytes of the file and are 64-bit.
//
// Thread-safety: one thread at a time per reader; readers on different threads are
// independent.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class LineReader {
public:
    static constexpr std::size_t kMaxLine = 65534;

    // The file stays open and owned by the caller.
    explicit LineReader(std::FILE* file);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, with its line feed when it has one. False at the end of the file or on a
    // read error, which Failed() then reports.
    bool ReadLine(std::string& line);
    bool Failed() const { return failed_; }

    // Offset of the next byte that ReadLine would take.
    std::uint64_t Position() const { return bufferOffset_ + position_; }
    // Moves to `offset`; false (position unchanged) when the file cannot be positioned there.
    bool Seek(std::uint64_t offset);
    // Takes `text` when the bytes at the position are exactly it; otherwise takes nothing.
    bool TakeIf(std::string_view text);

private:
    // The next character without taking it; -1 at the end of the file or on an error.
    int Peek();

    std::FILE* file_;
    std::vector<char> buffer_;
    std::uint64_t bufferOffset_ = 0;  // file offset of buffer_[0]
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool failed_ = false;
};
