// Breaks arbitrary message texts into lines at any width a message box can ask for, in several
// fonts and base directions: nothing may end the program (the layout aborts the process when
// its line filling fails, and a warning or critical of the toolkit counts as a failure here
// too, as it does in the GUI tests), and the wrapped text must keep every character of the
// text, in order: only line breaks and direction marks are added, and only white space at a
// break or at a line's end is left out.
#include <fuzzer/FuzzedDataProvider.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/message_text_wrap.h"

namespace {

// Wider than three quarters of any screen a box is shown on (the box's widest text).
constexpr int kWidestBox = 8192;

constexpr const char* kFonts[] = {"Sans 10", "Serif 12", "Monospace 9", "Sans 6"};
constexpr PangoDirection kBaseDirections[] = {PANGO_DIRECTION_WEAK_LTR, PANGO_DIRECTION_LTR,
                                              PANGO_DIRECTION_RTL, PANGO_DIRECTION_WEAK_RTL};

struct Release {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TextRelease {
    void operator()(gchar* text) const { g_free(text); }
};

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsLineEnd(gunichar character) {
    return character == '\n' || character == '\r' || character == 0x2028 || character == 0x2029;
}

// The characters of `text` as the user sees them, in order.
std::vector<std::string_view> Characters(std::string_view text) {
    const auto length = static_cast<int>(text.size());
    std::vector<PangoLogAttr> places(static_cast<std::size_t>(g_utf8_strlen(text.data(), length)) +
                                     1);
    pango_default_break(text.data(), length, nullptr, places.data(),
                        static_cast<int>(places.size()));
    std::vector<std::string_view> characters;
    const char* start = text.data();
    const char* at = start;
    for (std::size_t index = 0; index < places.size(); ++index) {
        if (index > 0 && places[index].is_char_break) {
            characters.emplace_back(start, static_cast<std::size_t>(at - start));
            start = at;
        }
        if (index + 1 < places.size()) {
            at = g_utf8_next_char(at);
        }
    }
    return characters;
}

bool IsOne(std::string_view character, gunichar wanted) {
    return g_utf8_get_char(character.data()) == wanted &&
           g_utf8_next_char(character.data()) == character.data() + character.size();
}

bool IsMark(std::string_view character) {
    return IsOne(character, 0x200E) || IsOne(character, 0x200F);
}

// White space that a break may leave out: one white character that carries nothing (a space
// that carries a mark shows the mark), not a line break of the text.
bool IsWhite(std::string_view character) {
    const gunichar first = g_utf8_get_char(character.data());
    return IsOne(character, first) && g_unichar_isspace(first) && !IsLineEnd(first);
}

// `character` is `shown` without white space at its end (a sign put before what follows it
// makes one character with a space after it, and that space goes at a break as any other).
bool WithoutWhiteAtItsEnd(std::string_view shown, std::string_view character) {
    if (character.size() >= shown.size() || shown.substr(0, character.size()) != character) {
        return false;
    }
    const char* const end = shown.data() + shown.size();
    for (const char* at = shown.data() + character.size(); at < end; at = g_utf8_next_char(at)) {
        const gunichar white = g_utf8_get_char(at);
        if (!g_unichar_isspace(white) || IsLineEnd(white)) {
            return false;
        }
    }
    return true;
}

// `wrapped` is `shown` with line breaks and direction marks put in and white space left out:
// every other character as the user sees it is kept whole, in order.
bool KeepsEveryCharacter(std::string_view shown, std::string_view wrapped) {
    const std::vector<std::string_view> in = Characters(shown);
    const std::vector<std::string_view> out = Characters(wrapped);
    std::size_t kept = 0;
    for (std::size_t put = 0; put < out.size();) {
        if (kept < in.size() &&
            (in[kept] == out[put] || WithoutWhiteAtItsEnd(in[kept], out[put]))) {
            ++kept;
            ++put;
        } else if (IsMark(out[put])) {
            // A mark put in, or the text's own after white space that went.
            std::size_t next = kept;
            while (next < in.size() && IsWhite(in[next])) {
                ++next;
            }
            if (next > kept && next < in.size() && in[next] == out[put]) {
                kept = next;
            } else {
                ++put;
            }
        } else if (kept < in.size() && IsWhite(in[kept])) {
            ++kept;
        } else if (IsOne(out[put], '\n')) {
            ++put;
        } else {
            return false;
        }
    }
    for (; kept < in.size(); ++kept) {
        if (!IsWhite(in[kept])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The font configuration library keeps what it found for the layout's font fallbacks in
// caches it never frees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_always_fatal(
        static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PangoFontMap* const fonts = pango_cairo_font_map_get_default();
    FuzzedDataProvider input(data, size);
    const int width = input.ConsumeIntegralInRange(0, kWidestBox);
    const char* const font = input.PickValueInArray(kFonts);
    const PangoDirection direction = input.PickValueInArray(kBaseDirections);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::unique_ptr<PangoContext, Release> context(pango_font_map_create_context(fonts));
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_context_set_font_description(context.get(), description);
    pango_font_description_free(description);
    pango_context_set_base_dir(context.get(), direction);
    const std::unique_ptr<PangoLayout, Release> layout(pango_layout_new(context.get()));

    const std::string wrapped = ui::WrapText(*layout, text, width);
    // What the label shows of the text: bytes that are no UTF-8, and null characters, as U+FFFD.
    const std::unique_ptr<gchar, TextRelease> shown(
        g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    Require(g_utf8_validate(wrapped.data(), static_cast<gssize>(wrapped.size()), nullptr));
    Require(KeepsEveryCharacter(shown.get(), wrapped));
    return 0;
}
