#include "wizard/maker_calls/maker_text_calls.h"

#include <array>
#include <cstring>

#include "reader/qsusb.h"
#include "reader/qsvrx.h"

namespace {

// Calls `call` with a zeroed buffer of `Capacity` bytes (the library's documented maximum,
// terminating zero included) and answers what it wrote, cut at the buffer's end should a
// library ever leave its text unterminated.
template <std::size_t Capacity, class Call>
int CallForText(Call call, std::string& text) {
    std::array<char, Capacity> buffer{};
    const int result = call(buffer.data());
    if (result >= 0) {
        text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
    return result;
}

}  // namespace

std::string LibraryVersionText(LibraryVersionFunction versionFunction) {
    std::string version;
    CallForText<QSVRX_MAX_VERSION_TEXT>(
        [versionFunction](char* buffer) {
            versionFunction(buffer);
            return 0;
        },
        version);
    return version;
}

int GetReaderParameterText(int readerHandle, const char* key, std::string& value) {
    return CallForText<QSVRX_MAX_PARA_TEXT>(
        [&](char* buffer) { return QSVRX_GetReaderPara(readerHandle, key, buffer); }, value);
}

int GetLastStateText(int readerHandle, std::string& text) {
    return CallForText<QSVRX_MAX_STATE_TEXT>(
        [&](char* buffer) { return QSVRX_GetLastState(readerHandle, buffer); }, text);
}

int GetUsbScanListText(int entryIndex, const char* key, std::string& value) {
    return CallForText<QSUSB_MAX_TEXT>(
        [&](char* buffer) { return QSUSB_GetScanListPara(entryIndex, key, buffer); }, value);
}

int GetUsbDeviceText(int deviceHandle, const char* key, std::string& value) {
    return CallForText<QSUSB_MAX_TEXT>(
        [&](char* buffer) { return QSUSB_GetDevicePara(deviceHandle, key, buffer); }, value);
}
