// Dialog template 15, the Update page: four controller check boxes with their labels, the
// package counters and progress bar, "Start Update", the Repeat option with its counter, and
// the log view. Thread-safety: registration goes through the guarded template registry.
#pragma once

inline constexpr int IDD_FWUPD_PROCESS_UPDATE = 15;

// Check box k and label k (k from 0) belong to the (k+1)-th planned update.
inline constexpr int IDC_CONTROLLER_CHECK_FIRST = 12001;  // 12001 .. 12004
inline constexpr int IDC_CONTROLLER_LABEL_FIRST = 12007;  // 12007 .. 12010
inline constexpr int kControllerRows = 4;

inline constexpr int IDC_PACKAGE_CURRENT = 1006;
inline constexpr int IDC_PACKAGE_TOTAL = 1012;
inline constexpr int IDC_PROGRESS = 1002;
inline constexpr int IDC_START_UPDATE = 1022;
inline constexpr int IDC_REPEAT = 12000;
inline constexpr int IDC_REPEAT_COUNT = 1017;
inline constexpr int IDC_LOG_VIEW = 1027;

void RegisterUpdateTemplate();
