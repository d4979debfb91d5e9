/*
 * Builds the Log Options dialog template and registers it: two log check boxes, three level
 * radios, a keep-files check box, and OK and Cancel.
 */
#include "wizard/resources/log_options_template.h"

#include "platform/ui/dialog_template.h"

using namespace ui;

void RegisterLogOptionsTemplate() {
    DialogTemplate dialog;
    dialog.id = IDD_LOG_OPTIONS;
    dialog.caption = "Additional Options for Logging";
    dialog.style = kPopup | kCaption | kSystemMenu | kModalFrame;
    dialog.cx = 251;
    dialog.cy = 121;
    // This dialog alone uses "Microsoft Sans Serif"; the pages and the frame use "MS Sans Serif".
    dialog.font = TemplateFont{"Microsoft Sans Serif", 8, false};
    // The one style of every check box and radio: they toggle themselves and are reachable by Tab.
    constexpr std::uint32_t kBox = kAutoButton | kTabStop;
    // The level radios use consecutive IDs from IDC_LOG_LEVEL_FIRST, matching kLogLevelCount, and
    // only the first carries kGroup. The keep-files box sits inside the group box at the bottom
    // but is listed last, after the buttons.
    dialog.controls = {
        {IDC_LOG_PROTOCOL,
         ControlKind::CheckBox,
         "Logging of Reader Protocols",
         kBox,
         {18, 18, 106, 10}},
        {IDC_LOG_PORT,
         ControlKind::CheckBox,
         "Logging of serial port events",
         kBox,
         {18, 36, 105, 10}},
        {IDC_LOG_LEVEL_FIRST,
         ControlKind::RadioButton,
         "low amount of log data",
         kBox | kGroup,
         {30, 54, 87, 10}},
        {IDC_LOG_LEVEL_FIRST + 1,
         ControlKind::RadioButton,
         "high amount of log data",
         kBox,
         {30, 66, 90, 10}},
        {IDC_LOG_LEVEL_FIRST + 2,
         ControlKind::RadioButton,
         "very high amount of log data",
         kBox,
         {30, 78, 105, 10}},
        {IDC_STATIC, ControlKind::GroupBox, "Log Options", kNoStyle, {8, 7, 174, 107}},
        {IDOK, ControlKind::PushButton, "OK", kDefault | kTabStop, {194, 7, 50, 14}},
        {IDCANCEL, ControlKind::PushButton, "Cancel", kTabStop, {194, 24, 50, 14}},
        {IDC_LOG_KEEP_FILES,
         ControlKind::CheckBox,
         "Do not delete Log Files",
         kBox,
         {18, 96, 89, 10}},
    };
    RegisterTemplate(std::move(dialog));
}
