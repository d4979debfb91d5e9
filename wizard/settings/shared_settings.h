// g_ConnectionSettings: the process-wide connection and option record that the wizard pages
// read and edit. The frame fills it from the engine's copy when the wizard opens and copies it
// back into the engine on every Next and when the wizard closes; nothing keeps a pointer into
// another instance.
//
// Thread-safety: UI thread only; the update worker reads the engine's own copy.
#pragma once

#include "fwupdate/connection_settings.h"

extern ConnectionSettings g_ConnectionSettings;
