/*
 * Passes the headless interface's beeps straight to the platform's tone call.
 */
#include "fwupdate/fwupd_user_interface.h"
#include "platform/sound.h"

void HeadlessUserInterface::Beep(unsigned frequencyHz, unsigned durationMilliseconds) {
    platform::Beep(frequencyHz, durationMilliseconds);
}
