// One reader command of the reader protocol library from request to answer: finds the reader
// object and holds it for the whole command, frames the request, sends it through the port,
// checks the answer frame and keeps the last frames, the last state and the log.
// Thread-safety: a CommandCall lives on one thread; it holds the reader's command lock.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>

#include "maker/qsvrx/reader_object.h"
#include "reader/qsvrx.h"

namespace maker::qsvrx {

std::shared_ptr<ReaderObject> FindReader(int readerHandle);

class CommandCall {
public:
    explicit CommandCall(int readerHandle);
    explicit CommandCall(std::shared_ptr<ReaderObject> reader);

    // QSVRX_ERR_UNKNOWN_HANDLE when the handle names no reader, QSVRX_ERR_IN_TASK_CALLBACK
    // inside a task callback of the same reader (whose thread holds its command lock), else 0.
    int error() const { return error_; }
    ReaderObject& reader() { return *reader_; }

    // Sends one command; returns the reader's status or a negative error. The answer's data
    // (after the status) are in data() until the next Send.
    int Send(std::uint8_t busAddress, std::uint8_t controlByte,
             std::span<const std::uint8_t> requestData);
    std::span<const std::uint8_t> data() const { return data_; }

    // Records and returns an error found in the answer (or before sending).
    int Refuse(int error);

    // Copies the answer data into `out` (exactly `size` bytes, zero-filled behind shorter
    // data) and returns `status`; longer data are refused.
    int CopyFixed(std::uint8_t* out, std::size_t size, int status);

private:
    std::shared_ptr<ReaderObject> reader_;
    int error_ = 0;
    std::unique_lock<std::mutex> lock_;
    std::uint8_t controlByte_ = 0;
    std::span<const std::uint8_t> data_;
};

// True when `status` is one of `accepted`.
bool Accepted(int status, std::initializer_list<int> accepted);

}  // namespace maker::qsvrx
