// The reader commands that QSDM_VRXReader::ExecuteCommand runs, by control byte: the statuses
// whose data a command stores, and the code that reads its request, calls the reader protocol
// library and stores its answer.
//
// Internal to the reader object. Thread-safety: immutable data.
#pragma once

#include <cstdint>

#include "reader/command_context.h"

struct ReaderCommand {
    std::uint8_t controlByte;
    StatusSet storedStatuses;
    // Returns the reader's status, or the first error met.
    int (*run)(ReaderCommandContext& context);
};

// The command of `controlByte`, or null when there is none.
const ReaderCommand* FindReaderCommand(std::uint8_t controlByte);
