// Fitting a dialog's layout to the toolkit: each control as large as the toolkit needs for
// its content, neighbours moved out of the way, boxes grown around what they frame, right
// edges that the template lines up kept in line, and the dialog grown to hold it all. The
// template's layout is the starting point and stays as it is wherever it already fits; nothing
// ever shrinks. Pure geometry in pixels.
// Thread-safety: pure functions.
#pragma once

#include <vector>

#include "platform/ui/dialog_template.h"

namespace ui {

struct LayoutItem {
    PixelRect planned;  // where the template puts the control
    int minWidth = 0;   // what the toolkit needs for its content
    int minHeight = 0;
    bool frames = false;      // a group box or frame: controls planned inside it belong to it
    bool onLine = false;      // a one-line control (a button, a field, a label): grows about its
                              // middle so that it stays on its neighbours' line
    bool keepsWidth = false;  // drawn at its own width (a push button, a picture): moves rather
                              // than widens to keep its right edge in line with others
};

struct FittedLayout {
    std::vector<PixelRect> rects;  // one per item, in the same order
    int clientWidth = 0;
    int clientHeight = 0;
};

// A control that needs more room keeps its left edge and grows to the right; it grows
// downwards, or a one-line control by the same amount upwards and downwards so that it stays
// on the line of its neighbours (never above the dialog's top). Two controls that did not overlap
// as planned never overlap as fitted: the one planned further right (or else further down) moves
// away, taking along what it frames. A frame keeps the controls planned inside it inside, with the
// margin it had (at most `kFrameMargin`). Controls planned one above the other whose right edges
// line up keep them in line, at the edge that the one reaching furthest needs: the others widen
// to it, or move to it when they keep their width (a field, the button beneath it and a list; a
// list and the box below it). The client area grows by as much as the controls' right and bottom
// edges moved outwards, and so does a rule across it.
FittedLayout FitLayout(const std::vector<LayoutItem>& items, int clientWidth, int clientHeight);

inline constexpr int kFrameMargin = 8;
// A frame no higher than this is a rule across the dialog, which grows with its width.
inline constexpr int kRuleHeight = 4;

// Whether two rectangles share any pixel; whether `inner` lies wholly within `outer`.
bool Overlap(const PixelRect& a, const PixelRect& b);
bool Contains(const PixelRect& outer, const PixelRect& inner);

}  // namespace ui
