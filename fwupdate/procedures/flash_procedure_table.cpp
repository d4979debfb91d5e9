// The entry point of each flash procedure that the engine has. A procedure family adds its
// rows here; every other ID stays null and the sequencer refuses its parts.
#include "fwupdate/procedures/flash_procedure.h"

FlashProcedureTable BuiltInFlashProcedures() {
    FlashProcedureTable table;
    return table;
}
