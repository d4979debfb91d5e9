/*
 * Show creates the template's dialog as a modeless window and draws it at once, returning null
 * when creation fails; the destructor hides and destroys that window only if it exists.
 */
#include "wizard/frame/modeless_prompt.h"

std::unique_ptr<ModelessPrompt> ModelessPrompt::Show(int templateId, CWnd* parent) {
    std::unique_ptr<ModelessPrompt> prompt(new ModelessPrompt());
    if (!prompt->dialog_.Create(static_cast<UINT>(templateId), parent)) {
        return nullptr;
    }
    prompt->dialog_.ShowWindow(SW_SHOW);
    prompt->dialog_.UpdateWindow();
    return prompt;
}

ModelessPrompt::~ModelessPrompt() {
    if (dialog_.GetSafeHwnd() != nullptr) {
        dialog_.ShowWindow(SW_HIDE);
        dialog_.DestroyWindow();
    }
}
