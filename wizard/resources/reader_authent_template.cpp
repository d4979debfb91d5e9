/*
 * Builds the reader authentication dialog template and registers it: an AES key type list, a key
 * length field, a masked key field, and Login and Cancel.
 */
#include "wizard/resources/reader_authent_template.h"

#include "platform/ui/dialog_template.h"

using namespace ui;

void RegisterReaderAuthentTemplate() {
    DialogTemplate dialog;
    dialog.id = IDD_FWUPD_READER_AUTHENT;
    dialog.caption = "Reader Authent";
    // Centred like the frame, and with a system menu, unlike the prompts.
    dialog.style = kPopup | kCaption | kSystemMenu | kModalFrame | kCentered;
    dialog.cx = 351;
    dialog.cy = 90;
    dialog.font = TemplateFont{"MS Sans Serif", 8, false};
    // The key length field is read-only, so only code fills it. The key field upper-cases what is
    // typed, so hexadecimal letters appear as capitals. Login is the default button, so Enter
    // triggers it.
    dialog.controls = {
        {IDC_STATIC, ControlKind::Static, "Key-Type", kNoStyle, {11, 11, 31, 8}},
        {IDC_AUTHENT_KEY_TYPE,
         ControlKind::ComboBox,
         "",
         kVScroll | kTabStop,
         {73, 9, 69, 104},
         {"AES 128 Bit", "AES 192 Bit", "AES 256 Bit"}},
        {IDC_STATIC, ControlKind::Static, "Key-Length", kNoStyle, {11, 30, 37, 8}},
        {IDC_AUTHENT_KEY_LENGTH,
         ControlKind::Edit,
         "",
         kReadOnly | kNumber | kBorder | kAutoHScroll | kTabStop,
         {73, 27, 16, 14}},
        {IDC_STATIC, ControlKind::Static, "Key", kNoStyle, {11, 48, 13, 8}},
        // The key is a secret: the field masks what is typed.
        {IDC_AUTHENT_KEY,
         ControlKind::Edit,
         "",
         kUpperCase | kPassword | kBorder | kAutoHScroll | kTabStop,
         {73, 46, 271, 14}},
        {IDCANCEL, ControlKind::PushButton, "Cancel", kNoStyle, {294, 69, 50, 14}},
        {IDC_AUTHENT_LOGIN, ControlKind::PushButton, "Login", kDefault, {239, 69, 50, 14}},
    };
    // The template is moved into the registry, so `dialog` is not used afterwards.
    RegisterTemplate(std::move(dialog));
}
