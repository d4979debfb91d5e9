#include "xml/line_reader.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

int LineReader::Peek() {
    if (position_ == filled_) {
        if (failed_) {
            return -1;
        }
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
    while (line.size() < kMaxLine) {
        int c = Peek();
        if (c < 0) {
            break;
        }
        ++position_;
        if (c == '\r' && Peek() == '\n') {
            ++position_;
            c = '\n';
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') {
            break;
        }
    }
    return !line.empty();
}
