/*
 * Runs one command exchange with a reader while holding that reader's command lock for the
 * CommandCall's whole life. Send frames the request into the reader's shared request buffer and
 * transceives it through the port. It then checks the answer frame and splits it into a status
 * byte and `data_`. CopyFixed and Refuse work on that result afterwards.
 */
#include "maker/qsvrx/command_call.h"

#include <algorithm>
#include <cstring>

#include "maker/common/frame_codec.h"
#include "maker/qsvrx/callback_scope.h"
#include "maker/qsvrx/port_link.h"
#include "maker/qsvrx/reader_registry.h"
#include "reader/qsvrx.h"

namespace maker::qsvrx {

std::shared_ptr<ReaderObject> FindReader(int readerHandle) {
    return Readers().Find(readerHandle);
}

CommandCall::CommandCall(int readerHandle) : CommandCall(FindReader(readerHandle)) {}

CommandCall::CommandCall(std::shared_ptr<ReaderObject> reader) : reader_(std::move(reader)) {
    if (!reader_) {
        error_ = QSVRX_ERR_UNKNOWN_HANDLE;
    } else if (CallbackScope::Inside(*reader_)) {
        reader_.reset();
        error_ = QSVRX_ERR_IN_TASK_CALLBACK;
    } else {
        lock_ = std::unique_lock(reader_->commandMutex);
    }
}

int CommandCall::Send(std::uint8_t busAddress, std::uint8_t controlByte,
                      std::span<const std::uint8_t> requestData) {
    // Kept so that Refuse can record a refusal under this command.
    controlByte_ = controlByte;
    data_ = {};
    if (!reader_) {
        return error_;
    }
    if (requestData.size() > QSVRX_MAX_DATA_ADVANCED) {
        return Refuse(QSVRX_ERR_REQUEST_LENGTH);
    }
    const int port = reader_->portHandle();
    if (port == 0) {
        return Refuse(QSVRX_ERR_NO_PORT);
    }
    // These buffers belong to the reader and are reused by every command; the held command lock is
    // what keeps them private to this call.
    std::vector<std::uint8_t>& request = reader_->request;
    std::vector<std::uint8_t>& answer = reader_->answer;
    request.clear();
    AppendFrame(request, reader_->FormatFor(requestData.size()), busAddress, controlByte,
                requestData);
    answer.resize(kMaxFrame);
    const int received = PortTransceive(port, request, answer);
    if (received < 0) {
        reader_->RecordExchange(controlByte, request, {}, received);
        return received;
    }
    const std::span<const std::uint8_t> frame(answer.data(), static_cast<std::size_t>(received));
    FrameView view;
    const FrameError error = ParseFrame(frame, &view);
    int result;
    if (error == FrameError::kChecksum) {
        result = QSVRX_ERR_CHECKSUM;
    } else if (error != FrameError::kNone || view.payload.empty()) {
        result = QSVRX_ERR_FRAME_LENGTH;
    } else if (view.controlByte != controlByte) {
        result = QSVRX_ERR_WRONG_CONTROL_BYTE;
    } else {
        // The first payload byte is the status. Given payload {0x00,0xAA,0xBB}, the result is 0
        // and `data_` is {0xAA,0xBB}, a view into `reader_->answer` that stays valid until the
        // next Send.
        result = view.payload[0];
        data_ = view.payload.subspan(1);
        reader_->SetLastBusAddress(view.busAddress);
    }
    reader_->RecordExchange(controlByte, request, frame, result);
    return result;
}

int CommandCall::Refuse(int error) {
    data_ = {};
    if (reader_) {
        reader_->RecordResult(controlByte_, error);
    }
    return error;
}

int CommandCall::CopyFixed(std::uint8_t* out, std::size_t size, int status) {
    if (data_.size() > size) {
        return Refuse(QSVRX_ERR_ANSWER_TOO_LONG);
    }
    std::memcpy(out, data_.data(), data_.size());
    // The rest of `out` is zeroed. For example, with `size` 8 and 5 data bytes, 5 bytes are copied
    // and 3 zeros follow.
    std::memset(out + data_.size(), 0, size - data_.size());
    return status;
}

bool Accepted(int status, std::initializer_list<int> accepted) {
    return std::find(accepted.begin(), accepted.end(), status) != accepted.end();
}

}  // namespace maker::qsvrx
