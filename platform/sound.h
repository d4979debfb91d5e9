// Sounds: a tone of a given pitch and length (the three beeps at the end of an update) and the
// desktop's plain alert sound (a refused entry). Without a desktop sound service of its own,
// this layer rings the terminal bell when the program has a terminal; the dialog framework or
// a test may install handlers of its own.
//
// Thread-safe: yes.
#pragma once

#include <functional>

namespace platform {

using ToneHandler = std::function<void(unsigned frequencyHz, unsigned durationMilliseconds)>;
using AlertHandler = std::function<void()>;

// Sounds the tone and returns once it has ended (program time, platform/clock.h).
void Beep(unsigned frequencyHz, unsigned durationMilliseconds);

// The plain alert sound; returns at once.
void MessageBeep();

// Install handlers for every later call (an empty one brings back the standard one) and
// return the handler that was in force.
ToneHandler SetToneHandler(ToneHandler handler);
AlertHandler SetAlertHandler(AlertHandler handler);

}  // namespace platform
