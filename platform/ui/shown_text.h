// The program's texts as the toolkit shows them. The program speaks 8-bit text meant as UTF-8,
// but a text may hold any bytes: a file or folder named in another encoding, a reader's own
// result text. The toolkit shows only Unicode, so each byte that belongs to no UTF-8 character
// is shown as U+FFFD. A control that hands its text back to the program (a field, a list) keeps
// the bytes beside what it shows, so that a name comes back exactly as it went in and still
// names its file. Internal; pure functions and values, thread-safe.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui::detail {

// What the toolkit shows for the bytes.
wxString FromUtf8(std::string_view text);
// The UTF-8 bytes of a toolkit text.
std::string ToUtf8(const wxString& text);

// The bytes of a text and what the toolkit shows for them.
class ShownText {
public:
    ShownText() = default;
    explicit ShownText(std::string bytes);

    const std::string& Bytes() const { return bytes_; }
    const wxString& Shown() const { return shown_; }

    // The bytes of the text that shows `nowShown` after the user edited this one: the
    // characters before and after the stretch that changed keep their bytes, and what was
    // typed in its place is UTF-8.
    std::string BytesAfterEdit(const wxString& nowShown) const;
    // The bytes after the shown characters from `from` up to `to` were replaced by `bytes`.
    std::string BytesAfterReplace(std::size_t from, std::size_t to, std::string_view bytes) const;

private:
    // Where the bytes of the shown character begin; the end of the bytes after the last one.
    std::size_t ByteOffsetOf(std::size_t character) const;

    std::string bytes_;
    wxString shown_;
    // For each shown character the offset of its first byte, and the end; empty while the
    // bytes are UTF-8, where the shown text converts back to them as it is.
    std::vector<std::size_t> offsets_;
};

}  // namespace ui::detail
