// CStatic: static texts, frames (a frame may host child windows, such as the pages of a
// wizard), and pictures from the image table. Statics send no notifications. UI thread.
#pragma once

#include "platform/ui/window.h"

class CStatic : public CWnd {};
