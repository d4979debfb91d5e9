// The code of each reader command that ExecuteCommand runs, one function per control byte,
// grouped by source file. Each reads its request fields, calls the library and stores the
// answer for the statuses of its row (reader_command_table.cpp).
//
// Internal to the reader object. Thread-safety: as the reader object.
#pragma once

#include <cstdint>

#include "reader/command_context.h"

namespace reader_commands {

// Transponder and buffer commands without a table (transponder_control_commands.cpp).
int Destroy(ReaderCommandContext& context);             // 0x18
int Halt(ReaderCommandContext& context);                // 0x1A
int ResetQuietBit(ReaderCommandContext& context);       // 0x1B
int EasRequest(ReaderCommandContext& context);          // 0x1C
int ReadDataBufferInfo(ReaderCommandContext& context);  // 0x31
int ClearDataBuffer(ReaderCommandContext& context);     // 0x32
int InitBuffer(ReaderCommandContext& context);          // 0x33
int ForceNotifyTrigger(ReaderCommandContext& context);  // 0x34
int SoftwareTrigger(ReaderCommandContext& context);     // 0x35

// Commands on the transponder tables (transponder_table_commands.cpp).
int ReadBuffer21(ReaderCommandContext& context);        // 0x21
int ReadBuffer22(ReaderCommandContext& context);        // 0x22
int ChannelAnalyze(ReaderCommandContext& context);      // 0x68
int RfReset(ReaderCommandContext& context);             // 0x69
int IsoCommand(ReaderCommandContext& context);          // 0xB0
int IsoCustomCommand(ReaderCommandContext& context);    // 0xB1
int IsoCommandB2(ReaderCommandContext& context);        // 0xB2
int EpcCommand(ReaderCommandContext& context);          // 0xB3
int EpcCustomCommand(ReaderCommandContext& context);    // 0xB4
int IsoCustomCommandB5(ReaderCommandContext& context);  // 0xB5
int SmartCardC1(ReaderCommandContext& context);         // 0xC1
int SmartCardC2(ReaderCommandContext& context);         // 0xC2
int SmartCardC3(ReaderCommandContext& context);         // 0xC3
// The first ISO entry marked selected loses its mark (a selected-mode command lost its
// transponder).
void UnmarkSelected(ReaderCommandContext& context);

// Identification, reset and flash loader (identification_commands.cpp).
int GetBaud(ReaderCommandContext& context);           // 0x52
int StartFlashLoader(ReaderCommandContext& context);  // 0x55
int CpuReset(ReaderCommandContext& context);          // 0x63
int SystemReset(ReaderCommandContext& context);       // 0x64
int SoftwareVersion(ReaderCommandContext& context);   // 0x65
int ReadReaderInfo(ReaderCommandContext& context);    // 0x66
int ReadDiagnostic(ReaderCommandContext& context);    // 0x6E

// RF, antennas, inputs and outputs (device_commands.cpp).
int RfOnOff(ReaderCommandContext& context);            // 0x6A
int CentralizedRfSync(ReaderCommandContext& context);  // 0x6B
int SetNoiseLevel(ReaderCommandContext& context);      // 0x6C
int GetNoiseLevel(ReaderCommandContext& context);      // 0x6D
int AntennaTuning(ReaderCommandContext& context);      // 0x6F
int SetOutputs(ReaderCommandContext& context);         // 0x71
int SetOutputRecords(ReaderCommandContext& context);   // 0x72
int ReadInput(ReaderCommandContext& context);          // 0x74
int AdjustAntenna(ReaderCommandContext& context);      // 0x75
int CheckAntennas(ReaderCommandContext& context);      // 0x76

// Configuration memory (configuration_commands.cpp).
int ReadConfBlock(ReaderCommandContext& context);       // 0x80
int WriteConfBlock(ReaderCommandContext& context);      // 0x81
int SaveConfBlock(ReaderCommandContext& context);       // 0x82
int ResetConfBlock(ReaderCommandContext& context);      // 0x83
int ReadConfiguration(ReaderCommandContext& context);   // 0x8A
int WriteConfiguration(ReaderCommandContext& context);  // 0x8B
int ResetConfiguration(ReaderCommandContext& context);  // 0x8C

// Clock and keys (clock_and_key_commands.cpp).
int SetSystemTimer(ReaderCommandContext& context);         // 0x85
int GetSystemTimer(ReaderCommandContext& context);         // 0x86
int SetSystemDate(ReaderCommandContext& context);          // 0x87
int GetSystemDate(ReaderCommandContext& context);          // 0x88
int Login(ReaderCommandContext& context);                  // 0xA0
int WriteMifareKeys(ReaderCommandContext& context);        // 0xA2
int WriteDesAesKeys(ReaderCommandContext& context);        // 0xA3
int WriteReaderAuthentKey(ReaderCommandContext& context);  // 0xAD
int ReaderAuthent(ReaderCommandContext& context);          // 0xAE

// A command that sends nothing but its control byte and stores nothing.
template <int (*Call)(int readerHandle, unsigned char busAddress)>
int WithoutRequest(ReaderCommandContext& context) {
    return context.Send([&] { return Call(context.handle(), context.bus()); });
}

// A command that sends one byte of memory 10.
template <int (*Call)(int readerHandle, unsigned char busAddress, unsigned char value)>
int WithByteRequest(ReaderCommandContext& context, const char* field) {
    const std::uint8_t value = context.Byte(field);
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] { return Call(context.handle(), context.bus(), value); });
}

// A command that sends `Size` bytes of memory 10.
template <int (*Call)(int readerHandle, unsigned char busAddress, const unsigned char* data,
                      int reserved),
          int Size>
int WithBytesRequest(ReaderCommandContext& context, const char* field) {
    std::uint8_t data[Size];
    context.Bytes(field, data, Size);
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] { return Call(context.handle(), context.bus(), data, 0); });
}

// A command whose answer of `Size` bytes goes to memory 10.
template <int (*Call)(int readerHandle, unsigned char busAddress, unsigned char* data,
                      int reserved),
          int Size>
int WithBytesAnswer(ReaderCommandContext& context, const char* field) {
    std::uint8_t data[Size] = {};
    const int status = context.Send([&] { return Call(context.handle(), context.bus(), data, 0); });
    if (context.Stores(status)) {
        context.StoreBytes(field, data, Size);
    }
    return context.Result(status);
}

}  // namespace reader_commands
