// Test hooks of the framework, used by every GUI test: scripted answers for message boxes,
// a script that drives modal dialogs while they are open, an answer for the folder
// browser, a record of shell "open" calls and a hold on the windows' timers. Each script installs
// itself when constructed and removes itself when destroyed; at most one of each kind is installed
// at a time. Scripts are thread-safe: a worker's message box is answered like any other. A test
// program makes sure that no modal window waits for a click where no script answers it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/win_types.h"

class CDialog;

namespace ui::testing {

struct MessageBoxCall {
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    UINT type = MB_OK;  // buttons and icon as asked for
    bool askedFromUiThread = true;
    // A box held open (MessageBoxScript::HoldOpen) that the program ended itself.
    bool endedByProgram = false;
};

// Answers message boxes instead of showing them: the queued answers in order, then the
// default answer (IDOK unless set otherwise).
class MessageBoxScript {
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    MessageBoxScript& Answer(int answer);
    // The next box stays open: `whileOpen` runs inside it, then the UI thread's events run
    // until the program ends the box (EndableMessageBox::End), which its call notes, or, should
    // it not, until a guard of 20 s has passed; the box then answers the default answer.
    MessageBoxScript& HoldOpen(std::function<void()> whileOpen = {});
    void SetDefaultAnswer(int answer);
    std::vector<MessageBoxCall> Calls() const;

    // Internal: how the script answers a box, recorded as the call-th call.
    struct Answering {
        int answer = IDOK;
        bool held = false;
        std::function<void()> whileOpen;
        std::size_t call = 0;
    };
    Answering Take(MessageBoxCall call);
    // Internal: the held box of that call was ended by the program.
    void NoteEndedByProgram(std::size_t call);

private:
    struct Step {
        int answer = IDOK;
        bool held = false;
        std::function<void()> whileOpen;
    };
    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    int defaultAnswer_ = IDOK;
    std::vector<MessageBoxCall> calls_;
};

// Drives modal dialogs: each dialog that goes modal takes the next step, which runs inside
// the dialog's modal loop once the dialog is initialised and shown. A step usually changes
// controls and ends the dialog (by a click, a key or EndDialog); it may also wait for
// events with PumpUntil. A modal dialog that finds no step left is ended at once with
// IDCANCEL, so a test never hangs on a forgotten dialog.
class ModalScript {
public:
    using Step = std::function<void(CDialog&)>;

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& Then(Step step);
    // The templates of the dialogs that went modal, in order.
    std::vector<int> TemplateIds() const;

    // Internal: the step for a dialog of that template; empty when none is left.
    Step Take(int templateId);

private:
    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    std::vector<int> templateIds_;
};

struct FolderBrowserCall {
    HWND owner = nullptr;
    std::string prompt;
    std::string initialFolder;
};

// Answers the folder browser: a chosen folder, or nothing for Cancel.
class FolderBrowserScript {
public:
    FolderBrowserScript();
    ~FolderBrowserScript();
    FolderBrowserScript(const FolderBrowserScript&) = delete;
    FolderBrowserScript& operator=(const FolderBrowserScript&) = delete;

    FolderBrowserScript& Answer(std::optional<std::string> folder);
    std::vector<FolderBrowserCall> Calls() const;

    std::optional<std::string> Take(FolderBrowserCall call);

private:
    mutable std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<FolderBrowserCall> calls_;
};

struct ShellCall {
    HWND owner = nullptr;
    std::string verb;
    std::string file;
};

// Records shell calls instead of opening anything; each call succeeds.
class ShellRecorder {
public:
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    std::vector<ShellCall> Calls() const;
    void Record(ShellCall call);

private:
    mutable std::mutex mutex_;
    std::vector<ShellCall> calls_;
};

// Holds the windows' timers back, so that a test decides when a timer message arrives rather
// than the clock: while the hold is installed, a timer that falls due is kept instead of
// delivered (once per window and timer, as a timer message waits in a queue once). Release()
// delivers what was kept, in the order it fell due, also for a timer killed meanwhile (as a
// timer message already queued still arrives), and lets timers through from then on. What is
// still kept when the hold is destroyed is dropped. UI thread only.
class TimerHold {
public:
    TimerHold();
    ~TimerHold();
    TimerHold(const TimerHold&) = delete;
    TimerHold& operator=(const TimerHold&) = delete;

    // Whether a timer of `window` has fallen due and is kept.
    bool Holds(HWND window) const;
    void Release();

    // Internal: keeps the timer `id` of `window` that fell due; false once released.
    bool Take(HWND window, UINT_PTR id);

private:
    bool released_ = false;
    std::vector<std::pair<HWND, UINT_PTR>> kept_;
};

// For a program that tests run: from the call on, a modal window of the program's own that no
// script stands in for (a message box, the folder browser, a modal dialog) is not shown, as it
// would wait for a click that no one gives. `report` hears what it is, and it answers as a script
// that has no step left does: a box with IDOK, the browser with no folder, a dialog with
// IDCANCEL. A test that shows such windows for real, to look at them, and ends them itself holds
// a ModalsShownForReal meanwhile. Thread-safe: `report` may run on any thread.
void ReportUnscriptedModals(std::function<void(const std::string& modal)> report);

class ModalsShownForReal {
public:
    ModalsShownForReal();
    ~ModalsShownForReal();
    ModalsShownForReal(const ModalsShownForReal&) = delete;
    ModalsShownForReal& operator=(const ModalsShownForReal&) = delete;
};

namespace detail {
// Whether a modal window that no script stands in for is answered at once instead of shown, the
// program being one that tests run and no test showing such windows for real; it is then
// reported as `modal`.
bool AnswerUnscripted(const std::string& modal);

MessageBoxScript* ActiveMessageBoxScript();
ModalScript* ActiveModalScript();
FolderBrowserScript* ActiveFolderBrowserScript();
ShellRecorder* ActiveShellRecorder();
TimerHold* ActiveTimerHold();
}  // namespace detail

}  // namespace ui::testing
