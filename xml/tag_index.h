// The places in a document text where a tag can start ("<") or end (">"), and where an
// entity can start ("&").
//
// Every tag read of the engine searches for texts that begin with "<" or end with ">": the
// element's start, its end tag, its empty-element form, the "/>" of an empty element. Visiting
// only these places instead of every character keeps a read fast when an element holds
// megabytes of base64 text; the answers are exactly those of a search through every character.
// The ampersands tell, without a pass over the value, whether a value holds an entity.
//
// Thread-safety: one thread at a time per object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TagIndex {
public:
    static constexpr std::size_t kNone = std::u16string_view::npos;

    void Build(std::u16string_view text);
    // Adds the places in text[from, end) to an index of text[0, from).
    void Extend(std::u16string_view text, std::size_t from);

    // First position in [from, limit) at which `pattern`, a text beginning with "<", starts.
    // Bounds outside the text are clipped.
    std::size_t FindTag(std::u16string_view text, std::u16string_view pattern, std::int64_t from,
                        std::int64_t limit) const;
    // First position in [from, limit) at which "/>" starts.
    std::size_t FindSlashClose(std::u16string_view text, std::int64_t from,
                               std::int64_t limit) const;
    // First "<" or ">" at or after `from`.
    std::size_t NextOpen(std::size_t from) const;
    std::size_t NextClose(std::size_t from) const;
    // First "&" at or after `from`.
    std::size_t NextAmpersand(std::size_t from) const;

private:
    std::vector<std::size_t> opens_;
    std::vector<std::size_t> closes_;
    std::vector<std::size_t> ampersands_;
};

// A document text with its tag index, rebuilt on the first search after any change.
class IndexedText {
public:
    const std::u16string& Text() const { return text_; }
    // Every change goes through here, so the index can never describe an older text.
    std::u16string& Edit() {
        indexCurrent_ = false;
        return text_;
    }
    // For a loader that appends the text in blocks through the reference of one Edit(): indexes
    // what was appended since that Edit() or the last call, while it is still in the
    // processor's cache. Valid only while the text has grown at its end and changed nowhere
    // else.
    void IndexAppended() {
        if (!indexCurrent_) {
            index_.Build({});
            indexed_ = 0;
            indexCurrent_ = true;
        }
        index_.Extend(text_, indexed_);
        indexed_ = text_.size();
    }
    const TagIndex& Index() {
        if (!indexCurrent_ || indexed_ != text_.size()) {
            index_.Build(text_);
            indexed_ = text_.size();
            indexCurrent_ = true;
        }
        return index_;
    }

private:
    std::u16string text_;
    TagIndex index_;
    // The index describes text_[0, indexed_) while indexCurrent_ is set.
    std::size_t indexed_ = 0;
    bool indexCurrent_ = false;
};
