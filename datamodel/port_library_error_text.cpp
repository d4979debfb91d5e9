#include "datamodel/error_codes.h"
#include "datamodel/qsdm_base.h"

// The serial, USB and TCP/IP libraries are not bound to the class library yet, so each of
// their text functions counts as missing.
int QSDM_Base::GetPortLibraryErrorText(char* /*text*/, int /*code*/) {
    return kQsdmErrNullPointer;
}
