// "Show Logfile": the desktop's openers that one click starts, one per log, and the one message
// that names every log among them that could not be shown and the folder where it lies, so that
// the user can open it by other means. An opener tells only once it has ended whether it found
// an application for its file, so the message waits until every opener of the click has ended:
// a click raises at most one box, however many of its logs fail.
//
// Thread-safety: UI thread only; the openers tell their ends through the UI queue, and a click
// whose window has gone meanwhile tells nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/win_types.h"

class LogfileOpeners : public std::enable_shared_from_this<LogfileOpeners> {
public:
    // One click; the message is owned by `owner`.
    static std::shared_ptr<LogfileOpeners> ForClick(HWND owner);

    // Starts the desktop's opener for the log at `path`.
    void Open(const std::string& path);
    // Every log of the click has been handed to Open: the message comes once they have all
    // ended, at once when they have already.
    void AllStarted();

private:
    explicit LogfileOpeners(HWND owner) : owner_(owner) {}

    void Ended(std::size_t log, bool shown);
    // An opener, or the click, is done: the message once nothing runs any more.
    void OneEnded();
    void TellLogsNotShown();

    const HWND owner_;
    std::vector<std::string> paths_;
    std::vector<bool> notShown_;
    // The openers that have not ended yet, and the click itself until AllStarted.
    std::size_t running_ = 1;
};

// The message for the logs at `paths` (one or more, in the order of the click): their names and
// the folder (or, when they lie apart, the folder of each).
std::string LogfilesNotShownText(const std::vector<std::string>& paths);
