// The content of the reader master database that the program ships: one class per reader
// family and one reader entry per reader type that the program identifies by the database.
//
// Type 20 is left out on purpose: the Detect page names it and decides whether it may be
// updated from its reader-information page 0x04, which it does only for a type the database
// does not know.
//
// Thread-safety: pure functions.
#pragma once

#include "xml/master_database_entry.h"

// The reader classes, by class number.
MasterDbMap ShippedReaderClasses();
// The reader types, by type number.
MasterDbMap ShippedReaderTypes();
