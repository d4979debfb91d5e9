// What the engine's wizard start mode runs: the wizard frame over the engine and the reader
// object, with its working directory (logs and the settings file "VORNFlashWizard.ini"), as
// the engine's own screen (its mainDialog) for as long as it runs modally. Returns the modal
// result once the wizard has closed and has been deleted.
//
// Thread-safety: UI thread only.
#pragma once

#include <string>

class QSDM_FwUpdModule;
class QSDM_VRXReaderModule;

int RunWizardFrame(QSDM_FwUpdModule& engine, QSDM_VRXReaderModule* reader, bool repeatOption,
                   const std::string& workingDirectory);
