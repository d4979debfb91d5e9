/*
 * Defines the one process-wide ConnectionSettings record, default-constructed before main.
 */
#include "wizard/settings/shared_settings.h"

ConnectionSettings g_ConnectionSettings;
