// printf-style formatting into a std::string, for the engine's report and log texts, which the
// system gives as printf formats ("RFC-Firmware (%d.%d.%d) meets not required ...").
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
