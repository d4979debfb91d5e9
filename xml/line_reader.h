// Reads a document file as plain text, one line at a time, for the quick header checks that
// look at a file without parsing it.
//
// A line ends with a line feed (CR LF counts as one line feed and is handed out as "\n"). A
// line longer than kMaxLine characters is handed out in pieces of kMaxLine characters, each
// piece counting as a line of its own.
//
// Thread-safety: one thread at a time per reader.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class LineReader {
public:
    static constexpr std::size_t kMaxLine = 65534;

    // The file stays open and owned by the caller.
    explicit LineReader(std::FILE* file);

    // The next line, with its line feed when it has one. False at the end of the file or on a
    // read error, which Failed() then reports.
    bool ReadLine(std::string& line);
    bool Failed() const { return failed_; }

private:
    // The next character without taking it; -1 at the end of the file or on an error.
    int Peek();

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool failed_ = false;
};
