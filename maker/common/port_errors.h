// Error texts of the serial, USB and TCP/IP libraries, which share their error offsets
// (reader/qs_port_errors.h) and differ in their base (-1000, -1100, -1200) and name.
// Thread-safety: pure functions.
#pragma once

#include <cstddef>

namespace maker {

struct PortLibrary {
    const char* name;  // "QSCOM", "QSUSB", "QSTCP"
    int base;          // -1000, -1100, -1200
};

constexpr int PortError(const PortLibrary& library, int offset) {
    return library.base - offset;
}

// Records a result of a port library's entry point: a negative offset (-1 to -99) becomes the
// library's own code, and every failure is kept in `lastError` (the library's per-thread last
// error). Returns the recorded result.
constexpr int RecordPortResult(const PortLibrary& library, int& lastError, int value) {
    if (value < 0) {
        lastError = value > -100 ? PortError(library, -value) : value;
        return lastError;
    }
    return value;
}

// Writes the text of `code` into `text` (room for `capacity` bytes). Returns 0, or the
// library's parameter-value error for a code outside its range (the text then names the code
// as unknown) and its null-pointer error for a null `text`.
int PortErrorText(const PortLibrary& library, int code, char* text, std::size_t capacity);

}  // namespace maker
