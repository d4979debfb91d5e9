/*
 * Maps each reader control byte to the statuses whose answer data a command stores and to the
 * handler that runs it, in one constexpr array kept in ascending control-byte order.
 * FindReaderCommand binary-searches that array, so lookup depends on the order, and a
 * static_assert checks it at compile time. The shared StatusSet constants give one definition to
 * commands that store data for the same statuses. kNoData is empty, so no status of those commands
 * stores data.
 */
#include "reader/reader_command_table.h"

#include <algorithm>
#include <iterator>

#include "reader/command_handlers.h"

namespace {

using namespace reader_commands;

// Statuses whose answers carry data, shared by several commands.
constexpr StatusSet kNoData{};
constexpr StatusSet kVersionData{0x00, 0x84, 0xF1};
constexpr StatusSet kPlainData{0x00, 0x84};
constexpr StatusSet kBlockData{0x00, 0x17, 0x18, 0x84, 0xF1};
// The write commands 0x81 and 0x8B share this set, and their read counterparts 0x80 and 0x8A share
// kBlockData.
constexpr StatusSet kBlockWritten{0x00, 0x16};
// Both buffer reads, 0x21 and 0x22, use this set; 0x31 lists its own, which is this one without
// 0x83 and 0x94.
constexpr StatusSet kBufferRecords{0x00, 0x83, 0x84, 0x85, 0x90, 0x93, 0x94};

// Ascending by control byte.
constexpr ReaderCommand kReaderCommands[] = {
    {0x18, kNoData, Destroy},
    {0x1A, kNoData, Halt},
    {0x1B, kNoData, ResetQuietBit},
    {0x1C, kNoData, EasRequest},
    {0x21, kBufferRecords, ReadBuffer21},
    {0x22, kBufferRecords, ReadBuffer22},
    {0x31, {0x00, 0x84, 0x85, 0x90, 0x93}, ReadDataBufferInfo},
    {0x32, kNoData, ClearDataBuffer},
    {0x33, kNoData, InitBuffer},
    {0x34, kNoData, ForceNotifyTrigger},
    {0x35, kNoData, SoftwareTrigger},
    {0x52, kNoData, GetBaud},
    {0x55, kNoData, StartFlashLoader},
    {0x63, kNoData, CpuReset},
    {0x64, kNoData, SystemReset},
    {0x65, kVersionData, SoftwareVersion},
    {0x66, kVersionData, ReadReaderInfo},
    {0x68, {0x00, 0x94}, ChannelAnalyze},
    {0x69, {0x00}, RfReset},
    {0x6A, kNoData, RfOnOff},
    {0x6B, kNoData, CentralizedRfSync},
    {0x6C, kNoData, SetNoiseLevel},
    {0x6D, kPlainData, GetNoiseLevel},
    {0x6E, kPlainData, ReadDiagnostic},
    {0x6F, kNoData, AntennaTuning},
    {0x71, kNoData, SetOutputs},
    {0x72, kNoData, SetOutputRecords},
    {0x74, kPlainData, ReadInput},
    {0x75, {0x00, 0xF1}, AdjustAntenna},
    {0x76, {0x00}, CheckAntennas},
    {0x80, kBlockData, ReadConfBlock},
    {0x81, kBlockWritten, WriteConfBlock},
    {0x82, kNoData, SaveConfBlock},
    {0x83, kNoData, ResetConfBlock},
    {0x85, kNoData, SetSystemTimer},
    {0x86, kPlainData, GetSystemTimer},
    {0x87, kNoData, SetSystemDate},
    {0x88, kPlainData, GetSystemDate},
    {0x8A, kBlockData, ReadConfiguration},
    {0x8B, kBlockWritten, WriteConfiguration},
    {0x8C, kNoData, ResetConfiguration},
    {0xA0, kNoData, Login},
    {0xA2, kNoData, WriteMifareKeys},
    {0xA3, kNoData, WriteDesAesKeys},
    {0xAD, kNoData, WriteReaderAuthentKey},
    {0xAE, kNoData, ReaderAuthent},
    {0xB0, {0x00, 0x03, 0x83, 0x84, 0x90, 0x93, 0x94, 0x95}, IsoCommand},
    {0xB1, {0x00, 0x03, 0x95}, IsoCustomCommand},
    {0xB2, {0x00, 0x95}, IsoCommandB2},
    {0xB3, {0x00, 0x03, 0x83, 0x84, 0x90, 0x93, 0x94, 0x95}, EpcCommand},
    {0xB4, {0x00, 0x03, 0x95}, EpcCustomCommand},
    {0xB5, {0x00, 0x95}, IsoCustomCommandB5},
    {0xC1, {0x00, 0x97}, SmartCardC1},
    {0xC2, {0x00, 0x97}, SmartCardC2},
    {0xC3, {0x00, 0x97}, SmartCardC3},
};

// The binary search in FindReaderCommand needs this order, so an entry inserted out of place fails
// the build instead of becoming unfindable at run time.
static_assert(std::ranges::is_sorted(kReaderCommands, {}, &ReaderCommand::controlByte));

}  // namespace

const ReaderCommand* FindReaderCommand(std::uint8_t controlByte) {
    // lower_bound compares each entry by its controlByte and returns the first entry whose byte is
    // not below the key, so 0x1D lands on 0x21.
    const auto found =
        std::ranges::lower_bound(kReaderCommands, controlByte, {}, &ReaderCommand::controlByte);
    // The end check catches keys above 0xC3, and the equality check rejects gaps such as 0x1D;
    // both give nullptr.
    return found != std::end(kReaderCommands) && found->controlByte == controlByte ? &*found
                                                                                   : nullptr;
}
