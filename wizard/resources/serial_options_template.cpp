/*
 * Builds and registers the Serial Options dialog as a popup of its own rather than a wizard page.
 * It holds OK, Cancel, the DTR and RTS check boxes inside a group box, and a note line.
 */
#include "wizard/resources/serial_options_template.h"

#include "platform/ui/dialog_template.h"

using namespace ui;

void RegisterSerialOptionsTemplate() {
    // This starts from an empty DialogTemplate instead of PageTemplate, so the id, caption, style,
    // size and font all have to be set here.
    DialogTemplate dialog;
    dialog.id = IDD_FWUPD_SERIAL_OPTIONS;
    dialog.caption = "Additional Options for Serial Port Converter";
    dialog.style = kPopup | kCaption | kSystemMenu | kModalFrame | kCentered;
    dialog.cx = 251;
    dialog.cy = 73;
    dialog.font = TemplateFont{"MS Sans Serif", 8, false};
    // OK and Cancel stand in a column at x 194, right of the group box, which spans x 8 to 182.
    dialog.controls = {
        {IDOK, ControlKind::PushButton, "OK", kDefault | kTabStop, {194, 7, 50, 14}},
        {IDCANCEL, ControlKind::PushButton, "Cancel", kTabStop, {194, 24, 50, 14}},
        {IDC_SERIAL_DTR, ControlKind::CheckBox, "DTR", kAutoButton | kTabStop, {22, 22, 31, 10}},
        {IDC_SERIAL_RTS, ControlKind::CheckBox, "RTS", kAutoButton | kTabStop, {65, 22, 31, 10}},
        {IDC_STATIC,
         ControlKind::GroupBox,
         "for Serial to TTL Converter",
         kNoStyle,
         {8, 3, 174, 62}},
        {IDC_STATIC,
         ControlKind::Static,
         "Note: more energie for signal-powered converter",
         kNoStyle,
         {16, 44, 162, 8}},
    };
    RegisterTemplate(std::move(dialog));
}
