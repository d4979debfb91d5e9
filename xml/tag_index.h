// The places in a document text where a tag can start ("<") or end (">"), and where an
// entity can start ("&"); and the document text itself with its index.
//
// Every tag read of the engine searches for texts that begin with "<" or end with ">": the
// element's start, its end tag, its empty-element form, the "/>" of an empty element. Visiting
// only these places instead of every character keeps a read fast when an element holds
// megabytes of base64 text; the answers are exactly those of a search through every character.
// The ampersands tell, without a pass over the value, whether a value holds an entity.
//
// The text is UTF-16, or one byte per character for a document loaded from a file (whose
// characters are bytes by the stored form): half the memory for the same characters, which is
// most of what reading a large file costs. Both forms answer every search alike.
//
// Thread-safety: one thread at a time per object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TagIndex {
public:
    static constexpr std::size_t kNone = std::u16string_view::npos;

    template <typename Char>
    void Build(std::basic_string_view<Char> text) {
        Clear();
        Extend(text, 0);
    }
    void Clear();
    // Adds the places in text[from, end) to an index of text[0, from).
    template <typename Char>
    void Extend(std::basic_string_view<Char> text, std::size_t from);

    // First position in [from, limit) at which `pattern`, a text beginning with "<", starts.
    // Bounds outside the text are clipped.
    template <typename Char>
    std::size_t FindTag(std::basic_string_view<Char> text,
                        std::type_identity_t<std::basic_string_view<Char>> pattern,
                        std::int64_t from, std::int64_t limit) const;
    // First position in [from, limit) at which "/>" starts.
    template <typename Char>
    std::size_t FindSlashClose(std::basic_string_view<Char> text, std::int64_t from,
                               std::int64_t limit) const;
    // First "<" or ">" at or after `from`.
    std::size_t NextOpen(std::size_t from) const;
    std::size_t NextClose(std::size_t from) const;
    // First "&" at or after `from`.
    std::size_t NextAmpersand(std::size_t from) const;

private:
    void Record(std::size_t position, char16_t c);

    std::vector<std::size_t> opens_;
    std::vector<std::size_t> closes_;
    std::vector<std::size_t> ampersands_;
};

// A document text with its tag index, rebuilt on the first search after any change. The text
// is held in one of its two forms at a time.
class IndexedText {
public:
    bool IsBytes() const { return bytesForm_; }
    // The UTF-16 form; a text held as bytes is widened first.
    const std::u16string& Text() {
        Widen();
        return text_;
    }
    const std::string& Bytes() const { return bytes_; }
    // Every change goes through here, so the index can never describe an older text. The text
    // is UTF-16 from here on.
    std::u16string& Edit() {
        Widen();
        indexCurrent_ = false;
        return text_;
    }
    // As Edit() for a loader that stores one byte per character.
    std::string& EditBytes() {
        std::u16string().swap(text_);
        bytesForm_ = true;
        indexCurrent_ = false;
        return bytes_;
    }
    // For a loader that appends the text in blocks through the reference of one Edit() or
    // EditBytes(): indexes what was appended since then or since the last call, while it is
    // still in the processor's cache. Valid only while the text has grown at its end and
    // changed nowhere else.
    void IndexAppended();
    const TagIndex& Index();
    std::size_t Size() const { return bytesForm_ ? bytes_.size() : text_.size(); }

private:
    void Widen();

    std::u16string text_;
    std::string bytes_;
    bool bytesForm_ = false;
    TagIndex index_;
    // The index describes the text up to indexed_ while indexCurrent_ is set.
    std::size_t indexed_ = 0;
    bool indexCurrent_ = false;
};
