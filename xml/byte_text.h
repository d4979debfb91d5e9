// Conversions between the engine's UTF-16 text and the one-byte-per-character form in which
// documents are stored.
//
// A stored document holds each character as the byte of its value and each line feed as the
// pair CR LF. Reading accepts both CR LF and a bare LF as a line end.
//
// Thread-safety: pure functions; a StoredTextDecoder is used by one thread at a time.
#pragma once

#include <string>
#include <string_view>

// Each byte becomes the character of the same value.
std::u16string WidenBytes(std::string_view bytes);

// Each character becomes its low 8 bits.
std::string NarrowLowBytes(std::u16string_view text);

// Appends the stored form of `text` to `bytes`. False, with `bytes` unchanged, when a
// character above 0xFF cannot be stored.
bool AppendStoredForm(std::u16string_view text, std::string& bytes);

// Turns stored bytes, fed in blocks of any size, back into text: CR LF becomes one line feed,
// also when the pair is split between two blocks. The text is UTF-16 or, for a loader that
// keeps one byte per character, bytes.
template <typename String>
class StoredTextDecoder {
public:
    explicit StoredTextDecoder(String& out) : out_(out) {}

    void Feed(std::string_view block);
    // Emits a CR that ended the last block.
    void Finish();

private:
    void AppendWidened(std::string_view bytes);

    String& out_;
    bool pendingCarriageReturn_ = false;
};
