// The reader objects of the reader protocol library by handle.
// Thread-safety: safe from any thread.
#pragma once

#include "maker/common/handle_table.h"
#include "maker/qsvrx/reader_object.h"

namespace maker::qsvrx {

HandleTable<ReaderObject>& Readers();

}  // namespace maker::qsvrx
