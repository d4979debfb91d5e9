/*
 * Marks the current thread with the reader whose callback it is running. Each scope saves the
 * previous mark and restores it on exit, so nested scopes unwind in order.
 */
#include "maker/qsvrx/callback_scope.h"

namespace maker::qsvrx {
namespace {

thread_local const ReaderObject* callbackReader = nullptr;

}  // namespace

CallbackScope::CallbackScope(const ReaderObject& reader) : previous_(callbackReader) {
    callbackReader = &reader;
}

CallbackScope::~CallbackScope() {
    callbackReader = previous_;
}

bool CallbackScope::Inside(const ReaderObject& reader) {
    return callbackReader == &reader;
}

}  // namespace maker::qsvrx
