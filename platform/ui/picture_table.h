// The program's pictures by numeric ID (the bitmaps and icons that dialog templates show),
// described as vector drawings so that they are drawn sharp at any size with the desktop's
// own fonts. A picture has its size in dialog units, like every control, and draws itself
// on a canvas in its own drawing units; the canvas maps those onto the pixels the control
// has, keeping the proportions. Thread-safe table; a canvas belongs to one drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace ui {

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// Where a picture draws. Coordinates are drawing units; angles are degrees, counted
// anticlockwise from the right. A text's (x, y) is the top left corner of its line, and its
// size the height of that line.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void FillRect(double x, double y, double width, double height, Colour colour) = 0;
    virtual void FillCircle(double cx, double cy, double radius, Colour colour) = 0;
    // An arc of a ring: the circle of `radius`, drawn `thickness` wide.
    virtual void StrokeArc(double cx, double cy, double radius, double thickness,
                           double fromDegrees, double toDegrees, Colour colour) = 0;
    virtual void Text(double x, double y, std::string_view text, double size, Colour colour,
                      bool bold = false) = 0;
    virtual double TextWidth(std::string_view text, double size, bool bold = false) = 0;
};

struct Picture {
    int cx = 0;  // size in dialog units
    int cy = 0;
    double width = 0;  // extent of the drawing units
    double height = 0;
    Colour ground{255, 255, 255};
    std::function<void(Canvas&)> draw;
};

// Enters a picture; one without a size or a drawing is refused.
bool SetPicture(int id, Picture picture);
std::optional<Picture> FindPicture(int id);

}  // namespace ui
