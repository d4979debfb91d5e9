// The read of configuration block 1 in the paged form (command 0x8A), as the readers whose
// configuration comes in pages take it: after a firmware update, to learn whether the new
// firmware reset the configuration or demands an activation.
//
// Thread-safety: none; runs on the thread that owns the reader object.
#pragma once

class QSDM_VRXReaderModule;

// Sets the request fields of 0x8A for configuration block 1 from RAM and runs the command;
// 0, a reader status or a negative error.
int ReadConfigurationBlock1Compact(QSDM_VRXReaderModule& reader);
