// A small RGB canvas on which the program draws its own pictures (the Welcome page's
// greeting and the page icons): filled rectangles, pixels mixed in by coverage for smooth
// edges, and text in the built-in bitmap font. Thread-safety: a plain value; one thread at a
// time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/image_table.h"

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Raster {
public:
    Raster(int width, int height, Rgb ground);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const;

    // Mixes `colour` into the pixel by `coverage` (0 keeps it, 1 replaces it); pixels off the
    // canvas are left out, so shapes may run over its edges.
    void Blend(int x, int y, Rgb colour, double coverage = 1.0);
    void FillRect(int x, int y, int width, int height, Rgb colour);

    // Text in the bitmap font, each font pixel drawn as a square of `scale` pixels; a bold
    // text is drawn a second time one pixel to the right. (x, y) is the top left corner.
    void DrawText(int x, int y, std::string_view text, int scale, Rgb colour, bool bold = false);

    ui::Image ToImage() const;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};
