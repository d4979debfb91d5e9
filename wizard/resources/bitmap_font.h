// The built-in 5 x 7 bitmap font with which the program writes the texts of its own
// pictures, so that they look the same on every machine whatever fonts are installed.
// Thread-safety: constant data.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;  // one blank column between characters

// Seven rows from the top; in each, bit 4 is the leftmost column.
using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;

// The glyph of a printable ASCII character; any other character is drawn as a blank.
const GlyphRows& GlyphOf(char character);

// Width in pixels of `text` drawn at `scale` (the blank column after the last character
// included).
int TextWidth(std::string_view text, int scale);
