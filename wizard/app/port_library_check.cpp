// CVORNFlashWizardApp::CheckPortLibrariesLoad: the serial, USB and TCP/IP libraries as the
// reader class library loads them at run time. The program imports them as well, so it starts
// whatever the class library finds; a library that the class library cannot load would only
// show later, as every connection failing with a null pointer.
#include <array>

#include "datamodel/error_codes.h"
#include "datamodel/port_library_tables.h"
#include "datamodel/qsdm_base.h"
#include "wizard/app/vorn_flash_wizard_app.h"

namespace {

struct PortLibraryProbe {
    const char* name;
    const char* fileName;
    QSDM_EntryPoint (QSDM_Base::*lookUp)(int functionId);
    int versionFunctionId;
};

// In the order of the version check's rows.
const std::array<PortLibraryProbe, 3> kPortLibraries{{
    {"QSCOM", "libqscom.so", &QSDM_Base::GetQscomFunction, kQscomEntries.front().functionId},
    {"QSUSB", "libqsusb.so", &QSDM_Base::GetQsusbFunction, kQsusbEntries.front().functionId},
    {"QSTCP", "libqstcp.so", &QSDM_Base::GetQstcpFunction, kQstcpEntries.front().functionId},
}};

}  // namespace

int CVORNFlashWizardApp::CheckPortLibrariesLoad(QSDM_Base& classLibrary, std::string& message) {
    int result = 0;
    for (const PortLibraryProbe& library : kPortLibraries) {
        if ((classLibrary.*library.lookUp)(library.versionFunctionId) != nullptr) {
            continue;
        }
        const std::string line =
            std::string(library.name) + ": " + library.fileName + " cannot be loaded";
        message += message.empty() ? line : '\n' + line;
        result = kQsdmErrLibraryVersionConflict;
    }
    return result;
}
