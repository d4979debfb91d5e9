#include "wizard/resources/frame_template.h"

#include "platform/ui/dialog_template.h"

using namespace ui;

void RegisterFrameTemplate() {
    DialogTemplate frame;
    frame.id = IDD_FWUPD_MAIN;
    frame.caption = "VORN Firmware Update Wizard";
    // Centred, so that the wizard opens in the middle of the screen rather than in a corner.
    // The system menu gives the title bar its close button, which the frame handles (OnClose).
    frame.style = kPopup | kCaption | kSystemMenu | kModalFrame | kClientEdge | kCentered;
    frame.cx = 435;
    frame.cy = 239;
    frame.font = TemplateFont{"MS Sans Serif", 8, false};
    frame.controls = {
        {IDC_PAGE_AREA, ControlKind::Frame, "", kBlackFrame | kTransparent, {5, 6, 425, 200}},
        {IDC_NEXT, ControlKind::PushButton, "&Next  >", kDefault | kTabStop, {267, 218, 50, 14}},
        {IDC_BACK, ControlKind::PushButton, "<  &Back", kTabStop, {217, 218, 50, 14}},
        {IDC_CANCEL_FINISH, ControlKind::PushButton, "&Cancel", kTabStop, {354, 218, 50, 14}},
        {IDC_STATIC, ControlKind::Frame, "", kSunkenFrame, {5, 210, 425, 1}},
        {IDC_SHOW_LOGFILE, ControlKind::PushButton, "&Show Logfile", kTabStop, {86, 218, 50, 14}},
        {IDC_LOG_OPTIONS, ControlKind::PushButton, "&Log Options", kTabStop, {25, 218, 50, 14}},
    };
    RegisterTemplate(std::move(frame));
}
