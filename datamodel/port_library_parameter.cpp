// Reading one parameter of an open connection from the port library that serves it.
#include <array>
#include <cstring>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_base.h"

namespace {

// (handle, key, answer text) -> the library's result.
using GetParameterFunction = int (*)(int handle, const char* key, char* value);

// Function IDs of QSCOM_GetPortPara, QSUSB_GetDevicePara and QSTCP_GetSocketPara.
constexpr int kQscomGetPortPara = 1023;
constexpr int kQsusbGetDevicePara = 1134;
constexpr int kQstcpGetSocketPara = 1224;

// The most that a port library writes into an answer text, terminator included.
constexpr std::size_t kAnswerCapacity = 256;

constexpr int kUsbHandleBit = 0x10000000;
constexpr int kTcpHandleBit = 0x20000000;

}  // namespace

PortLibrary PortLibraryOf(int portHandle) {
    if (portHandle > 0 && (portHandle & kUsbHandleBit) != 0) {
        return PortLibrary::kUsb;
    }
    if (portHandle > 0 && (portHandle & kTcpHandleBit) != 0) {
        return PortLibrary::kTcp;
    }
    return PortLibrary::kSerial;
}

int QSDM_Base::GetPortLibraryParameter(int portHandle, const char* key, std::string* value) {
    if (key == nullptr || value == nullptr) {
        return kQsdmErrNullPointer;
    }
    QSDM_EntryPoint entry = nullptr;
    switch (PortLibraryOf(portHandle)) {
        case PortLibrary::kSerial:
            entry = GetQscomFunction(kQscomGetPortPara);
            break;
        case PortLibrary::kUsb:
            entry = GetQsusbFunction(kQsusbGetDevicePara);
            break;
        case PortLibrary::kTcp:
            entry = GetQstcpFunction(kQstcpGetSocketPara);
            break;
    }
    if (entry == nullptr) {
        return kQsdmErrNullPointer;
    }
    std::array<char, kAnswerCapacity> text{};
    const int result = reinterpret_cast<GetParameterFunction>(entry)(portHandle, key, text.data());
    if (result == kQsdmOk) {
        value->assign(text.data(), strnlen(text.data(), text.size() - 1));
    }
    return result;
}
