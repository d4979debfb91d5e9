// The program's own pictures, drawn in code: the Welcome page's greeting (bitmap 12021, a
// heading naming the firmware update assistant, a line asking the user to follow the
// instructions, and the logo at the bottom) and the two icons at the left of the other pages.
// Thread-safety: the drawing functions are pure; registration goes through the guarded image
// table.
#pragma once

#include "platform/ui/image_table.h"

inline constexpr int kWelcomePictureWidth = 478;
inline constexpr int kWelcomePictureHeight = 255;
inline constexpr int kPageIconSize = 32;

ui::Image DrawWelcomePicture();
ui::Image DrawPageIconTop();     // a reader sending radio waves
ui::Image DrawPageIconBottom();  // a firmware chip

// Enters the three pictures into the image table under their IDs (page_resources.h).
void RegisterWizardPictures();
