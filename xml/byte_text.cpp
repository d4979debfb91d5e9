/*
 * Converts between UTF-16 text and the stored one-byte form. WidenBytes and NarrowLowBytes map
 * characters one to one. AppendStoredForm writes a text with each line feed as CR LF, and
 * StoredTextDecoder undoes that pairing across blocks. The decoder keeps one flag between Feed
 * calls, set when a block ends in CR, so Finish must follow the last block for that CR to be
 * written.
 */
#include "xml/byte_text.h"

#include <cstring>
#include <type_traits>

std::u16string WidenBytes(std::string_view bytes) {
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast to unsigned char comes first, so byte 0xE9 becomes U+00E9 and not a
        // sign-extended value.
        text[i] = static_cast<unsigned char>(bytes[i]);
    }
    return text;
}

std::string NarrowLowBytes(std::u16string_view text) {
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i] = static_cast<char>(text[i] & 0xFF);
    }
    return bytes;
}

bool AppendStoredForm(std::u16string_view text, std::string& bytes) {
    const std::size_t start = bytes.size();
    // Reserves one extra byte per 32 characters for the CRs that line feeds add; more line feeds
    // than that just grow the string.
    bytes.reserve(start + text.size() + text.size() / 32);
    for (const char16_t c : text) {
        if (c > 0xFF) {
            // Cutting back to `start` removes only what this call appended, so earlier content of
            // `bytes` survives.
            bytes.resize(start);
            return false;
        }
        if (c == u'\n') {
            bytes.push_back('\r');
        }
        bytes.push_back(static_cast<char>(c));
    }
    return true;
}

template <typename String>
void StoredTextDecoder<String>::AppendWidened(std::string_view bytes) {
    // The byte form needs no widening, so the run is appended as it stands.
    if constexpr (std::is_same_v<String, std::string>) {
        out_.append(bytes);
    } else {
        const std::size_t start = out_.size();
        out_.resize(start + bytes.size());
        char16_t* target = out_.data() + start;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            target[i] = static_cast<unsigned char>(bytes[i]);
        }
    }
}

template <typename String>
void StoredTextDecoder<String>::Feed(std::string_view block) {
    if (block.empty()) {
        return;
    }
    if (pendingCarriageReturn_) {
        pendingCarriageReturn_ = false;
        // A CR held over from the last block is dropped only when this block opens with LF: "a\r"
        // then "\nb" gives "a\nb".
        if (block.front() != '\n') {
            out_.push_back('\r');
        }
    }
    // Copy the runs between carriage returns; a CR directly before LF is dropped.
    std::size_t runStart = 0;
    while (runStart < block.size()) {
        const void* found = std::memchr(block.data() + runStart, '\r', block.size() - runStart);
        if (found == nullptr) {
            AppendWidened(block.substr(runStart));
            return;
        }
        const std::size_t cr = static_cast<const char*>(found) - block.data();
        AppendWidened(block.substr(runStart, cr - runStart));
        // A CR as the last byte cannot be judged until the next block shows whether LF follows, so
        // it is deferred.
        if (cr + 1 == block.size()) {
            pendingCarriageReturn_ = true;
            return;
        }
        // A lone CR is kept. The LF of a pair is not dropped here; it starts the next run because
        // runStart moves to just after the CR.
        if (block[cr + 1] != '\n') {
            out_.push_back('\r');
        }
        runStart = cr + 1;
    }
}

template <typename String>
void StoredTextDecoder<String>::Finish() {
    // No block followed, so the deferred CR was a lone CR and is written as it stands.
    if (pendingCarriageReturn_) {
        out_.push_back('\r');
        pendingCarriageReturn_ = false;
    }
}

template class StoredTextDecoder<std::u16string>;
template class StoredTextDecoder<std::string>;
