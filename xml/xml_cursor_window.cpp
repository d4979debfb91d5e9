/*
 * Hands each thread its own search state, created zeroed on first use.
 */
#include "xml/xml_cursor_window.h"

XmlCursorWindow& ThreadCursorWindow() {
    thread_local XmlCursorWindow window;
    return window;
}
