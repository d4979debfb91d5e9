// Dialog templates of the modeless prompts: small boxes without buttons that stand on the
// screen while the program waits for something and takes no input meanwhile. The Update page
// shows "Please wait..." while it reads the whole firmware file; the handheld readers' flash
// procedures show the other four (IDs in fwupdate/fwupd_constants.h) while they wait for a
// button on the reader or for its internal update. Thread-safety: registration goes through
// the guarded template registry.
#pragma once

#include "fwupdate/fwupd_constants.h"

inline constexpr int IDD_PLEASE_WAIT_FILE_READ = 137;

void RegisterPromptTemplates();
