#include <cstring>

#include "datamodel/error_codes.h"
#include "datamodel/error_text_source.h"
#include "datamodel/qsdm_base.h"

namespace {

// The text function of each port library: (code, text) -> the library's result.
using PortLibraryErrorText = int (*)(int code, char* text);

// The most that a port library writes into a text, terminator included.
constexpr std::size_t kPortLibraryTextCapacity = 256;

// Function IDs of the three text functions.
constexpr int kQscomGetErrorText = 1001;
constexpr int kQsusbGetErrorText = 1102;
constexpr int kQstcpGetErrorText = 1201;

}  // namespace

int QSDM_Base::GetPortLibraryErrorText(char* text, int code) {
    QSDM_EntryPoint entry = nullptr;
    switch (QsdmErrorTextSourceOf(code)) {
        case ErrorTextSource::kSerialLibrary:
            entry = GetQscomFunction(kQscomGetErrorText);
            break;
        case ErrorTextSource::kUsbLibrary:
            entry = GetQsusbFunction(kQsusbGetErrorText);
            break;
        case ErrorTextSource::kTcpLibrary:
            entry = GetQstcpFunction(kQstcpGetErrorText);
            break;
        default:
            break;
    }
    if (entry == nullptr || text == nullptr) {
        return kQsdmErrNullPointer;
    }
    // A library may write a longer text than the class library's callers hold; it writes into
    // room of its own size and the caller gets what fits.
    char libraryText[kPortLibraryTextCapacity] = {};
    const int result = reinterpret_cast<PortLibraryErrorText>(entry)(code, libraryText);
    const std::size_t length = strnlen(libraryText, kQsdmErrorTextCapacity - 1);
    std::memcpy(text, libraryText, length);
    text[length] = '\0';
    return result;
}
