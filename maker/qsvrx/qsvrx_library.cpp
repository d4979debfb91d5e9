// Entry points of the reader protocol library (reader/qsvrx.h) apart from the reader
// commands: reader objects, parameters, texts, last frames and raw frames.
#include <cstring>

#include "maker/common/crc16.h"
#include "maker/common/frame_codec.h"
#include "maker/common/text.h"
#include "maker/qsvrx/async_task.h"
#include "maker/qsvrx/callback_scope.h"
#include "maker/qsvrx/command_call.h"
#include "maker/qsvrx/port_link.h"
#include "maker/qsvrx/reader_registry.h"
#include "maker/qsvrx/texts.h"
#include "reader/qsvrx.h"

namespace maker::qsvrx {

// The table is created on the first call, which C++ guarantees happens once even across threads,
// and it is never deleted.
HandleTable<ReaderObject>& Readers() {
    static auto* table = new HandleTable<ReaderObject>(0, 0x0FFFFFFF);
    return *table;
}

}  // namespace maker::qsvrx

namespace {

using maker::qsvrx::CommandCall;
using maker::qsvrx::FindReader;
using maker::qsvrx::Readers;

// Control byte sent by QSVRX_0x9F_Piggyback_Command.
constexpr std::uint8_t kPiggybackCommand = 0x9F;

}  // namespace

extern "C" {

void QSVRX_GetDLLVersion(char* version) {
    // The text is bounded by QSVRX_MAX_VERSION_TEXT.
    maker::CopyText(version, QSVRX_MAX_VERSION_TEXT, "07.06.00");
}

int QSVRX_GetErrorText(int errorCode, char* text) {
    if (text == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    // An empty text from ErrorText marks an unknown code. A generic message with the decimal and
    // hex value is written instead (e.g. -5 shows as 0xFFFFFFFB), and QSVRX_ERR_PARAMETER_VALUE is
    // returned.
    const std::string own = maker::qsvrx::ErrorText(errorCode);
    if (own.empty()) {
        maker::CopyText(text, QSVRX_MAX_ERROR_TEXT,
                        maker::Format("QSVRX: unknown error code (%d | 0x%08X)", errorCode,
                                      static_cast<unsigned>(errorCode)));
        return QSVRX_ERR_PARAMETER_VALUE;
    }
    maker::CopyText(text, QSVRX_MAX_ERROR_TEXT, own);
    return 0;
}

// Every status byte gets a text, so this returns 0 whenever text is non-null.
int QSVRX_GetStatusText(unsigned char status, char* text) {
    if (text == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    maker::CopyText(text, QSVRX_MAX_ERROR_TEXT, maker::qsvrx::StatusText(status));
    return 0;
}

// Negative port handles are refused, but 0 is accepted here; QSVRX_SendTransparent later refuses
// port 0 with QSVRX_ERR_NO_PORT. A non-positive handle from Add is reported as
// QSVRX_ERR_NO_MEMORY.
int QSVRX_NewReader(int portHandle) {
    if (portHandle < 0) {
        return QSVRX_ERR_PARAMETER_VALUE;
    }
    const int handle = Readers().Add(std::make_shared<maker::qsvrx::ReaderObject>(portHandle));
    return handle > 0 ? handle : QSVRX_ERR_NO_MEMORY;
}

int QSVRX_DeleteReader(int readerHandle) {
    auto found = FindReader(readerHandle);
    // This check runs before removal because deleting from inside the callback would wait on
    // commandMutex below while this thread already holds it.
    if (found && maker::qsvrx::CallbackScope::Inside(*found)) {
        // This thread holds the reader's command lock for the callback under way.
        return QSVRX_ERR_IN_TASK_CALLBACK;
    }
    // Removal comes first so no later lookup finds the reader. The returned reader keeps the
    // object for the lock below.
    auto reader = Readers().Remove(readerHandle);
    if (!reader) {
        return QSVRX_ERR_UNKNOWN_HANDLE;
    }
    maker::qsvrx::CancelTask(readerHandle);
    // A command of another thread on this reader ends before the reader goes.
    std::lock_guard lock(reader->commandMutex);
    return 0;
}

int QSVRX_GetReaderList(int previousHandle) {
    return Readers().Next(previousHandle);
}

// Null arguments are reported before the handle is looked up.
int QSVRX_SetReaderPara(int readerHandle, const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    auto reader = FindReader(readerHandle);
    return reader ? reader->SetParameter(key, value) : QSVRX_ERR_UNKNOWN_HANDLE;
}

// value is written only when GetParameter returns 0, and is bounded by QSVRX_MAX_PARA_TEXT.
int QSVRX_GetReaderPara(int readerHandle, const char* key, char* value) {
    if (key == nullptr || value == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    auto reader = FindReader(readerHandle);
    if (!reader) {
        return QSVRX_ERR_UNKNOWN_HANDLE;
    }
    std::string text;
    const int result = reader->GetParameter(key, &text);
    if (result == 0) {
        maker::CopyText(value, QSVRX_MAX_PARA_TEXT, text);
    }
    return result;
}

// Port parameters are never set: a known handle gets QSVRX_ERR_NOT_SUPPORTED.
int QSVRX_PI_SetPortPara(int readerHandle, const char* key, const char* value) {
    if (key == nullptr || value == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    return FindReader(readerHandle) ? QSVRX_ERR_NOT_SUPPORTED : QSVRX_ERR_UNKNOWN_HANDLE;
}

int QSVRX_GetLastSendProt(int readerHandle, char* text, int format) {
    if (text == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    auto reader = FindReader(readerHandle);
    if (!reader) {
        return QSVRX_ERR_UNKNOWN_HANDLE;
    }
    // true selects the last sent frame, and any nonzero format becomes the second flag.
    maker::CopyText(text, QSVRX_MAX_PARA_TEXT, reader->LastFrameText(true, format != 0));
    return 0;
}

int QSVRX_GetLastRecProt(int readerHandle, char* text, int format) {
    if (text == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    auto reader = FindReader(readerHandle);
    if (!reader) {
        return QSVRX_ERR_UNKNOWN_HANDLE;
    }
    // false selects the last received frame.
    maker::CopyText(text, QSVRX_MAX_PARA_TEXT, reader->LastFrameText(false, format != 0));
    return 0;
}

int QSVRX_GetLastState(int readerHandle, char* text) {
    if (text == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    auto reader = FindReader(readerHandle);
    if (!reader) {
        return QSVRX_ERR_UNKNOWN_HANDLE;
    }
    maker::CopyText(text, QSVRX_MAX_STATE_TEXT, maker::qsvrx::ResultText(reader->lastResult()));
    return 0;
}

// The checks run in order: null pointers, then data length, then handle. The reader picks the
// frame format from the data length, and the return value is the built frame's byte count, which
// frame must hold.
int QSVRX_BuildSendProtocol(int readerHandle, unsigned char busAddress, unsigned char controlByte,
                            const unsigned char* data, int dataLength, unsigned char* frame,
                            int /*reserved*/) {
    if (frame == nullptr || (data == nullptr && dataLength > 0)) {
        return QSVRX_ERR_NULL_POINTER;
    }
    if (dataLength < 0 || dataLength > QSVRX_MAX_DATA_ADVANCED) {
        return QSVRX_ERR_REQUEST_LENGTH;
    }
    auto reader = FindReader(readerHandle);
    if (!reader) {
        return QSVRX_ERR_UNKNOWN_HANDLE;
    }
    const std::size_t length = static_cast<std::size_t>(dataLength);
    std::vector<std::uint8_t> built;
    maker::AppendFrame(built, reader->FormatFor(length), busAddress, controlByte, {data, length});
    std::memcpy(frame, built.data(), built.size());
    return static_cast<int>(built.size());
}

// The first payload byte is returned as the status, and data gets the rest; e.g. payload 00 AA BB
// returns 0 with data AA BB and a length of 2.
int QSVRX_SplitRecProtocol(int readerHandle, const unsigned char* response, int responseLength,
                           unsigned char* busAddress, unsigned char* controlByte,
                           unsigned char* data, int* dataLength, int /*reserved*/) {
    if (response == nullptr || busAddress == nullptr || controlByte == nullptr || data == nullptr ||
        dataLength == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    if (!FindReader(readerHandle)) {
        return QSVRX_ERR_UNKNOWN_HANDLE;
    }
    if (responseLength <= 0 || responseLength > QSVRX_MAX_FRAME) {
        return QSVRX_ERR_FRAME_LENGTH;
    }
    maker::FrameView view;
    const maker::FrameError error =
        maker::ParseFrame({response, static_cast<std::size_t>(responseLength)}, &view);
    // A checksum failure is reported on its own, while an empty payload or any other parse failure
    // gives QSVRX_ERR_FRAME_LENGTH.
    if (error == maker::FrameError::kChecksum) {
        return QSVRX_ERR_CHECKSUM;
    }
    if (error != maker::FrameError::kNone || view.payload.empty()) {
        return QSVRX_ERR_FRAME_LENGTH;
    }
    *busAddress = view.busAddress;
    *controlByte = view.controlByte;
    const auto payloadData = view.payload.subspan(1);
    std::memcpy(data, payloadData.data(), payloadData.size());
    *dataLength = static_cast<int>(payloadData.size());
    return view.payload[0];
}

int QSVRX_SendTransparent(int readerHandle, const unsigned char* request, int requestLength,
                          unsigned char* reply, int replyCapacity, int waitForReply,
                          int /*reserved*/) {
    if (request == nullptr || (reply == nullptr && waitForReply != 0)) {
        return QSVRX_ERR_NULL_POINTER;
    }
    // The request is a frame without its 2 check bytes, so it must announce its length plus 2;
    // e.g. a 5-byte request must announce 7. The check bytes are appended below.
    if (requestLength < 3 || requestLength > QSVRX_MAX_FRAME - 2 ||
        maker::AnnouncedFrameLength({request, static_cast<std::size_t>(requestLength)}) !=
            requestLength + 2) {
        return QSVRX_ERR_REQUEST_LENGTH;
    }
    CommandCall call(readerHandle);
    if (call.error() < 0) {
        return call.error();
    }
    auto& reader = call.reader();
    const int port = reader.portHandle();
    // Port handle 0 means the reader has no port.
    if (port == 0) {
        return call.Refuse(QSVRX_ERR_NO_PORT);
    }
    reader.request.assign(request, request + requestLength);
    maker::AppendCheckBytes(reader.request);
    // The recorded control byte is request[4] only when the request is longer than 4 bytes, and 0
    // otherwise.
    const std::uint8_t controlByte = requestLength > 4 ? request[4] : 0;
    // Without a reply wait, the frame is only transmitted and recorded with an empty answer, and
    // the result is 0 or the negative port error.
    if (waitForReply == 0) {
        const int sent = maker::qsvrx::PortTransmit(port, reader.request);
        reader.RecordExchange(controlByte, reader.request, {}, sent < 0 ? sent : 0);
        return sent < 0 ? sent : 0;
    }
    reader.answer.resize(maker::kMaxFrame);
    const int received = maker::qsvrx::PortTransceive(port, reader.request, reader.answer);
    if (received < 0) {
        reader.RecordExchange(controlByte, reader.request, {}, received);
        return received;
    }
    const std::span<const std::uint8_t> frame(reader.answer.data(),
                                              static_cast<std::size_t>(received));
    maker::FrameView view;
    const maker::FrameError error = maker::ParseFrame(frame, &view);
    // The result starts as the received byte count. A parse failure or a reply larger than
    // replyCapacity replaces it, and only a good frame is copied out and updates the bus address.
    int result = received;
    if (error == maker::FrameError::kChecksum) {
        result = QSVRX_ERR_CHECKSUM;
    } else if (error != maker::FrameError::kNone) {
        result = QSVRX_ERR_FRAME_LENGTH;
    } else if (received > replyCapacity) {
        result = QSVRX_ERR_ANSWER_TOO_LONG;
    } else {
        std::memcpy(reply, frame.data(), frame.size());
        reader.SetLastBusAddress(view.busAddress);
    }
    // The recorded status is the error, else the first payload byte, else 0 for an empty payload.
    reader.RecordExchange(controlByte, reader.request, frame,
                          result < 0 ? result : (view.payload.empty() ? 0 : view.payload[0]));
    return result;
}

int QSVRX_0x9F_Piggyback_Command(int readerHandle, unsigned char busAddress, unsigned char mode,
                                 unsigned char destination, unsigned char busKind,
                                 const unsigned char* frame, int frameLength, unsigned char* answer,
                                 int* answerLength) {
    if (frame == nullptr || answer == nullptr || answerLength == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    // The frame is capped 3 bytes below QSVRX_MAX_DATA_ADVANCED because mode, destination and
    // busKind precede it in the request.
    if (frameLength <= 0 || frameLength > QSVRX_MAX_DATA_ADVANCED - 3) {
        return QSVRX_ERR_REQUEST_LENGTH;
    }
    *answerLength = 0;
    std::vector<std::uint8_t> request = {mode, destination, busKind};
    request.insert(request.end(), frame, frame + frameLength);
    CommandCall call(readerHandle);
    const int status = call.Send(busAddress, kPiggybackCommand, request);
    // Only status 0 copies an answer, and *answerLength was zeroed above so every failing path
    // reads 0.
    if (status != 0) {
        return status;
    }
    if (call.data().size() > QSVRX_MAX_PIGGYBACK_ANSWER) {
        return call.Refuse(QSVRX_ERR_ANSWER_TOO_LONG);
    }
    std::memcpy(answer, call.data().data(), call.data().size());
    *answerLength = static_cast<int>(call.data().size());
    return 0;
}

}  // extern "C"
