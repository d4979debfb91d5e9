#include "xml/line_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// The buffer of the reader that ended last on this thread, for the next one: a folder scan
// reads hundreds of files one after another, and a buffer made and freed for each of them
// makes the heap grow and shrink for each.
thread_local std::vector<char> spareBuffer;

}  // namespace

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(std::move(spareBuffer)) {
    buffer_.resize(kBufferSize);
}

LineReader::~LineReader() {
    spareBuffer = std::move(buffer_);
}

int LineReader::Peek() {
    if (position_ == filled_) {
        if (failed_) {
            return -1;
        }
        bufferOffset_ += filled_;
        filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        position_ = 0;
        if (filled_ == 0) {
            failed_ = std::ferror(file_) != 0;
            return -1;
        }
    }
    return static_cast<unsigned char>(buffer_[position_]);
}

bool LineReader::ReadLine(std::string& line) {
    line.clear();
    while (line.size() < kMaxLine && Peek() >= 0) {
        // The characters up to the next CR or LF (or the line's limit) go over in one piece.
        const char* const start = buffer_.data() + position_;
        const std::size_t available = std::min(filled_ - position_, kMaxLine - line.size());
        std::size_t plain = 0;
        while (plain < available && start[plain] != '\r' && start[plain] != '\n') {
            ++plain;
        }
        if (plain > 0) {
            line.append(start, plain);
            position_ += plain;
            continue;
        }
        char c = start[0];
        ++position_;
        if (c == '\r' && Peek() == '\n') {
            ++position_;
            c = '\n';
        }
        line.push_back(c);
        if (c == '\n') {
            break;
        }
    }
    return !line.empty();
}

bool LineReader::Seek(std::uint64_t offset) {
    if (offset >= bufferOffset_ && offset <= bufferOffset_ + filled_) {
        position_ = static_cast<std::size_t>(offset - bufferOffset_);
        return true;
    }
    if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
        fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        return false;
    }
    bufferOffset_ = offset;
    position_ = 0;
    filled_ = 0;
    std::clearerr(file_);
    return true;
}

bool LineReader::TakeIf(std::string_view text) {
    const std::uint64_t start = Position();
    for (const char expected : text) {
        if (Peek() != static_cast<unsigned char>(expected)) {
            Seek(start);
            return false;
        }
        ++position_;
    }
    return true;
}
