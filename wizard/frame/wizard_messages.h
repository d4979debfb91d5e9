// The wizard's private window messages, numbered from the first message number that a
// program may use (WM_USER). Senders, receivers and parameters:
//
//   WM_FWUPD_PROGRESS      update worker -> Update page: text or null, report kind;
//                          folder-scan worker -> Select File page: found file, running number
//   WM_FWUPD_SCAN_DONE     folder-scan worker -> Select File page (posted)
//   WM_FWUPD_UPDATE_DONE   engine -> Update page: result of the run (posted)
//   WM_FWUPD_PAGE_START    Detect page and Select File page to themselves (posted)
//   WM_FWUPD_REPEAT        Update page to itself, the next Repeat run (posted)
//   WM_FWUPD_LOG_APPEND    to the log view: text, 0 to scroll to it (sent)
//   WM_FWUPD_LOG_CLEAR     to the log view: first and end position, -1 for the end (sent)
//   WM_FWUPD_LOG_LOAD      to the log view: a LogTextSource (sent)
//   WM_FWUPD_USB_CLOSE     thread message to the application: USB device handle
//   WM_FWUPD_USB_REOPEN    thread message to the application: USB device ID (long parameter)
//
// Inside the log view WM_FWUPD_PAGE_START has the number of the platform's rich-edit
// stream-in request; the two never meet, since the log view receives no page message.
//
// Thread-safety: constants only.
#pragma once

#include "platform/ui/win_types.h"

inline constexpr UINT WM_FWUPD_PROGRESS = WM_USER + 37;
inline constexpr UINT WM_FWUPD_SCAN_DONE = WM_USER + 65;
inline constexpr UINT WM_FWUPD_UPDATE_DONE = WM_USER + 69;
inline constexpr UINT WM_FWUPD_PAGE_START = WM_USER + 73;
inline constexpr UINT WM_FWUPD_REPEAT = WM_USER + 79;
inline constexpr UINT WM_FWUPD_LOG_APPEND = WM_USER + 250;
inline constexpr UINT WM_FWUPD_LOG_APPEND_ALT = WM_USER + 5;
inline constexpr UINT WM_FWUPD_LOG_CLEAR = WM_USER + 251;
inline constexpr UINT WM_FWUPD_LOG_LOAD = WM_USER + 253;
inline constexpr UINT WM_FWUPD_USB_CLOSE = WM_USER + 53;
inline constexpr UINT WM_FWUPD_USB_REOPEN = WM_USER + 54;
