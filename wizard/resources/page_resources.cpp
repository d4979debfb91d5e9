/*
 * Supplies what every page template starts from: PageTemplate builds the bare page frame, and the
 * two icon helpers bind the icon controls to their images.
 */
#include "wizard/resources/page_resources.h"

using namespace ui;

DialogTemplate PageTemplate(int templateId) {
    DialogTemplate page;
    page.id = templateId;
    page.style = kChild | kThinBorder;
    // 425 x 200 equals the frame's page area, so a page exactly fills it.
    page.cx = 425;
    page.cy = 200;
    page.font = TemplateFont{"MS Sans Serif", 8, false};
    return page;
}

ControlTemplate PageIconTop(DluRect rect) {
    return {IDC_PAGE_ICON_TOP, ControlKind::Icon, "", kRealSize, rect, {}, IDI_PAGE_TOP};
}

ControlTemplate PageIconBottom(DluRect rect) {
    return {IDC_PAGE_ICON_BOTTOM, ControlKind::Icon, "", kRealSize, rect, {}, IDI_PAGE_BOTTOM};
}
