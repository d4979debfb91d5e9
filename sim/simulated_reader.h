// The simulated reader's protocol engine: takes one request frame and gives the answer frame,
// holding the reader's state (configuration memory, login, flash loader, outages after an
// answer, faults to inject, counts of the commands seen). Commands are dispatched by control
// byte to handlers; SetHandler replaces one.
// Thread-safety: none; the Simulator's lock guards the engine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "maker/common/frame_codec.h"
#include "sim/bootloader_terminal.h"
#include "sim/bus_flash.h"
#include "sim/config_memory.h"
#include "sim/faults.h"
#include "sim/flash_loader.h"
#include "sim/handheld.h"
#include "sim/reader_command.h"
#include "sim/reader_profile.h"
#include "sim/sim_options.h"
#include "sim/transponder_field.h"

namespace sim {

using CommandHandler = std::function<Reply(const Command&)>;

class SimulatedReader {
public:
    SimulatedReader(const SimOptions& options, const ReaderProfile& profile);

    // The answer to one request frame (empty: no answer), and what the reader does once it is
    // out.
    std::vector<std::uint8_t> Answer(std::span<const std::uint8_t> frame, Outage* outage);

    // Replaces the handler of a control byte.
    void SetHandler(std::uint8_t controlByte, CommandHandler handler);
    // The restart is over: logged out, the RAM copy reloaded from the EEPROM copy, and the
    // firmware that the flash loader installed running, on the line it starts on, with the
    // login it asks for and, where it reset it, the configuration reset.
    void Restarted();
    // The serial line the reader answers at now (the frame in capitals).
    const SerialLine& line() const { return line_; }

    FaultPlan& faults() { return faults_; }
    FlashLoader& flash() { return flash_; }
    BootloaderTerminal& terminal() { return terminal_; }
    const FlashLoader& flash() const { return flash_; }
    BusFlash& bus() { return bus_; }
    const FirmwareVersion& firmware() const { return options_.firmware; }
    ConfigMemory& config() { return config_; }
    const ConfigMemory& config() const { return config_; }
    const ReaderProfile& profile() const { return profile_; }
    bool loggedIn() const { return loggedIn_; }
    ReaderButton& button() { return button_; }
    // The WLAN module's version (page 0x09).
    const std::array<std::uint16_t, 3>& wlanModule() const { return options_.wlanModule; }
    int CommandCount(std::uint8_t controlByte) const { return counts_[controlByte]; }
    TransponderField& field() { return field_; }

private:
    void RegisterReaderCommands();
    Reply Dispatch(const Command& command);
    std::vector<std::uint8_t> ApplyFault(std::uint8_t controlByte,
                                         std::vector<std::uint8_t> answer);

    Reply ReaderInfo(const Command& command) const;
    Reply Diagnostic(const Command& command) const;
    Reply ReadConfBlock(const Command& command);
    Reply WriteConfBlock(const Command& command);
    Reply ReadConfiguration(const Command& command) const;
    Reply WriteConfiguration(const Command& command);
    Reply Login(const Command& command);
    Reply Piggyback(const Command& command);

    SimOptions options_;
    SerialLine line_;
    ReaderProfile profile_;
    ConfigMemory config_;
    FaultPlan faults_;
    FlashLoader flash_;
    BootloaderTerminal terminal_;
    bool terminalReader_ = false;
    ReaderButton button_;
    BusFlash bus_;
    TransponderField field_;
    std::map<std::uint8_t, CommandHandler> handlers_;
    std::array<int, 256> counts_{};
    bool loggedIn_ = false;
    // The next configuration block read tells that the configuration was reset.
    bool configurationResetPending_ = false;
};

}  // namespace sim
