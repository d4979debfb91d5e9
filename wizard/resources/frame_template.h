// Dialog template 133, the wizard frame: the page area that hosts the five pages, the
// buttons Next, Back, Cancel (later "Finish"), Show Logfile and Log Options, and a separator
// line. Thread-safety: registration goes through the guarded template registry.
#pragma once

inline constexpr int IDD_FWUPD_MAIN = 133;

inline constexpr int IDC_PAGE_AREA = 1412;
inline constexpr int IDC_NEXT = 1003;
inline constexpr int IDC_BACK = 1005;
inline constexpr int IDC_CANCEL_FINISH = 1000;
inline constexpr int IDC_SHOW_LOGFILE = 1007;
inline constexpr int IDC_LOG_OPTIONS = 1010;

void RegisterFrameTemplate();
