/*
 * Registers the five prompt templates through one helper that gives each the same style, the bold
 * 10-point "System" font and a single centred text. Only the ID, caption, size, text and text
 * rectangle differ.
 */
#include "wizard/resources/prompt_templates.h"

#include <string>

#include "platform/ui/dialog_template.h"

using namespace ui;

namespace {

// All prompts share one frame: centred, kept above the other windows, in bold 10-point
// "System", with one centred text.
void RegisterPrompt(int templateId, std::string caption, int cx, int cy, std::string text,
                    DluRect textRect) {
    DialogTemplate prompt;
    prompt.id = templateId;
    prompt.caption = std::move(caption);
    // kVisible makes a prompt show as soon as it is created, and kSystemModal keeps it above other
    // windows.
    prompt.style = kPopup | kCaption | kVisible | kCentered | kModalFrame | kSystemModal;
    prompt.cx = cx;
    prompt.cy = cy;
    prompt.font = TemplateFont{"System", 10, true};
    prompt.controls = {
        {IDC_STATIC, ControlKind::Static, std::move(text), kAlignCenter | kGroup, textRect},
    };
    RegisterTemplate(std::move(prompt));
}

}  // namespace

void RegisterPromptTemplates() {
    // Every rectangle starts at (7, 7) and leaves the same margin on the right: 7 + 106 + 7 = 120
    // for the 120-wide prompts, and 7 + 126 + 7 = 140 for the wide one.
    constexpr DluRect kShortText = {7, 7, 106, 26};
    constexpr DluRect kText = {7, 7, 106, 41};
    constexpr DluRect kWideText = {7, 7, 126, 41};
    // The blank lines from "\n\n" spread the text down its rectangle, so more lines may need a
    // taller rectangle and box.
    RegisterPrompt(IDD_PLEASE_WAIT_FILE_READ, "Please wait...", 120, 40,
                   "Please wait...\n\nwhile the firmware file is read.", kShortText);
    RegisterPrompt(
        FWUPD_PROMPT_PRESS_SCAN_BUTTON, "Info Message", 120, 60,
        "Please press one second long\n\nthe Scan-Button\n\nto start the update process.", kText);
    RegisterPrompt(FWUPD_PROMPT_POWER_ON_TO_START, "Info Message", 120, 60,
                   "Please press the\n\nPower-On Button shortly\n\nto start the update process.",
                   kText);
    RegisterPrompt(FWUPD_PROMPT_POWER_ON_TO_FINISH, "Info Message", 120, 60,
                   "Please press the\n\nPower-On Button shortly\n\nto finish the update process.",
                   kText);
    RegisterPrompt(FWUPD_PROMPT_INTERNAL_UPDATE, "Please wait...", 140, 60,
                   "Please wait...\nwhile internal update is in progress.\n\nThis can take "
                   "several minutes.\nDo NOT interrupt the update process!!!",
                   kWideText);
}
