/*
 * Keeps one global atomic pointer for each kind of test script, plus a count of live
 * ModalsShownForReal. Each script stores itself in its slot when constructed and, when destroyed,
 * clears the slot only if the slot still holds it. Framework code finds scripts through the detail
 * accessors and calls Take or Record on them; under the script's mutex these append the call and
 * pop the next queued step in order. TimerHold has no mutex and changes its list without locking.
 * Unscripted modals are reported only while no ModalsShownForReal exists.
 */
#include "platform/ui/test_hooks.h"

#include <algorithm>
#include <atomic>

#include "platform/never_destroyed.h"
#include "platform/ui/report_slot.h"
#include "platform/ui/window_table.h"

namespace ui::testing {
namespace {

// Each slot is null while no script of its kind is installed.
std::atomic<MessageBoxScript*> g_messageBoxScript{nullptr};
std::atomic<ModalScript*> g_modalScript{nullptr};
std::atomic<FolderBrowserScript*> g_folderBrowserScript{nullptr};
std::atomic<ShellRecorder*> g_shellRecorder{nullptr};
std::atomic<TimerHold*> g_timerHold{nullptr};
// Counts live ModalsShownForReal objects; several may exist at once.
std::atomic<int> g_modalsShownForReal{0};

// Never destroyed: a worker's box may come while the process ends.
ui::detail::ReportSlot& UnscriptedModals() {
    static platform::NeverDestroyed<ui::detail::ReportSlot> unscripted;
    return unscripted.Get();
}

template <class T>
void Install(std::atomic<T*>& slot, T* script) {
    slot.store(script);
}

template <class T>
void Remove(std::atomic<T*>& slot, T* script) {
    // Clears the slot only if it still points at this script, so destroying a replaced script
    // leaves its successor installed.
    T* expected = script;
    slot.compare_exchange_strong(expected, nullptr);
}

}  // namespace

MessageBoxScript::MessageBoxScript() {
    Install(g_messageBoxScript, this);
}
MessageBoxScript::~MessageBoxScript() {
    Remove(g_messageBoxScript, this);
}

MessageBoxScript& MessageBoxScript::Answer(int answer) {
    std::lock_guard lock(mutex_);
    steps_.push_back(Step{answer, false, nullptr});
    return *this;
}

MessageBoxScript& MessageBoxScript::HoldOpen(std::function<void()> whileOpen) {
    std::lock_guard lock(mutex_);
    // IDOK is only a placeholder; Take answers a held step with the default answer.
    steps_.push_back(Step{IDOK, true, std::move(whileOpen)});
    return *this;
}

void MessageBoxScript::SetDefaultAnswer(int answer) {
    std::lock_guard lock(mutex_);
    defaultAnswer_ = answer;
}

std::vector<MessageBoxCall> MessageBoxScript::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// The call is appended first, so its index is its position among all calls: the third box gets
// call 2. With no step queued, the answer is the default and the box is not held.
MessageBoxScript::Answering MessageBoxScript::Take(MessageBoxCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    Answering answering;
    answering.call = calls_.size() - 1;
    answering.answer = defaultAnswer_;
    if (!steps_.empty()) {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        // A held box that is not ended answers the default answer in force when it ends.
        answering.answer = step.held ? defaultAnswer_ : step.answer;
        answering.held = step.held;
        answering.whileOpen = std::move(step.whileOpen);
    }
    return answering;
}

// An index beyond the recorded calls is ignored.
void MessageBoxScript::NoteEndedByProgram(std::size_t call) {
    std::lock_guard lock(mutex_);
    if (call < calls_.size()) {
        calls_[call].endedByProgram = true;
    }
}

ModalScript::ModalScript() {
    Install(g_modalScript, this);
}
ModalScript::~ModalScript() {
    Remove(g_modalScript, this);
}

ModalScript& ModalScript::Then(Step step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
    return *this;
}

std::vector<int> ModalScript::TemplateIds() const {
    std::lock_guard lock(mutex_);
    return templateIds_;
}

// The template ID is recorded even when no step is left; an empty Step is then returned.
ModalScript::Step ModalScript::Take(int templateId) {
    std::lock_guard lock(mutex_);
    templateIds_.push_back(templateId);
    if (steps_.empty()) {
        return nullptr;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    return step;
}

FolderBrowserScript::FolderBrowserScript() {
    Install(g_folderBrowserScript, this);
}
FolderBrowserScript::~FolderBrowserScript() {
    Remove(g_folderBrowserScript, this);
}

FolderBrowserScript& FolderBrowserScript::Answer(std::optional<std::string> folder) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(folder));
    return *this;
}

std::vector<FolderBrowserCall> FolderBrowserScript::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Answers are used in the order queued; an empty queue, like a queued nullopt, answers Cancel.
std::optional<std::string> FolderBrowserScript::Take(FolderBrowserCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    if (answers_.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

ShellRecorder::ShellRecorder() {
    Install(g_shellRecorder, this);
}
ShellRecorder::~ShellRecorder() {
    Remove(g_shellRecorder, this);
}

std::vector<ShellCall> ShellRecorder::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void ShellRecorder::Record(ShellCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

TimerHold::TimerHold() {
    Install(g_timerHold, this);
}
TimerHold::~TimerHold() {
    Remove(g_timerHold, this);
}

bool TimerHold::Holds(HWND window) const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [window](const auto& timer) { return timer.first == window; });
}

// Once released it keeps nothing, and the caller is told so. A timer due again before release is
// kept once, at its first place: timer 1, timer 1, timer 2 gives the list 1, 2.
bool TimerHold::Take(HWND window, UINT_PTR id) {
    if (released_) {
        return false;
    }
    const std::pair<HWND, UINT_PTR> timer{window, id};
    if (std::find(kept_.begin(), kept_.end(), timer) == kept_.end()) {
        kept_.push_back(timer);
    }
    return true;
}

// The flag and the slot are cleared before delivery; the list is swapped out, so the loop runs
// over a snapshot and the hold ends with an empty list.
void TimerHold::Release() {
    released_ = true;
    Remove(g_timerHold, this);
    // A handler may start a timer again; it runs as any other from now on.
    for (const auto& [window, id] : std::exchange(kept_, {})) {
        ui::detail::Deliver(window, ui::Message{WM_TIMER, static_cast<WPARAM>(id), 0});
    }
}

// Each call replaces the report set by the one before.
void ReportUnscriptedModals(std::function<void(const std::string& modal)> report) {
    UnscriptedModals().Set(std::move(report));
}

ModalsShownForReal::ModalsShownForReal() {
    ++g_modalsShownForReal;
}

ModalsShownForReal::~ModalsShownForReal() {
    --g_modalsShownForReal;
}

namespace detail {
// Answers false while any ModalsShownForReal exists; otherwise the answer is whatever the slot's
// Report returns for `modal`.
bool AnswerUnscripted(const std::string& modal) {
    return g_modalsShownForReal.load() == 0 && UnscriptedModals().Report(modal);
}

// Each accessor gives null when no script of its kind is installed.
MessageBoxScript* ActiveMessageBoxScript() {
    return g_messageBoxScript.load();
}
ModalScript* ActiveModalScript() {
    return g_modalScript.load();
}
FolderBrowserScript* ActiveFolderBrowserScript() {
    return g_folderBrowserScript.load();
}
ShellRecorder* ActiveShellRecorder() {
    return g_shellRecorder.load();
}
TimerHold* ActiveTimerHold() {
    return g_timerHold.load();
}
}  // namespace detail

}  // namespace ui::testing
