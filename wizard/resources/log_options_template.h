// Dialog template 12010, the Log Options dialog: the switches of the reader protocol
// library's log and of the serial library's log, the serial log's level, and "Do not delete
// Log Files". Thread-safety: registration goes through the guarded template registry.
#pragma once

inline constexpr int IDD_LOG_OPTIONS = 12010;

inline constexpr int IDC_LOG_PROTOCOL = 12011;
inline constexpr int IDC_LOG_PORT = 12012;
// The three level radios, low to very high.
inline constexpr int IDC_LOG_LEVEL_FIRST = 12013;  // 12013 .. 12015
inline constexpr int kLogLevelCount = 3;
inline constexpr int IDC_LOG_KEEP_FILES = 12017;

void RegisterLogOptionsTemplate();
