// The console side of the engine's callback mode: each report becomes text on a console
// stream. A text line is written as it is, a failure as "Update canceled with Error:" and its
// text, and package progress as "n of m" (with "..." once the last package is reached), each
// progress text written over the previous one on the same line. The start of a phase and the
// end of a run without failure write nothing.
//
// Thread-safety: one thread at a time (the engine calls back from one thread).
#pragma once

#include <cstdio>
#include <string>

class ConsoleProgressWriter {
public:
    // Where the reports go; null writes nothing.
    void SetOutput(std::FILE* output) { output_ = output; }

    // One report of the engine (FWUPD_CB_... kinds).
    void Report(int errorCode, int kind, int current, int total, const char* text);

private:
    void Write(const std::string& text);

    std::FILE* output_ = nullptr;
    bool atLineStart_ = true;  // the next progress text begins a new line
    int savedColumn_ = 0;      // where the current progress text begins
    int column_ = 0;           // where the cursor stands
};
