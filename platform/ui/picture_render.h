// Drawing a picture of the picture table (picture_table.h) into a bitmap of a given size
// with the toolkit's vector drawing: smooth edges, and text in the desktop's sans-serif font.
// The drawing keeps its proportions and stands in the middle of the bitmap on the picture's
// ground colour. Internal; UI thread only.
#pragma once

#include <wx/bitmap.h>

#include "platform/ui/picture_table.h"

namespace ui::detail {

wxBitmap RenderPicture(const Picture& picture, const wxSize& size);

}  // namespace ui::detail
