#include "fwupdate/fwupd_module.h"

QSDM_FwUpdModule::QSDM_FwUpdModule(QSDM_VRXReaderModule* reader) : readerObject(reader) {
    settings.Reset();
}

QSDM_FwUpdModule::~QSDM_FwUpdModule() = default;

FwUpdUserInterface& QSDM_FwUpdModule::UserInterface() {
    if (mainDialog) {
        return *mainDialog;
    }
    return headlessInterface_;
}
