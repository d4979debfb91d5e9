// The reader protocol library's functions that the engine calls itself, on the reader
// object's library handle. Every answer lands in a buffer as large as the library may write.
#include <cstring>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/qsvrx.h"

namespace {

// Frame bytes around the data of the largest (advanced) request frame.
constexpr int kAdvancedFrameOverhead = 7;

}  // namespace

// Hands the request to the library unchanged on the reader object's handle and returns the
// library's result as it stands.
int QSDM_FwUpdModule::SendTransparent(const std::uint8_t* request, int requestLength,
                                      std::uint8_t* reply, int replyCapacity) {
    return QSVRX_SendTransparent(readerObject->GetReaderHandle(), request, requestLength, reply,
                                 replyCapacity, 1, 0);
}

int QSDM_FwUpdModule::GetReaderParameter(const char* key, std::string& value) {
    // A zero-filled buffer of the largest parameter text; strnlen below stops at its end even when
    // the library writes no terminator.
    std::vector<char> text(QSVRX_MAX_PARA_TEXT, '\0');
    const int result = QSVRX_GetReaderPara(readerObject->GetReaderHandle(), key, text.data());
    // On failure value keeps whatever the caller had in it.
    if (result == 0) {
        value.assign(text.data(), strnlen(text.data(), text.size()));
    }
    return result;
}

int QSDM_FwUpdModule::SetReaderParameter(const char* key, const char* value) {
    return QSVRX_SetReaderPara(readerObject->GetReaderHandle(), key, value);
}

int QSDM_FwUpdModule::BuildSendProtocol(std::uint8_t busAddress, std::uint8_t controlByte,
                                        const std::uint8_t* data, int dataLength,
                                        std::vector<std::uint8_t>& frame) {
    // Out-of-range lengths never reach the library: the frame is emptied and the request-length
    // error is returned.
    if (dataLength < 0 || dataLength > QSVRX_MAX_DATA_ADVANCED) {
        frame.clear();
        return QSVRX_ERR_REQUEST_LENGTH;
    }
    // Room for the data plus the frame bytes, so 100 data bytes get a 107-byte buffer.
    frame.assign(static_cast<std::size_t>(dataLength) + kAdvancedFrameOverhead, 0);
    const int length = QSVRX_BuildSendProtocol(readerObject->GetReaderHandle(), busAddress,
                                               controlByte, data, dataLength, frame.data(), 0);
    // Keeps only the bytes the library reports; a zero or negative result leaves the frame empty
    // and is returned as the result.
    frame.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return length;
}

int QSDM_FwUpdModule::PiggybackCommand(std::uint8_t destination, std::uint8_t busKind,
                                       const std::uint8_t* frame, int frameLength,
                                       std::vector<std::uint8_t>& answer) {
    // Sized to the largest answer the library may write.
    answer.assign(QSVRX_MAX_PIGGYBACK_ANSWER, 0);
    int answerLength = 0;
    const int result = QSVRX_0x9F_Piggyback_Command(
        readerObject->GetReaderHandle(), readerObject->GetBusAddress(), 0, destination, busKind,
        frame, frameLength, answer.data(), &answerLength);
    // An answer length outside the buffer yields an empty answer; the library's result is returned
    // either way.
    answer.resize(answerLength > 0 && answerLength <= QSVRX_MAX_PIGGYBACK_ANSWER
                      ? static_cast<std::size_t>(answerLength)
                      : 0);
    return result;
}
