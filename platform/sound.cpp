/*
 * Beep and MessageBeep go through replaceable hooks. Both standard handlers ring the terminal
 * bell, and Beep's also sleeps for the tone's length.
 */
#include "platform/sound.h"

#include <unistd.h>

#include "platform/clock.h"
#include "platform/hook.h"

namespace platform {
namespace {

void RingTerminalBell() {
    // The bell byte is written only to a terminal, so standard error that is sent to a file gets
    // no stray BEL character.
    if (isatty(STDERR_FILENO) == 1) {
        const char bell = '\a';
        // The write's result is dropped, because a bell that does not sound changes nothing for
        // the caller.
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, &bell, 1);
    }
}

void StandardTone(unsigned /*frequencyHz*/, unsigned durationMilliseconds) {
    // The terminal bell has no pitch; the length is kept, as callers pace on it.
    RingTerminalBell();
    Sleep(durationMilliseconds);
}

// A function-local static, so each hook is built on first use.
Hook<void(unsigned, unsigned)>& ToneHook() {
    static Hook<void(unsigned, unsigned)> hook(StandardTone);
    return hook;
}

Hook<void()>& AlertHook() {
    static Hook<void()> hook(RingTerminalBell);
    return hook;
}

}  // namespace

void Beep(unsigned frequencyHz, unsigned durationMilliseconds) {
    ToneHook()(frequencyHz, durationMilliseconds);
}

void MessageBeep() {
    AlertHook()();
}

ToneHandler SetToneHandler(ToneHandler handler) {
    return ToneHook().Replace(std::move(handler));
}

AlertHandler SetAlertHandler(AlertHandler handler) {
    return AlertHook().Replace(std::move(handler));
}

}  // namespace platform
