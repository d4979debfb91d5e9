// What the bootloader-terminal update and its package step share: the results of one
// package, the size of an answer, and the questions they ask.
//
// Thread-safety: constants only.
#pragma once

#include <cstddef>

namespace terminal_dialogue {

// QSDM_FwUpdModule::BootloaderTerminalSendPackage.
inline constexpr int kAcknowledged = 0;
inline constexpr int kGiveUp = -1;
inline constexpr int kRestartAfterError = -2;
inline constexpr int kRestartAfterReaderCancel = -3;
inline constexpr int kUserCancel = -4;

// Every receive and exchange takes at most this many bytes.
inline constexpr std::size_t kAnswerRoom = 256;

inline constexpr char kCaption[] = "Info";
inline constexpr char kRestartQuestion[] = "Do you want to restart the update process?";
inline constexpr char kCancelQuestion[] =
    "Do you really want to cancel the update process?\n"
    "If you cancel the update process, then the reader is damaged and the update can't be "
    "repeated.\n"
    "In this case you must get in contact with your distributor\n";

}  // namespace terminal_dialogue
