#include "wizard/resources/wizard_pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "wizard/resources/bitmap_font.h"
#include "wizard/resources/page_resources.h"
#include "wizard/resources/raster.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNavy{20, 52, 112};
constexpr Rgb kBlue{46, 110, 190};
constexpr Rgb kSlate{80, 96, 120};
constexpr Rgb kText{64, 64, 64};
constexpr Rgb kRule{170, 196, 228};
constexpr Rgb kChip{58, 64, 72};
constexpr Rgb kPin{150, 156, 164};

double Clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// A filled circle with a smooth edge.
void DrawDisc(Raster& raster, double cx, double cy, double radius, Rgb colour) {
    for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y) {
        for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1;
             ++x) {
            const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            raster.Blend(x, y, colour, Clamp01(radius + 0.5 - distance));
        }
    }
}

// An arc of a ring around (cx, cy) between two angles in degrees (0 points right, counted
// anticlockwise), with smooth edges: the radio waves of the logo and the reader icon.
void DrawArc(Raster& raster, double cx, double cy, double radius, double thickness,
             double fromDegrees, double toDegrees, Rgb colour) {
    const double outer = radius + thickness;
    for (int y = static_cast<int>(cy - outer) - 1; y <= static_cast<int>(cy + outer) + 1; ++y) {
        for (int x = static_cast<int>(cx - outer) - 1; x <= static_cast<int>(cx + outer) + 1; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = cy - (y + 0.5);
            const double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
            if (degrees < fromDegrees || degrees > toDegrees) {
                continue;
            }
            const double distance = std::hypot(dx, dy);
            const double coverage = Clamp01(thickness / 2 + 0.5 - std::abs(distance - radius));
            raster.Blend(x, y, colour, coverage);
        }
    }
}

// The radio-wave mark of the logo: a dot sending three waves to the right.
void DrawWaveMark(Raster& raster, double cx, double cy, double scale, Rgb dot, Rgb waves) {
    DrawDisc(raster, cx, cy, 3.5 * scale, dot);
    for (int wave = 1; wave <= 3; ++wave) {
        DrawArc(raster, cx, cy, (3.5 + 6.5 * wave) * scale, 2.6 * scale, -48, 48, waves);
    }
}

// A white tile with a light border, on which each page icon is drawn.
Raster IconTile() {
    Raster tile(kPageIconSize, kPageIconSize, kWhite);
    tile.FillRect(0, 0, kPageIconSize, 1, kRule);
    tile.FillRect(0, kPageIconSize - 1, kPageIconSize, 1, kRule);
    tile.FillRect(0, 0, 1, kPageIconSize, kRule);
    tile.FillRect(kPageIconSize - 1, 0, 1, kPageIconSize, kRule);
    return tile;
}

}  // namespace

ui::Image DrawWelcomePicture() {
    Raster picture(kWelcomePictureWidth, kWelcomePictureHeight, kWhite);
    constexpr int kMargin = 24;

    picture.DrawText(kMargin, 22, "Welcome to the", 2, kSlate);
    picture.DrawText(kMargin, 44, "VORN Firmware Update Assistant", 2, kNavy, true);
    picture.FillRect(kMargin, 70, kWelcomePictureWidth - 2 * kMargin, 2, kRule);

    picture.DrawText(kMargin, 88, "Please follow the instructions", 2, kText);
    picture.DrawText(kMargin, 108, "to load a new firmware", 2, kText);
    picture.DrawText(kMargin, 128, "into your reader.", 2, kText);

    // The logo at the bottom: the wave mark, the name and what the name stands for.
    picture.FillRect(kMargin, 182, kWelcomePictureWidth - 2 * kMargin, 1, kRule);
    DrawWaveMark(picture, kMargin + 6, 216, 1.0, kNavy, kBlue);
    const int nameX = kMargin + 44;
    picture.DrawText(nameX, 202, "VORN", 4, kNavy, true);
    picture.DrawText(nameX + TextWidth("VORN", 4) + 6, 216, "RFID READERS", 2, kBlue);
    return picture.ToImage();
}

ui::Image DrawPageIconTop() {
    Raster icon = IconTile();
    icon.FillRect(5, 9, 13, 19, kNavy);  // the reader
    icon.FillRect(7, 11, 9, 6, kRule);   // its display
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            icon.FillRect(7 + 3 * column, 20 + 3 * row, 2, 2, kWhite);  // its keys
        }
    }
    for (int wave = 0; wave < 3; ++wave) {
        DrawArc(icon, 17, 12, 5.0 + 4.0 * wave, 1.8, 5, 85, kBlue);
    }
    return icon.ToImage();
}

ui::Image DrawPageIconBottom() {
    Raster icon = IconTile();
    for (int pin = 0; pin < 4; ++pin) {
        const int offset = 10 + 3 * pin;
        icon.FillRect(offset, 5, 2, 4, kPin);   // top
        icon.FillRect(offset, 23, 2, 4, kPin);  // bottom
        icon.FillRect(5, offset, 4, 2, kPin);   // left
        icon.FillRect(23, offset, 4, 2, kPin);  // right
    }
    icon.FillRect(9, 9, 14, 14, kChip);
    icon.DrawText(10, 13, "FW", 1, kWhite);
    return icon.ToImage();
}

void RegisterWizardPictures() {
    ui::SetImage(IDB_WELCOME, DrawWelcomePicture());
    ui::SetImage(IDI_PAGE_TOP, DrawPageIconTop());
    ui::SetImage(IDI_PAGE_BOTTOM, DrawPageIconBottom());
}
