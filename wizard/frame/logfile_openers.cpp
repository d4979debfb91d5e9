/*
 * Opens log files with the shell's "open" verb and, once every opener has answered, tells the user
 * in one box which files had no program to show them. Each click gets one LogfileOpeners object
 * held by shared_ptr. Each Open adds a path and one pending count, which the shell's callback or
 * an immediate failure ends. AllStarted counts down once like an ended opener, and the box appears
 * when the count reaches zero. LogfilesNotShownText builds the box's text and names the folder
 * only once when every file shares it.
 */
#include "wizard/frame/logfile_openers.h"

#include <algorithm>
#include <filesystem>

#include "platform/ui/message_box.h"
#include "platform/ui/shell_execute.h"

namespace {

// The shell answers a value above this when it started the opener.
constexpr INT_PTR kShellSucceeded = 32;

std::string Quoted(const std::filesystem::path& file) {
    return "\"" + file.filename().string() + "\"";
}

// "a", "a" and "b", "a", "b" and "c".
std::string NamesOf(const std::vector<std::filesystem::path>& files) {
    std::string names;
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (index > 0) {
            names += index + 1 == files.size() ? " and " : ", ";
        }
        names += Quoted(files[index]);
    }
    return names;
}

}  // namespace

// Open calls shared_from_this, so the object must already be held by a shared_ptr when Open runs.
std::shared_ptr<LogfileOpeners> LogfileOpeners::ForClick(HWND owner) {
    // The verdicts of the openers hold the click alive until they have all come.
    return std::shared_ptr<LogfileOpeners>(new LogfileOpeners(owner));
}

void LogfileOpeners::Open(const std::string& path) {
    const std::size_t log = paths_.size();
    paths_.push_back(path);
    notShown_.push_back(false);
    ++running_;
    // A recorded call never gives a verdict.
    const auto ended = [self = shared_from_this(), log](bool shown) { self->Ended(log, shown); };
    // A return of 32 or less means the shell started no opener, so the log is ended here as not
    // shown.
    if (ShellExecute(owner_, "open", path, {}, {}, SW_SHOWNORMAL, ended) <= kShellSucceeded) {
        Ended(log, false);
    }
}

void LogfileOpeners::AllStarted() {
    OneEnded();
}

void LogfileOpeners::Ended(std::size_t log, bool shown) {
    notShown_[log] = !shown;
    OneEnded();
}

void LogfileOpeners::OneEnded() {
    if (--running_ == 0) {
        TellLogsNotShown();
    }
}

void LogfileOpeners::TellLogsNotShown() {
    std::vector<std::string> failed;
    for (std::size_t log = 0; log < paths_.size(); ++log) {
        if (notShown_[log]) {
            failed.push_back(paths_[log]);
        }
    }
    if (!failed.empty()) {
        MessageBox(owner_, LogfilesNotShownText(failed), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
}

std::string LogfilesNotShownText(const std::vector<std::string>& paths) {
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> folders;
    for (const std::string& path : paths) {
        files.push_back(std::filesystem::absolute(path));
        const std::filesystem::path folder = files.back().parent_path();
        // Each folder is kept once, in the order first seen, so a single shared folder leads to
        // the short form below.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    const bool one = files.size() == 1;
    std::string text = (one ? "The log file " : "The log files ") + NamesOf(files) +
                       " could not be opened: no program to show " + (one ? "it" : "them") +
                       " was found.\n\n";
    // Example: "a.txt" and "b.txt" in one folder end with "The files lie in the folder" and that
    // folder; in two folders, each file gets its own folder line.
    if (folders.size() == 1) {
        return text + (one ? "The file lies" : "The files lie") + " in the folder\n" +
               folders.front().string();
    }
    for (std::size_t index = 0; index < files.size(); ++index) {
        text += (index > 0 ? "\n\n" : "") + Quoted(files[index]) + " lies in the folder\n" +
                files[index].parent_path().string();
    }
    return text;
}
