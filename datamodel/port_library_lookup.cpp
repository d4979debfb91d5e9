/*
 * Turns a function ID into an entry point of the serial, USB or TCP/IP binding: an ID outside the
 * binding's range returns null without loading anything, and a binding not yet loaded is loaded
 * first.
 */
#include "datamodel/os_version_code.h"
#include "datamodel/qsdm_base.h"
#include "platform/system_info.h"

template <typename Table>
QSDM_EntryPoint QSDM_Base::LookUpPortFunction(PortLibraryBinding<Table>& library, int functionId) {
    if (!library.Covers(functionId)) {
        return nullptr;
    }
    if (!library.IsLoaded()) {
        // Records the OS version code before each load attempt, including retries after a failed
        // load.
        DetectOsVersion();
        if (!library.Load()) {
            return nullptr;
        }
    }
    return library.Entry(functionId);
}

QSDM_EntryPoint QSDM_Base::GetQscomFunction(int functionId) {
    return LookUpPortFunction(qscomLibrary_, functionId);
}

QSDM_EntryPoint QSDM_Base::GetQsusbFunction(int functionId) {
    return LookUpPortFunction(qsusbLibrary_, functionId);
}

QSDM_EntryPoint QSDM_Base::GetQstcpFunction(int functionId) {
    return LookUpPortFunction(qstcpLibrary_, functionId);
}

void QSDM_Base::DetectOsVersion() {
    osVersionCode_ = QsdmOsVersionCode(platform::GetOsVersion());
}
