// Dialog template 14, the Summary page: a heading, a hint and the summary text.
// Thread-safety: registration goes through the guarded template registry.
#pragma once

inline constexpr int IDD_FWUPD_SUMMARY = 14;

inline constexpr int IDC_SUMMARY_TEXT = 1027;
inline constexpr int IDC_SUMMARY_HEADER = 1028;
inline constexpr int IDC_SUMMARY_HINT = 1029;

void RegisterSummaryTemplate();
