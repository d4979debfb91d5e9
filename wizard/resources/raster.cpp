/*
 * Implements Raster over a row-major vector of pixels. Every drawing call ends in Blend, which
 * clips to the canvas and mixes by coverage, and ToImage packs the pixels as r, g, b bytes, row by
 * row.
 */
#include "wizard/resources/raster.h"

#include <algorithm>
#include <cmath>

#include "wizard/resources/bitmap_font.h"

// Negative sizes become 0, giving an empty canvas that At answers with black and drawing leaves
// unchanged.
Raster::Raster(int width, int height, Rgb ground)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), ground) {}

Rgb Raster::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        // Off the canvas a default Rgb, black, is returned.
        return {};
    }
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void Raster::Blend(int x, int y, Rgb colour, double coverage) {
    // The negated test also drops NaN coverage; coverage above 1 is cut to 1 below.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !(coverage > 0.0)) {
        return;
    }
    const double weight = std::min(coverage, 1.0);
    Rgb& pixel = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)];
    const auto mix = [weight](std::uint8_t from, std::uint8_t to) {
        // The difference is taken in int, so it may be negative; for example from 200 to 100 at
        // 0.25 gives 200 - 25 = 175.
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * weight));
    };
    pixel = {mix(pixel.r, colour.r), mix(pixel.g, colour.g), mix(pixel.b, colour.b)};
}

void Raster::FillRect(int x, int y, int width, int height, Rgb colour) {
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            Blend(column, row, colour);
        }
    }
}

void Raster::DrawText(int x, int y, std::string_view text, int scale, Rgb colour, bool bold) {
    for (const char character : text) {
        const GlyphRows& rows = GlyphOf(character);
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                // Column 0 reads bit 4, so glyph rows are read from left to right.
                if ((rows[static_cast<std::size_t>(row)] >> (kGlyphWidth - 1 - column) & 1) == 0) {
                    continue;
                }
                // Bold widens each square by one pixel to the right instead of drawing the text
                // twice; at scale 2 a font pixel becomes 3 x 2.
                FillRect(x + column * scale, y + row * scale, scale + (bold ? 1 : 0), scale,
                         colour);
            }
        }
        // Each character advances six font columns; at scale 2 that is 12 pixels.
        x += kGlyphAdvance * scale;
    }
}

ui::Image Raster::ToImage() const {
    ui::Image image;
    image.width = width_;
    image.height = height_;
    image.rgb.reserve(pixels_.size() * 3);
    for (const Rgb& pixel : pixels_) {
        image.rgb.push_back(pixel.r);
        image.rgb.push_back(pixel.g);
        image.rgb.push_back(pixel.b);
    }
    return image;
}
