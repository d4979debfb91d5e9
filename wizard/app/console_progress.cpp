/*
 * Turns engine reports into console text and tracks the cursor column so that each progress text
 * can be written over the one before: Report chooses what to print and where, and Write prints,
 * flushes and updates column_.
 */
#include "wizard/app/console_progress.h"

#include "fwupdate/fwupd_constants.h"

void ConsoleProgressWriter::Report(int errorCode, int kind, int current, int total,
                                   const char* text) {
    const std::string reported = text != nullptr ? text : "";
    // A negative error code wins over any kind; a progress report with current below 1 prints
    // nothing.
    if (errorCode < 0) {
        Write("Update canceled with Error:\n" + reported);
        atLineStart_ = true;
    } else if (kind == FWUPD_CB_TEXT) {
        Write(reported);
        atLineStart_ = true;
    } else if (kind == FWUPD_CB_PROGRESS && current >= 1) {
        std::string progress = std::to_string(current) + " of " + std::to_string(total);
        // For current 5 and total 5 the text is "5 of 5...".
        if (current >= total) {
            progress += "...";
        }
        if (atLineStart_) {
            // First progress text after other output: its start column is kept for the overwrites
            // that follow.
            savedColumn_ = column_;
        } else if (output_ != nullptr) {
            // Back to where the previous progress text began, on the same line.
            std::fprintf(output_, "\r");
            if (savedColumn_ > 0) {
                // After "\r", ESC [ n C moves the cursor n columns right; n = 0 is skipped because
                // terminals treat 0 there as 1.
                std::fprintf(output_, "\x1b[%dC", savedColumn_);
            }
            column_ = savedColumn_;
        }
        Write(progress);
        atLineStart_ = false;
    }
}

void ConsoleProgressWriter::Write(const std::string& text) {
    if (output_ == nullptr) {
        return;
    }
    std::fputs(text.c_str(), output_);
    std::fflush(output_);
    // With a line feed the column counts from it, so "ab\ncd" gives 2; without one the text's
    // length is added.
    const std::size_t lineEnd = text.rfind('\n');
    column_ = lineEnd == std::string::npos ? column_ + static_cast<int>(text.size())
                                           : static_cast<int>(text.size() - lineEnd - 1);
}
