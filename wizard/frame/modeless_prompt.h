// ModelessPrompt: a prompt that stands on the screen while the code that made it waits: a
// plain framework dialog made modeless from a template and shown at once, then hidden,
// destroyed and released when the object goes. It has no buttons; the user cannot close it.
//
// Thread-safety: made and destroyed on one thread, which may be the update worker (the
// framework then does the window work on the UI thread, which keeps the prompt drawn).
#pragma once

#include <memory>

#include "fwupdate/fwupd_user_interface.h"
#include "platform/ui/dialog.h"

class ModelessPrompt final : public FwUpdPrompt {
public:
    // The prompt of template `templateId` over `parent` (none: a window of its own), drawn
    // before the call returns, so that it shows even while the calling UI thread goes on
    // working; null when the template cannot be made.
    static std::unique_ptr<ModelessPrompt> Show(int templateId, CWnd* parent);
    ~ModelessPrompt() override;

    CDialog& Dialog() { return dialog_; }

private:
    ModelessPrompt() = default;

    CDialog dialog_;
};
