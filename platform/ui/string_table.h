// The program's string table: texts by numeric ID, for message boxes shown "by string ID".
// The program enters its texts at start-up. Thread-safe.
#pragma once

#include <string>

#include "platform/ui/win_types.h"

namespace ui {

void SetString(UINT id, std::string text);
// The text of that ID; empty when the table has none.
std::string LoadString(UINT id);

}  // namespace ui
