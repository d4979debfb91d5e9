// The program's pictures by numeric ID (bitmaps and icons that dialog templates show), as
// plain RGB pixels so that the program needs no toolkit type to supply them. Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ui {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row by row
};

// Enters a picture; one whose pixel data does not match its size is refused.
bool SetImage(int id, Image image);
std::optional<Image> FindImage(int id);

}  // namespace ui
