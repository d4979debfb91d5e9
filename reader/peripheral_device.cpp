// The peripheral device's reads: one piggyback exchange per part, through the owning reader.

#include "reader/peripheral_device.h"

#include <algorithm>

#include "datamodel/error_codes.h"
#include "reader/qsdm_vrx_reader.h"
#include "reader/qsvrx.h"

namespace {

// Where each part of the device's answers is kept.
constexpr int kFirmwareAt = 0;
// Firmware takes bytes 0 to 12 and the hardware part starts at 11, so the two share bytes 11 and
// 12. ReadInfoParts reads firmware first, so a hardware answer overwrites those bytes, while a
// failed or empty hardware read leaves firmware's bytes there.
constexpr int kFirmwareBytes = 13;
constexpr int kHardwareAt = 11;
constexpr int kHardwareBytes = 11;
constexpr int kIoCapabilitiesAt = 56;
constexpr int kIoCapabilitiesBytes = 3;

constexpr int kErrorBitsAt = 0;
constexpr int kErrorBitsBytes = 2;
constexpr int kStatesAt = 2;
constexpr int kStatesBytes = 4;

// Control bytes of the device frame: kReaderInfo for the info parts and kDiagnostic for the
// diagnostic parts; the request byte picks the part.
constexpr std::uint8_t kReaderInfo = 0x66;
constexpr std::uint8_t kDiagnostic = 0x6E;

}  // namespace

QsdmVrxPeripheralDevice::QsdmVrxPeripheralDevice(QSDM_VRXReader* reader, std::uint8_t busAddress,
                                                 std::uint8_t busKind, std::uint32_t deviceType)
    : reader_(reader), busAddress_(busAddress), busKind_(busKind), deviceType_(deviceType) {
    // A handle above 0 means the library created the reader; only then is it configured, and the
    // destructor deletes it under the same test.
    ownReaderHandle_ = QSVRX_NewReader(0);
    if (ownReaderHandle_ > 0) {
        QSVRX_SetReaderPara(ownReaderHandle_, "FrameSupport", "Advanced");
    }
}

QsdmVrxPeripheralDevice::~QsdmVrxPeripheralDevice() {
    if (ownReaderHandle_ > 0) {
        QSVRX_DeleteReader(ownReaderHandle_);
    }
}

int QsdmVrxPeripheralDevice::GetModelCode() const {
    // Types 1 and 2 share code 13, 3 gives 14 and 4 gives 15. Any other type gives 0, which makes
    // ReadInfoParts and ReadDiagnosticParts fail with kQsdmErrUnknownReaderType before any
    // exchange.
    switch (deviceType_) {
        case 1:
        case 2:
            return 13;
        case 3:
            return 14;
        case 4:
            return 15;
        default:
            return 0;
    }
}

void QsdmVrxPeripheralDevice::RecordLastResult(int result) {
    // A success (0) sets the status to 0 but leaves lastError_ as an earlier failure left it.
    if (result < 0) {
        lastError_ = result;
    } else {
        lastStatus_ = static_cast<std::uint8_t>(result);
    }
}

// Three steps, each stopping at the first nonzero result: build the device's frame addressed to
// busAddress_, send it through the reader's 0x9F command to the reader's own bus address with
// modelCode and busKind_, then split the tunnelled answer. A negative result is kept as the last
// error and a positive one as the last status, so a 3 from the piggyback step returns false with
// GetLastStatus 3.
bool QsdmVrxPeripheralDevice::Exchange(int modelCode, std::uint8_t controlByte,
                                       std::uint8_t request, std::uint8_t* destination, int count,
                                       std::uint8_t* flag) {
    const int readerHandle = reader_->GetReaderHandle();
    requestData_[0] = request;
    requestDataLength_ = 1;
    const int frameLength =
        QSVRX_BuildSendProtocol(readerHandle, busAddress_, controlByte, requestData_.data(),
                                requestDataLength_, requestFrame_.data(), 0);
    if (frameLength < 0) {
        RecordLastResult(frameLength);
        return false;
    }
    requestFrameLength_ = frameLength;

    responseFrameLength_ = 0;
    int result = QSVRX_0x9F_Piggyback_Command(
        readerHandle, reader_->GetBusAddress(), 0, static_cast<std::uint8_t>(modelCode), busKind_,
        requestFrame_.data(), requestFrameLength_, responseFrame_.data(), &responseFrameLength_);
    if (result != 0) {
        RecordLastResult(result);
        return false;
    }

    std::uint8_t answerBusAddress = 0;
    std::uint8_t answerControlByte = 0;
    responseDataLength_ = 0;
    result = QSVRX_SplitRecProtocol(readerHandle, responseFrame_.data(), responseFrameLength_,
                                    &answerBusAddress, &answerControlByte, responseData_.data(),
                                    &responseDataLength_, 0);
    if (result != 0) {
        RecordLastResult(result);
        return false;
    }
    RecordLastResult(0);
    // An answer with no data returns true but writes nothing, so the part and its flag keep the
    // zeros that ReadInfoParts or ReadDiagnosticParts filled in.
    if (responseDataLength_ > 0) {
        // The device may answer shorter than the part: keep what it sent, not what an earlier
        // answer left in the buffer.
        const int received =
            std::min({responseDataLength_, count, static_cast<int>(responseData_.size())});
        // Example: a 13-byte firmware part answered with 8 bytes copies 8 and zeroes bytes 8 to
        // 12; a 20-byte answer copies only 13.
        std::copy_n(responseData_.begin(), received, destination);
        std::fill(destination + received, destination + count, 0);
        *flag = 1;
    }
    return true;
}

bool QsdmVrxPeripheralDevice::ReadDiagnosticErrors(int modelCode) {
    return Exchange(modelCode, kDiagnostic, 0x04, &diagnostic_[kErrorBitsAt], kErrorBitsBytes,
                    &diagnostic_[kErrorBitsFlag]);
}

bool QsdmVrxPeripheralDevice::ReadDiagnosticStates(int modelCode) {
    return Exchange(modelCode, kDiagnostic, 0xE0, &diagnostic_[kStatesAt], kStatesBytes,
                    &diagnostic_[kStatesFlag]);
}

bool QsdmVrxPeripheralDevice::ReadFirmwareInfo(int modelCode) {
    return Exchange(modelCode, kReaderInfo, 0x00, &info_[kFirmwareAt], kFirmwareBytes,
                    &info_[kFirmwareFlag]);
}

bool QsdmVrxPeripheralDevice::ReadHardwareInfo(int modelCode) {
    return Exchange(modelCode, kReaderInfo, 0x10, &info_[kHardwareAt], kHardwareBytes,
                    &info_[kHardwareFlag]);
}

bool QsdmVrxPeripheralDevice::ReadIoCapabilities(int modelCode) {
    return Exchange(modelCode, kReaderInfo, 0x60, &info_[kIoCapabilitiesAt], kIoCapabilitiesBytes,
                    &info_[kIoCapabilitiesFlag]);
}

const std::uint8_t* QsdmVrxPeripheralDevice::ReadInfoParts(bool ioCapabilities) {
    const int modelCode = GetModelCode();
    if (modelCode == 0) {
        RecordLastResult(kQsdmErrUnknownReaderType);
        return nullptr;
    }
    // Clearing first sets every flag to 0, so GetInfoText shows only the parts read by this call.
    info_.fill(0);
    if (!ReadFirmwareInfo(modelCode)) {
        return nullptr;
    }
    // Hardware and input/output failures are ignored: the block is still returned, with their
    // flags at 0 and the failure in GetLastError or GetLastStatus.
    ReadHardwareInfo(modelCode);
    if (ioCapabilities) {
        ReadIoCapabilities(modelCode);
    }
    return info_.data();
}

const std::uint8_t* QsdmVrxPeripheralDevice::ReadDiagnosticParts(bool states) {
    const int modelCode = GetModelCode();
    if (modelCode == 0) {
        RecordLastResult(kQsdmErrUnknownReaderType);
        return nullptr;
    }
    diagnostic_.fill(0);
    if (!ReadDiagnosticErrors(modelCode)) {
        return nullptr;
    }
    if (states) {
        // A failed states read still returns the block, with the states flag left at 0.
        ReadDiagnosticStates(modelCode);
    }
    return diagnostic_.data();
}
