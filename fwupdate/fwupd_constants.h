// The values that travel between the update engine and its callers: start modes and flags,
// report kinds for the wizard's Update page, callback kinds and the callback itself, and the
// program version that the update log names and firmware files are compared with.
//
// The names are in capitals because callers outside the class library use them as they
// would use the library's C constants.
//
// Thread-safety: constants only.
#pragma once

// Start modes: the low byte of the start flags.
inline constexpr int FWUPD_MODE_DIRECT = 1;
inline constexpr int FWUPD_MODE_CALLBACK = 2;
inline constexpr int FWUPD_MODE_UNSUPPORTED = 4;
inline constexpr int FWUPD_MODE_WIZARD = 8;

// Options above the mode byte.
inline constexpr int FWUPD_FLAG_NO_LOG = 0x100;
inline constexpr int FWUPD_FLAG_OWN_THREAD = 0x200;
inline constexpr int FWUPD_FLAG_NO_BAUD_SCAN = 0x400;
inline constexpr int FWUPD_FLAG_KEEP_LOGS = 0x1000;
// Any of these bits gives the wizard its Repeat option.
inline constexpr int FWUPD_FLAG_REPEAT_OPTION = 0x00FF0000;

// Report kinds of QSDM_FwUpdModule::ReportProgress, as the Update page receives them.
inline constexpr int FWUPD_REPORT_PROGRESS = 0;
inline constexpr int FWUPD_REPORT_RESET = 1;
inline constexpr int FWUPD_REPORT_START = 2;
inline constexpr int FWUPD_REPORT_DONE = 3;
inline constexpr int FWUPD_REPORT_FAILED = 4;
inline constexpr int FWUPD_REPORT_TEXT = 5;

// Dialog templates of the modeless prompts that flash procedures show while they wait for the
// user or for the reader (FwUpdUserInterface::ShowPrompt); the wizard registers them.
inline constexpr int FWUPD_PROMPT_PRESS_SCAN_BUTTON = 12011;
inline constexpr int FWUPD_PROMPT_POWER_ON_TO_START = 12023;
inline constexpr int FWUPD_PROMPT_POWER_ON_TO_FINISH = 12024;
inline constexpr int FWUPD_PROMPT_INTERNAL_UPDATE = 12025;

// Kinds of the callback mode.
inline constexpr int FWUPD_CB_TEXT = 0;
inline constexpr int FWUPD_CB_PROGRESS = 1;
inline constexpr int FWUPD_CB_START = 2;
inline constexpr int FWUPD_CB_DONE = 3;
inline constexpr int FWUPD_CB_FAILED = 4;

// The caller's function of the callback mode: (user argument, error code, kind, current,
// total, text or null). The text is valid only during the call.
using FwUpdProgressCallback = void (*)(void* argument, int errorCode, int kind, int current,
                                       int total, const char* text);

// The program's version, as the update log header shows it.
inline constexpr char kFlashWizardVersion[] = "08.02.00";
