/*
 * Resets the settings record to its defaults and then puts in the default reader login key.
 */
#include "fwupdate/connection_settings.h"

#include "datamodel/program_keys.h"

void ConnectionSettings::Reset() {
    *this = ConnectionSettings{};
    authKey = program_keys::ReaderLoginKey();
}
