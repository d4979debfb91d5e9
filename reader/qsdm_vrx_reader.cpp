// The reader object's own operations apart from commands and type selection: construction,
// the outcome record, texts, last frames, port handle, frame support and named parameters.

#include "reader/qsdm_vrx_reader.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datamodel/error_codes.h"
#include "datamodel/error_text_source.h"
#include "platform/ascii.h"
#include "reader/peripheral_device.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsvrx.h"

namespace {

// Sizes of the images that the reader object works with.
constexpr std::size_t kConfigImageSize = 4096;
constexpr std::size_t kAccConfigImageSize = 8192;
constexpr std::size_t kProtocolDataSize = 6144;
// Request and answer of one command: the largest advanced frame's data and a spare byte.
constexpr std::size_t kCommandDataSize = 65537;

// Blocks of the images that their XML form writes.
constexpr int kConfigBlockCount = 64;
constexpr int kAccAndProtocolBlockCount = 128;

// A reader of this type has no working copy (memory 4); loading a configuration file leaves
// that image alone.
constexpr std::uint32_t kReaderTypeWithoutWorkingImage = 140;

using ParameterText = std::array<char, QSVRX_MAX_PARA_TEXT + 1>;

}  // namespace

// The transponder tables get this object and a callback into RecordLastError, so an outcome of a
// table operation lands in the same outcome record as the reader's own operations; commandData_
// starts as 65537 zero bytes, which later commands reuse for request and answer.
QSDM_VRXReader::QSDM_VRXReader(const ReaderFileKinds& files)
    : readerFiles_(files),
      transponderTables_(this, [this](int result) { return RecordLastError(result); }),
      commandData_(kCommandDataSize, 0) {
    readerInfo_.Reset();
    SetFamilyName("VRX");
    // Permanent, working and profile-mask images are 4096 bytes each; only the first two get a
    // block count below, so the profile mask gets none here.
    for (int memoryId : {kMemoryConfigPermanent, kMemoryConfigWorking, kMemoryProfileMask}) {
        ImageOf(memoryId)->assign(kConfigImageSize, 0);
    }
    ImageOf(kMemoryAccConfigPermanent)->assign(kAccConfigImageSize, 0);
    ImageOf(kMemoryAccConfigWorking)->assign(kAccConfigImageSize, 0);
    ImageOf(kMemoryProtocolData)->assign(kProtocolDataSize, 0);
    SetBlockCount(kMemoryConfigPermanent, kConfigBlockCount);
    SetBlockCount(kMemoryConfigWorking, kConfigBlockCount);
    for (int memoryId : {kMemoryAccConfigPermanent, kMemoryAccConfigWorking, kMemoryProtocolData}) {
        SetBlockCount(memoryId, kAccAndProtocolBlockCount);
    }
}

QSDM_VRXReader::~QSDM_VRXReader() = default;

// A negative result goes in as its 32-bit pattern with status 0; a result of 0 or more keeps only
// its low byte as status, so 0x119 is stored as 0x19. The result comes back unchanged, which lets
// callers write return RecordLastError(...).
int QSDM_VRXReader::RecordLastError(int result) {
    if (result < 0) {
        SetDataById(protocol_data::kLastError, static_cast<unsigned int>(result));
        SetDataById(protocol_data::kLastStatus, std::uint8_t{0});
        SetLastErrorCode(result);
    } else {
        SetDataById(protocol_data::kLastStatus, static_cast<std::uint8_t>(result & 0xFF));
        SetDataById(protocol_data::kLastError, 0u);
        SetLastErrorCode(kQsdmOk);
    }
    return result;
}

// The operation number is ignored; every unsupported operation records and answers the same error,
// -118.
int QSDM_VRXReader::UnsupportedOperation(std::uint32_t /*operation*/) {
    return RecordLastError(kQsdmErrNotSupported);
}

int QSDM_VRXReader::SerializeConfigFile(bool read, const char* fileName) {
    if (readerFiles_.makeConfigFile == nullptr) {
        return UnsupportedOperation(0);
    }
    // A fresh module is made on each call and freed when the call returns, so nothing of one file
    // survives into the next.
    const std::unique_ptr<ReaderFileModule> file = readerFiles_.makeConfigFile();
    return RecordLastError(SerializeConfigModule(file.get(), read, fileName));
}

int QSDM_VRXReader::LoadConfigImages(ImageDocument* document) {
    // The permanent image comes first; if it fails, the working image is not touched and that
    // error is returned.
    const int result = LoadMemoryImage(kMemoryConfigPermanent, document);
    if (result != kQsdmOk || GetReaderType() == kReaderTypeWithoutWorkingImage) {
        return result;
    }
    return LoadMemoryImage(kMemoryConfigWorking, document);
}

int QSDM_VRXReader::StoreConfigImages(ImageDocument* document) {
    const int result = StoreMemoryImage(kMemoryConfigPermanent, document);
    // A reader without a working copy (type 140) has no RAM image to keep; asking for it
    // would refuse the whole file.
    if (result != kQsdmOk || GetBlockCount(kMemoryConfigWorking) == 0) {
        return result;
    }
    return StoreMemoryImage(kMemoryConfigWorking, document);
}

int QSDM_VRXReader::GetLastErrorCode() {
    unsigned int error = 0;
    // A failed read is itself recorded, so the record then holds the read's error in place of the
    // old one.
    if (const int result = GetDataById(protocol_data::kLastError, &error); result < 0) {
        return RecordLastError(result);
    }
    return static_cast<int>(error);
}

int QSDM_VRXReader::GetLastStatusByte() {
    std::uint8_t status = 0;
    // As in GetLastErrorCode, a failed read replaces the recorded outcome with its own error.
    if (const int result = GetDataById(protocol_data::kLastStatus, &status); result < 0) {
        return RecordLastError(result);
    }
    return status;
}

// ---- Texts ----

int QSDM_VRXReader::FormatErrorText(char* text, int code) {
    // A null buffer is answered with -121 and is not recorded.
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    // The code's range picks which library formats it: the class library, the serial, USB and
    // TCP/IP port libraries, or the protocol library.
    switch (QsdmErrorTextSourceOf(code)) {
        case ErrorTextSource::kClassLibrary:
            return GetErrorText(text, code);
        case ErrorTextSource::kSerialLibrary:
        case ErrorTextSource::kUsbLibrary:
        case ErrorTextSource::kTcpLibrary:
            return GetPortLibraryErrorText(text, code);
        case ErrorTextSource::kProtocolLibrary:
            return QSVRX_GetErrorText(code, text);
        case ErrorTextSource::kNone:
            break;
    }
    // A code of no known source still gets the class library's text for unknown codes, and the
    // call answers -116.
    GetErrorText(text, code);
    return kQsdmErrUnknownErrorCode;
}

const char* QSDM_VRXReader::ErrorTextOf(int code) {
    // One buffer per thread, zeroed on each call, so a formatter that writes nothing yields "".
    // The formatter's result is dropped, and the pointer stays valid only until this thread calls
    // again.
    thread_local std::array<char, kReaderTextCapacity> text;
    text.fill('\0');
    FormatErrorText(text.data(), code);
    return text.data();
}

int QSDM_VRXReader::FormatStatusText(char* text, std::uint8_t status) {
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    return QSVRX_GetStatusText(status, text);
}

const char* QSDM_VRXReader::StatusTextOf(std::uint8_t status) {
    thread_local std::array<char, kReaderTextCapacity> text;
    text.fill('\0');
    FormatStatusText(text.data(), status);
    return text.data();
}

const char* QSDM_VRXReader::GetReaderTypeName() const {
    return ReaderTypeName(static_cast<int>(GetReaderType()));
}

void QSDM_VRXReader::WipeLoginKey() {
    // All kLoginKeyBytes bytes are overwritten with zeros in one write.
    const std::array<unsigned char, protocol_data::kLoginKeyBytes> zeros{};
    SetDataById(protocol_data::kLoginKey, zeros.data(), protocol_data::kLoginKeyBytes);
}

// ---- Library reader object ----

int QSDM_VRXReader::GetLastFrames(const char* which, char* text, int textSize) {
    // Null arguments answer -121 without touching the outcome record.
    if (which == nullptr || text == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (GetReaderHandle() == 0) {
        return RecordLastError(kQsdmErrNoReaderHandle);
    }
    // The key is upper-cased first, so "send" and "Send" select the same frame.
    const std::string key = platform::ToUpperAscii(which);
    ParameterText frame{};
    int result;
    if (key == "SEND") {
        result = QSVRX_GetLastSendProt(GetReaderHandle(), frame.data(), 1);
    } else if (key == "REC") {
        result = QSVRX_GetLastRecProt(GetReaderHandle(), frame.data(), 1);
    } else if (key == "SENDSTR" || key == "RECSTR") {
        // The upper-cased key is handed on as the library's parameter name.
        result = QSVRX_GetReaderPara(GetReaderHandle(), key.c_str(), frame.data());
    } else {
        return RecordLastError(kQsdmErrParameterOutOfRange);
    }
    if (result < 0) {
        return RecordLastError(result);
    }
    // The library writes at most QSVRX_MAX_PARA_TEXT characters; the last one stays zero.
    const std::size_t length = std::strlen(frame.data());
    // The copy needs room for the terminator. With textSize 10, a frame of length 10 is refused
    // with -105, while one of length 9 copies 10 bytes. A size of 0 or less is refused before the
    // cast, so it never becomes a huge unsigned size.
    if (textSize <= 0 || length >= static_cast<std::size_t>(textSize)) {
        return RecordLastError(kQsdmErrBufferTooShort);
    }
    std::memcpy(text, frame.data(), length + 1);
    return RecordLastError(kQsdmOk);
}

int QSDM_VRXReader::SetPortHandle(int portHandle) {
    if (GetReaderHandle() == 0) {
        return RecordLastError(kQsdmErrNoReaderHandle);
    }
    // 16 characters hold any int in decimal, sign and terminator included.
    char value[16];
    std::snprintf(value, sizeof value, "%d", portHandle);
    if (const int result = QSVRX_SetReaderPara(GetReaderHandle(), "PortHnd", value); result < 0) {
        return RecordLastError(result);
    }
    // Success answers 0 without writing the outcome record.
    return kQsdmOk;
}

int QSDM_VRXReader::GetPortHandle() {
    if (GetReaderHandle() == 0) {
        return RecordLastError(kQsdmErrNoReaderHandle);
    }
    ParameterText value{};
    if (const int result = QSVRX_GetReaderPara(GetReaderHandle(), "PortHnd", value.data());
        result < 0) {
        return RecordLastError(result);
    }
    // The library's text is read as decimal; a text without digits gives 0, the value for no port.
    return static_cast<int>(std::strtol(value.data(), nullptr, 10));
}

int QSDM_VRXReader::SetFrameSupport(int mode) {
    const char* value = mode == kFrameStandard   ? "STANDARD"
                        : mode == kFrameAdvanced ? "ADVANCED"
                                                 : nullptr;
    if (value == nullptr) {
        return RecordLastError(kQsdmErrParameterOutOfRange);
    }
    // The library's result is passed back as it is, without being recorded.
    return QSVRX_SetReaderPara(GetReaderHandle(), "FRAMESUPPORT", value);
}

int QSDM_VRXReader::GetFrameSupport() {
    ParameterText value{};
    if (const int result = QSVRX_GetReaderPara(GetReaderHandle(), "FRAMESUPPORT", value.data());
        result < 0) {
        return RecordLastError(result);
    }
    // The comparison is exact and case-sensitive; any other text records and answers -106.
    if (std::strcmp(value.data(), "STANDARD") == 0) {
        RecordLastError(kQsdmOk);
        return kFrameStandard;
    }
    if (std::strcmp(value.data(), "ADVANCED") == 0) {
        RecordLastError(kQsdmOk);
        return kFrameAdvanced;
    }
    return RecordLastError(kQsdmErrParameterOutOfRange);
}

// ---- Named parameters ----

int QSDM_VRXReader::GetNamedParameter(const std::string& name, std::uint32_t* value, bool eeprom) {
    // An empty name is recorded as -107, but a null value answers -121 unrecorded.
    if (name.empty()) {
        return RecordLastError(kQsdmErrStringLength);
    }
    if (value == nullptr) {
        return kQsdmErrNullPointer;
    }
    std::string ac;
    // The name is turned into the data ID of the permanent or the working copy, depending on
    // eeprom. A lookup error such as -150 is returned without being recorded here.
    if (const int result = GetAccessConstant(name, &ac, eeprom); result < 0) {
        return result;
    }
    return GetDataById(ac.c_str(), value);
}

int QSDM_VRXReader::SetNamedParameter(const std::string& name, std::uint32_t value, bool eeprom) {
    if (name.empty()) {
        return RecordLastError(kQsdmErrStringLength);
    }
    std::string ac;
    // Writing goes through the same name lookup as reading, and SetDataById's result is the call's
    // result.
    if (const int result = GetAccessConstant(name, &ac, eeprom); result < 0) {
        return result;
    }
    return SetDataById(ac.c_str(), value);
}
