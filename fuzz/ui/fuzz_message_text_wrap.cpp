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

bool IsMark(gunichar character) {
    return character == 0x200E || character == 0x200F;
}

bool IsLineEnd(gunichar character) {
    return character == '\n' || character == '\r' || character == 0x2028 || character == 0x2029;
}

bool IsWhiteAtABreak(gunichar character) {
    return g_unichar_isspace(character) && !IsLineEnd(character);
}

// `wrapped` is `shown` with line breaks and direction marks put in and white space left out
// (white space as the user sees it: a space that carries a mark shows the mark): every other
// character is kept, in order.
bool KeepsEveryCharacter(std::string_view shown, std::string_view wrapped) {
    const auto length = static_cast<int>(shown.size());
    std::vector<PangoLogAttr> places(static_cast<std::size_t>(g_utf8_strlen(shown.data(), length)) +
                                     1);
    pango_default_break(shown.data(), length, nullptr, places.data(),
                        static_cast<int>(places.size()));
    const char* in = shown.data();
    const char* const inEnd = in + shown.size();
    std::size_t index = 0;  // of the character at `in`
    const auto isWhite = [&] {
        return IsWhiteAtABreak(g_utf8_get_char(in)) && places[index + 1].is_char_break;
    };
    const char* out = wrapped.data();
    const char* const outEnd = out + wrapped.size();
    while (out < outEnd) {
        const gunichar added = g_utf8_get_char(out);
        if (in < inEnd && g_utf8_get_char(in) == added) {
            in = g_utf8_next_char(in);
            ++index;
            out = g_utf8_next_char(out);
        } else if (IsMark(added)) {
            out = g_utf8_next_char(out);
        } else if (in < inEnd && isWhite()) {
            in = g_utf8_next_char(in);
            ++index;
        } else if (added == '\n') {
            out = g_utf8_next_char(out);
        } else {
            return false;
        }
    }
    for (; in < inEnd; in = g_utf8_next_char(in), ++index) {
        if (!isWhite()) {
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
