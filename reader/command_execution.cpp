// ExecuteCommand: the frame that every reader command shares - the checks before it is sent,
// the command's own code (reader_command_table.cpp) and the outcome record after it.

#include <array>
#include <cstdlib>

#include "datamodel/error_codes.h"
#include "reader/qsdm_vrx_reader.h"
#include "reader/qsvrx.h"
#include "reader/reader_command_table.h"

int QSDM_VRXReader::ExecuteCommand(std::uint8_t controlByte) {
    RecordLastError(kQsdmOk);
    if (GetReaderHandle() == 0) {
        return RecordLastError(kQsdmErrNoReaderHandle);
    }
    std::array<char, QSVRX_MAX_PARA_TEXT + 1> port{};
    if (const int result = QSVRX_GetReaderPara(GetReaderHandle(), "PortHnd", port.data());
        result < 0) {
        return RecordLastError(result);
    }
    if (std::strtol(port.data(), nullptr, 10) == 0) {
        return RecordLastError(kQsdmErrNoPortHandle);
    }
    const ReaderCommand* command = FindReaderCommand(controlByte);
    if (command == nullptr) {
        return RecordLastError(kQsdmErrUnknownControlByte);
    }
    ReaderCommandContext context(*this, command->storedStatuses);
    return RecordLastError(command->run(context));
}
