// Dialog template 13, the Select File page: the firmware folder with "Select Path...", the
// list of firmware files and the show-all box (shown only with the repeat option).
// Thread-safety: registration goes through the guarded template registry.
#pragma once

inline constexpr int IDD_FWUPD_SELECT_FILE = 13;

inline constexpr int IDC_FOLDER_PATH = 1024;
inline constexpr int IDC_SELECT_PATH = 1026;
inline constexpr int IDC_FILE_LIST = 1033;
inline constexpr int IDC_SHOW_ALL_FILES = 12016;

void RegisterSelectFileTemplate();
