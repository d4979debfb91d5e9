// Fields of the temporary protocol data (memory 10) that several parts of the reader object
// share. The fields of one command stay with that command.
//
// Thread-safety: constants.
#pragma once

namespace protocol_data {

// The outcome record of the last operation.
inline constexpr const char* kLastStatus = "03 10 00 00 01 00 00";
inline constexpr const char* kLastError = "03 10 00 01 04 00 00";

// The software-version data that 0x65, and 0x66 for page 0x00, leave behind.
inline constexpr const char* kSoftwareVersion = "03 10 05 00 16 00 00";
// Byte 3 of the software version: the hardware type, which names variants of some types.
inline constexpr const char* kHardwareVariant = "03 10 05 03 01 00 00";
// Byte 4 of the software version: the reader type.
inline constexpr const char* kSoftwareReaderType = "03 10 05 04 01 00 00";

// The reader-information page that 0x66 asks for, and the answered page.
inline constexpr const char* kReaderInfoPage = "03 10 20 00 01 00 00";
inline constexpr const char* kReaderInfoData = "03 10 20 01 31 00 00";

// The request fields of the login (0xAE): mode, key type, key length and the key (32 bytes).
inline constexpr const char* kLoginMode = "03 10 50 00 01 00 00";
inline constexpr const char* kLoginKeyType = "03 10 50 01 01 00 00";
inline constexpr const char* kLoginKeyLength = "03 10 50 02 01 00 00";
inline constexpr const char* kLoginKey = "03 10 50 03 32 00 00";
inline constexpr int kLoginKeyBytes = 32;

// Block size of memory 10, which locates its fields by address.
inline constexpr int kBlockSize = 32;

}  // namespace protocol_data
