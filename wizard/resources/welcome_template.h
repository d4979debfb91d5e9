// Dialog template 10, the Welcome page: the greeting picture and nothing else.
// Thread-safety: registration goes through the guarded template registry.
#pragma once

inline constexpr int IDD_FWUPD_WELCOME = 10;

inline constexpr int IDC_WELCOME_PICTURE = 1020;

void RegisterWelcomeTemplate();
