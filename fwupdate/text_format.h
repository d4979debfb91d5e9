// The engine's report and log texts are formatted with the platform's FormatText.
#pragma once

#include "platform/text_format.h"
