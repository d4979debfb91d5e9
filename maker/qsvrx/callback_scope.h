// Marks the thread that runs a task callback for a reader object, so that the library can
// refuse what would wait for the command lock the callback's thread already holds (a command
// or the deletion of the same reader) instead of blocking that thread for ever.
// Thread-safety: the mark is per thread.
#pragma once

namespace maker::qsvrx {

class ReaderObject;

class CallbackScope {
public:
    explicit CallbackScope(const ReaderObject& reader);
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

    // True on the thread of a callback of `reader` while it runs.
    static bool Inside(const ReaderObject& reader);

private:
    const ReaderObject* previous_;
};

}  // namespace maker::qsvrx
