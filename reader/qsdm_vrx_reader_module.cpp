// The reader module's life and its port handle: the library's reader object, the port type
// that follows the attached port, and the test for a connection.

#include "reader/qsdm_vrx_reader_module.h"

#include "datamodel/error_codes.h"
#include "reader/qs_api.h"
#include "reader/qsvrx.h"

namespace {

// The protocol log of the library's reader object is wanted for every reader of the program.
void SetProtocolLog(int readerHandle, bool on) {
    QSVRX_SetReaderPara(readerHandle, "LOGPROT", on ? "1" : "0");
}

PortType PortTypeOfHandle(int portHandle) {
    if (portHandle <= 0) {
        return kPortNone;
    }
    const auto bits = static_cast<unsigned>(portHandle);
    if ((bits & QS_HANDLE_KIND_MASK) == 0) {
        return kPortSerial;
    }
    if ((bits & QS_HANDLE_USB_BIT) != 0) {
        return kPortUsb;
    }
    if ((bits & QS_HANDLE_TCP_BIT) != 0) {
        return kPortTcp;
    }
    if ((bits & QS_HANDLE_PORT_INTERFACE_BIT) != 0) {
        return kPortInterface;
    }
    return kPortNone;
}

}  // namespace

QSDM_VRXReaderModule::QSDM_VRXReaderModule(const ReaderFileKinds& files)
    : QSDM_VRXReader(files),
      profileFile_(files.makeProfileFile != nullptr ? files.makeProfileFile() : nullptr) {
    // Without a reader object now, the first connect makes one.
    if (const int handle = QSVRX_NewReader(0); handle > 0) {
        SetReaderHandle(handle);
        SetProtocolLog(handle, true);
    }
}

QSDM_VRXReaderModule::~QSDM_VRXReaderModule() {
    if (GetReaderHandle() > 0) {
        SetProtocolLog(GetReaderHandle(), false);
        QSVRX_DeleteReader(GetReaderHandle());
    }
}

int QSDM_VRXReaderModule::EnsureLibraryReader(int usbDevice) {
    if (GetReaderHandle() != 0) {
        return kQsdmOk;
    }
    const int handle = QSVRX_NewReader(usbDevice);
    if (handle < 0) {
        return handle;
    }
    if (handle == 0) {
        return kQsdmErrNoReaderHandle;
    }
    SetReaderHandle(handle);
    SetProtocolLog(handle, true);
    return kQsdmOk;
}

int QSDM_VRXReaderModule::SetPortHandle(int portHandle) {
    if (const int result = QSDM_VRXReader::SetPortHandle(portHandle); result < 0) {
        return RecordLastError(result);
    }
    portType_ = PortTypeOfHandle(portHandle);
    return kQsdmOk;
}

bool QSDM_VRXReaderModule::IsConnected() {
    if (portType_ != kPortNone) {
        return true;
    }
    if (GetReaderHandle() == 0) {
        return false;
    }
    const int portHandle = GetPortHandle();
    constexpr unsigned kKindBits =
        QS_HANDLE_USB_BIT | QS_HANDLE_TCP_BIT | QS_HANDLE_PORT_INTERFACE_BIT;
    return portHandle > 0 && (static_cast<unsigned>(portHandle) & kKindBits) != 0;
}

void QSDM_VRXReaderModule::Detach() {
    portType_ = kPortNone;
    SetPortHandle(0);
}
