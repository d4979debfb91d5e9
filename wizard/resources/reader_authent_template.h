// Dialog template 858, the reader authentication dialog: the AES key type, its length and the
// key as hexadecimal text (masked), "Login" and "Cancel". Thread-safety: registration goes
// through the guarded template registry.
#pragma once

inline constexpr int IDD_FWUPD_READER_AUTHENT = 858;

inline constexpr int IDC_AUTHENT_KEY_TYPE = 1805;
inline constexpr int IDC_AUTHENT_KEY_LENGTH = 28421;
inline constexpr int IDC_AUTHENT_KEY = 1363;
inline constexpr int IDC_AUTHENT_LOGIN = 1;  // the dialog's OK command

void RegisterReaderAuthentTemplate();
