// What every wizard page template shares: the page frame (a child window with a thin border,
// 425 x 200 dialog units, 8-point "MS Sans Serif"), the two page icons at its left and the
// pictures' IDs in the image table. Thread-safety: constants and pure functions.
#pragma once

#include "platform/ui/dialog_template.h"

// Pictures of the image table.
inline constexpr int IDB_WELCOME = 12021;      // the Welcome page's greeting
inline constexpr int IDI_PAGE_TOP = 12020;     // icon at the top left of the pages
inline constexpr int IDI_PAGE_BOTTOM = 12004;  // icon at the bottom left of the pages

// The icon controls that carry them.
inline constexpr int IDC_PAGE_ICON_TOP = 1034;
inline constexpr int IDC_PAGE_ICON_BOTTOM = 1035;

// The read-only text views of the Summary and Update pages, scrolled both ways.
inline constexpr std::uint32_t kRichTextView = ui::kMultiLine | ui::kReadOnly | ui::kAutoHScroll |
                                               ui::kAutoVScroll | ui::kHScroll | ui::kVScroll;

// An empty page template with the page frame.
ui::DialogTemplate PageTemplate(int templateId);

// The two page icons at the given rectangles (they differ by a unit between the pages).
ui::ControlTemplate PageIconTop(ui::DluRect rect);
ui::ControlTemplate PageIconBottom(ui::DluRect rect);
