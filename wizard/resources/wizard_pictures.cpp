#include "wizard/resources/wizard_pictures.h"

#include "wizard/resources/page_resources.h"

namespace {

using ui::Canvas;
using ui::Colour;

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kNavy{20, 52, 112};
constexpr Colour kBlue{46, 110, 190};
constexpr Colour kSlate{80, 96, 120};
constexpr Colour kText{64, 64, 64};
constexpr Colour kRule{170, 196, 228};
constexpr Colour kChip{58, 64, 72};
constexpr Colour kPin{150, 156, 164};

// The greeting is drawn on 478 x 255 units, the icons on 32 x 32.
constexpr double kWelcomeWidth = 478;
constexpr double kWelcomeHeight = 255;
constexpr double kIconSize = 32;

// The radio-wave mark of the logo: a dot sending three waves to the right.
void DrawWaveMark(Canvas& canvas, double cx, double cy, double scale) {
    canvas.FillCircle(cx, cy, 3.5 * scale, kNavy);
    for (int wave = 1; wave <= 3; ++wave) {
        canvas.StrokeArc(cx, cy, (3.5 + 6.5 * wave) * scale, 2.6 * scale, -48, 48, kBlue);
    }
}

// The light border of a page icon's tile.
void DrawIconTile(Canvas& canvas) {
    canvas.FillRect(0, 0, kIconSize, 1, kRule);
    canvas.FillRect(0, kIconSize - 1, kIconSize, 1, kRule);
    canvas.FillRect(0, 0, 1, kIconSize, kRule);
    canvas.FillRect(kIconSize - 1, 0, 1, kIconSize, kRule);
}

void DrawWelcome(Canvas& canvas) {
    constexpr double kMargin = 24;
    constexpr double kLine = 19;  // text size of the greeting's lines
    canvas.Text(kMargin, 16, "Welcome to the", kLine, kSlate);
    canvas.Text(kMargin, 40, "VORN Firmware Update Assistant", kLine, kNavy, true);
    canvas.FillRect(kMargin, 70, kWelcomeWidth - 2 * kMargin, 2, kRule);

    canvas.Text(kMargin, 84, "Please follow the instructions", kLine, kText);
    canvas.Text(kMargin, 106, "to load a new firmware", kLine, kText);
    canvas.Text(kMargin, 128, "into your reader.", kLine, kText);

    // The logo at the bottom: the wave mark, the name and what the name stands for.
    canvas.FillRect(kMargin, 182, kWelcomeWidth - 2 * kMargin, 1, kRule);
    DrawWaveMark(canvas, kMargin + 6, 216, 1.0);
    constexpr double kNameX = kMargin + 44;
    constexpr double kNameSize = 38;
    canvas.Text(kNameX, 194, "VORN", kNameSize, kNavy, true);
    canvas.Text(kNameX + canvas.TextWidth("VORN", kNameSize, true) + 8, 212, "RFID READERS", kLine,
                kBlue);
}

void DrawReader(Canvas& canvas) {
    DrawIconTile(canvas);
    canvas.FillRect(5, 9, 13, 19, kNavy);  // the reader
    canvas.FillRect(7, 11, 9, 6, kRule);   // its display
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            canvas.FillRect(7 + 3 * column, 20 + 3 * row, 2, 2, kWhite);  // its keys
        }
    }
    for (int wave = 0; wave < 3; ++wave) {
        canvas.StrokeArc(17, 12, 5.0 + 4.0 * wave, 1.8, 5, 85, kBlue);
    }
}

void DrawChip(Canvas& canvas) {
    DrawIconTile(canvas);
    for (int pin = 0; pin < 4; ++pin) {
        const double offset = 10 + 3 * pin;
        canvas.FillRect(offset, 5, 2, 4, kPin);   // top
        canvas.FillRect(offset, 23, 2, 4, kPin);  // bottom
        canvas.FillRect(5, offset, 4, 2, kPin);   // left
        canvas.FillRect(23, offset, 4, 2, kPin);  // right
    }
    canvas.FillRect(9, 9, 14, 14, kChip);
    constexpr double kLabelSize = 8;
    const double labelWidth = canvas.TextWidth("FW", kLabelSize, true);
    canvas.Text(16 - labelWidth / 2, 16 - kLabelSize * 0.6, "FW", kLabelSize, kWhite, true);
}

// A picture of `width` x `height` drawing units, sized in dialog units as the original
// platform's dialog font (6 x 13 pixels a base unit) showed its pixels.
ui::Picture PictureOf(double width, double height, void (*draw)(Canvas&)) {
    ui::Picture picture;
    picture.cx = static_cast<int>(width * 4 / 6 + 0.5);
    picture.cy = static_cast<int>(height * 8 / 13 + 0.5);
    picture.width = width;
    picture.height = height;
    picture.ground = kWhite;
    picture.draw = draw;
    return picture;
}

}  // namespace

ui::Picture WelcomePicture() {
    return PictureOf(kWelcomeWidth, kWelcomeHeight, DrawWelcome);
}

ui::Picture PageIconTop() {
    return PictureOf(kIconSize, kIconSize, DrawReader);
}

ui::Picture PageIconBottom() {
    return PictureOf(kIconSize, kIconSize, DrawChip);
}

void RegisterWizardPictures() {
    ui::SetPicture(IDB_WELCOME, WelcomePicture());
    ui::SetPicture(IDI_PAGE_TOP, PageIconTop());
    ui::SetPicture(IDI_PAGE_BOTTOM, PageIconBottom());
}
