// The program's own pictures, drawn as vector drawings (platform/ui/picture_table.h): the
// Welcome page's greeting (bitmap 12021: a heading naming the firmware update assistant, a
// line asking the user to follow the instructions, and the logo at the bottom) and the two
// icons at the left of the other pages. Their sizes are in dialog units, so that they grow
// with the dialog font like the controls around them.
// Thread-safety: the picture functions are pure; registration goes through the guarded table.
#pragma once

#include "platform/ui/picture_table.h"

ui::Picture WelcomePicture();
ui::Picture PageIconTop();     // a reader sending radio waves
ui::Picture PageIconBottom();  // a firmware chip

// Enters the three pictures into the picture table under their IDs (page_resources.h).
void RegisterWizardPictures();
