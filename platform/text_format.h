// printf-style formatting into a std::string, for texts that the system gives as printf
// formats: the update engine's report and log texts and the values of the reader files.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
