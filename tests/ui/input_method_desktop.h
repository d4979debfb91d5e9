// What the tests of input methods that run in a process of their own need of the desktop that
// scripts/with-input-method starts (IBus or Fcitx 5, each with its XIM server): which input method
// runs there, whether its XIM server is up, a field that asks a chosen input method, where the
// composed text shows, the keys as the toolkit takes them from the display, and a guard that
// fails a program that waits for an input method for ever. UI thread only, except the guard.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class wxTextCtrl;

namespace desktop {

// The input method that the desktop runs, as XMODIFIERS names its XIM server ("ibus", "fcitx");
// its module for the toolkit goes by the same name. Empty where none is named.
std::string InputMethodName();

// Whether the XIM server of that name has come up on the program's display.
bool XimServerRuns(const std::string& server);

// Makes the field ask the toolkit's input method module of that name ("xim", "ibus", "fcitx").
void UseInputMethod(wxTextCtrl& field, const std::string& module);

// Whether the input methods show what they compose in the field itself, as desktops have it, or
// in a window of their own.
void ComposeInField(bool inField);

// Key values, as the toolkit names them.
inline constexpr unsigned kNoKey = 0;  // an input method's own key: XIM's text, or a key it emptied
inline constexpr unsigned kShift = 0xffe1;      // GDK_KEY_Shift_L
inline constexpr unsigned kDeadAcute = 0xfe51;  // GDK_KEY_dead_acute

// Counts the key events that reach the program while it lives, by key value, as the toolkit
// takes them from the display: before anything else sees them.
class KeyEventCount {
public:
    KeyEventCount();
    ~KeyEventCount();
    KeyEventCount(const KeyEventCount&) = delete;
    KeyEventCount& operator=(const KeyEventCount&) = delete;

    bool Watching() const { return id_ != 0; }
    int Presses(unsigned keyValue) const { return Count(counts_.presses, keyValue); }
    int Releases(unsigned keyValue) const { return Count(counts_.releases, keyValue); }
    // Presses that an input method's module for the toolkit (IBus's, Fcitx's) sent back to the
    // program, marked as keys that it did not take, once it had answered them.
    int SentBack(unsigned keyValue) const { return Count(counts_.sentBack, keyValue); }

private:
    struct Counts {
        std::map<unsigned, int> presses;
        std::map<unsigned, int> releases;
        std::map<unsigned, int> sentBack;
    };

    static int Count(const std::map<unsigned, int>& counts, unsigned keyValue);
    static int Seen(void* widget, void* event, void* counts);

    Counts counts_;
    unsigned id_ = 0;
};

// Counts the texts that input methods hand to the program's text fields while it lives, as they
// start on their way: before any field hears of them.
class HandedTextCount {
public:
    HandedTextCount();
    ~HandedTextCount();
    HandedTextCount(const HandedTextCount&) = delete;
    HandedTextCount& operator=(const HandedTextCount&) = delete;

    bool Watching() const { return hook_ != 0; }
    int Count() const { return count_; }

private:
    static int Seen(void* hint, unsigned count, const void* values, void* counted);

    int count_ = 0;
    unsigned signal_ = 0;
    unsigned long hook_ = 0;
};

// Ends the program with a line naming the step when the step has not ended within a minute: a
// program that waits for an input method that waits for it would otherwise hang its test run.
class HangGuard {
public:
    explicit HangGuard(std::string step);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;
};

}  // namespace desktop
