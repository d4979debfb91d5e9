// The simulated reader's protocol engine: takes one request frame and gives the answer frame,
// holding the reader's state (configuration memory, login, restart requests, faults to
// inject, counts of the commands seen). Commands are dispatched by control byte to handlers,
// so that further command sets (such as a flash loader) plug in with SetHandler.
// Thread-safety: none; the Simulator's lock guards the engine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "maker/common/frame_codec.h"
#include "sim/config_memory.h"
#include "sim/faults.h"
#include "sim/reader_profile.h"
#include "sim/sim_options.h"

namespace sim {

// Statuses of the simulated reader.
constexpr std::uint8_t kStatusOk = 0x00;
constexpr std::uint8_t kStatusParameterRange = 0x11;
constexpr std::uint8_t kStatusLoginFailed = 0x13;
constexpr std::uint8_t kStatusAuthenticationRequired = 0x19;
constexpr std::uint8_t kStatusAdvancedFrameRequired = 0x80;
constexpr std::uint8_t kStatusWrongLength = 0x81;
constexpr std::uint8_t kStatusUnknownCommand = 0x82;
constexpr std::uint8_t kStatusNoDeviceAnswer = 0x86;

struct Command {
    maker::FrameFormat format = maker::FrameFormat::kStandard;
    std::uint8_t busAddress = 0;
    std::uint8_t controlByte = 0;
    std::span<const std::uint8_t> data;
};

struct Reply {
    std::uint8_t status = kStatusOk;
    std::vector<std::uint8_t> data;
    bool restart = false;  // the reader restarts once the answer is out
};

using CommandHandler = std::function<Reply(const Command&)>;

class SimulatedReader {
public:
    SimulatedReader(const SimOptions& options, const ReaderProfile& profile);

    // The answer to one request frame (empty: no answer). `restart` is set when the reader
    // restarts after sending it.
    std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> frame, bool* restart);

    // Replaces the handler of a control byte.
    void SetHandler(std::uint8_t controlByte, CommandHandler handler);
    // The restart is over: logged out, the RAM copy reloaded from the EEPROM copy.
    void Restarted();

    FaultPlan& faults() { return faults_; }
    ConfigMemory& config() { return config_; }
    const ConfigMemory& config() const { return config_; }
    const ReaderProfile& profile() const { return profile_; }
    bool loggedIn() const { return loggedIn_; }
    int CommandCount(std::uint8_t controlByte) const { return counts_[controlByte]; }

private:
    void RegisterReaderCommands();
    Reply Dispatch(const Command& command);
    std::vector<std::uint8_t> ApplyFault(std::uint8_t controlByte,
                                         std::vector<std::uint8_t> answer);

    Reply ReaderInfo(const Command& command) const;
    Reply Diagnostic(const Command& command) const;
    Reply ReadConfBlock(const Command& command) const;
    Reply WriteConfBlock(const Command& command);
    Reply ReadConfiguration(const Command& command) const;
    Reply WriteConfiguration(const Command& command);
    Reply Login(const Command& command);
    Reply Piggyback(const Command& command) const;

    SimOptions options_;
    ReaderProfile profile_;
    ConfigMemory config_;
    FaultPlan faults_;
    std::map<std::uint8_t, CommandHandler> handlers_;
    std::array<int, 256> counts_{};
    bool loggedIn_ = false;
};

}  // namespace sim
