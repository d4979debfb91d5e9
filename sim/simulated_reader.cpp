/*
 * Emulates a reader answering protocol frames for the simulator's transports. Answer parses a
 * frame, drops it if it is meant for another bus address, and applies the advanced-frame and login
 * gates. It then hands the command to the handler that RegisterReaderCommands stored for its
 * control byte, and turns the returned Reply (status, data, delay, frame limit, outage) into an
 * answer frame that ApplyFault may alter. The handlers share the configuration, flash loader,
 * bootloader terminal, button and bus members. Once an outage ends, the owner calls Restarted,
 * which clears the login and applies what a completed update changes.
 */
#include "sim/simulated_reader.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/ascii.h"
#include "sim/flash_codes.h"
#include "sim/flash_targets.h"
#include "sim/peripheral_bus.h"
#include "sim/reader_pages.h"

namespace sim {
namespace {

constexpr std::uint8_t kBroadcastAddress = 0xFF;
constexpr std::uint8_t kAllPages = 0xFF;
constexpr std::uint8_t kEepromBit = 0x80;
constexpr std::uint8_t kBlockMask = 0x3F;
constexpr std::size_t kSoftVersionSize = 11;
constexpr std::uint8_t kModeReaderBlocks = 2;

Reply Status(std::uint8_t status) {
    return StatusReply(status);
}

Reply Data(std::vector<std::uint8_t> data) {
    return Reply{kStatusOk, std::move(data), false};
}

// Frames compare as a network serial port names them: "8e1" is "8E1".
SerialLine InCapitals(SerialLine line) {
    for (char& c : line.frame) {
        c = platform::ToUpperAscii(c);
    }
    return line;
}

}  // namespace

// line_ starts from the options' baud and frame in capitals, so a lower-case frame such as "8e1"
// compares equal to "8E1".
SimulatedReader::SimulatedReader(const SimOptions& options, const ReaderProfile& profile)
    : options_(options),
      line_(InCapitals({options.baud, options.frame})),
      profile_(profile),
      config_(profile.blockSize, profile.eepromBlocks, profile.ramBlocks),
      flash_(options, FlashProfileOfType(profile.type)),
      terminal_(options),
      button_(options.buttonAfterMs),
      bus_(options, profile.devices) {
    // Seeds the regulation byte of the configuration from options.region before any command can
    // read it.
    if (profile_.regulation) {
        config_.Preset(profile_.regulation->block, profile_.regulation->offset, options.region);
    }
    // Pages in noPages are dropped first, because the terminal decision below and every
    // reader-information answer go by the pruned list.
    std::erase_if(profile_.pages, [&](std::uint8_t page) {
        return std::find(options.noPages.begin(), options.noPages.end(), page) !=
               options.noPages.end();
    });
    constexpr std::uint8_t kBootloaderPage = 0x05;
    terminalReader_ = BootloaderTerminal::ServesType(
        profile_.type, std::find(profile_.pages.begin(), profile_.pages.end(), kBootloaderPage) !=
                           profile_.pages.end());
    for (const SimTag& tag : options.tags) {
        field_.AddTag(tag);
    }
    field_.Register(*this);
    RegisterReaderCommands();
}

void SimulatedReader::SetHandler(std::uint8_t controlByte, CommandHandler handler) {
    handlers_[controlByte] = std::move(handler);
}

void SimulatedReader::RegisterReaderCommands() {
    const auto ok = [](const Command&) { return Status(kStatusOk); };
    const auto restart = [](const Command&) { return Reply{kStatusOk, {}, true}; };
    SetHandler(0x52, ok);
    SetHandler(0x55, [this](const Command&) {
        // When the bootloader terminal serves this reader and the loader start succeeds, the
        // loader's outage is cleared and the terminal starts.
        Reply reply = flash_.Start();
        if (terminalReader_ && reply.status == kStatusOk) {
            // The bootloader takes over the lines where they are: nothing re-connects.
            reply.outage = {};
            terminal_.Start();
        }
        return reply;
    });
    SetHandler(kFlashControlByte, [this](const Command& c) { return flash_.Handle(c); });
    SetHandler(0x63, [this](const Command&) {
        Reply reply = StatusReply(kStatusOk);
        reply.outage = CpuResetOutage(options_);
        // The FPGA readers take requests on their open sockets again once they are back.
        if (KeepsTcpThroughCpuReset(profile_.type)) {
            reply.outage.tcp = false;
        }
        return reply;
    });
    // The restart flag makes Answer replace any outage with a reboot of rebootMs.
    SetHandler(0x64, restart);
    SetHandler(0x65, [this](const Command&) {
        const PageData page = ReaderInfoPage(options_, profile_, 0x00);
        // 0x65 answers the first 11 bytes of reader-information page 0x00.
        return Data({page.begin(), page.begin() + kSoftVersionSize});
    });
    SetHandler(0x66, [this](const Command& c) {
        if (flash_.Writing()) {
            // Busy writing its flash: the reader information waits.
            Reply busy;
            busy.silent = true;
            return busy;
        }
        return ReaderInfo(c);
    });
    SetHandler(0x6A, ok);
    SetHandler(0x6E, [this](const Command& c) { return Diagnostic(c); });
    SetHandler(0x74, [this](const Command&) {
        constexpr std::uint8_t kButtonBit = 0x01;
        // The configured inputs are ORed with bit 0 whenever Poll returns true.
        return Data(
            {static_cast<std::uint8_t>(options_.inputs | (button_.Poll() ? kButtonBit : 0))});
    });
    SetHandler(0x80, [this](const Command& c) { return ReadConfBlock(c); });
    SetHandler(0x81, [this](const Command& c) { return WriteConfBlock(c); });
    SetHandler(0x82, [this](const Command& c) {
        if (c.data.size() != 1) {
            return Status(kStatusWrongLength);
        }
        config_.SaveToEeprom(c.data[0] & kBlockMask);
        return Status(kStatusOk);
    });
    SetHandler(0x83, [this](const Command& c) {
        if (c.data.size() != 1) {
            return Status(kStatusWrongLength);
        }
        // Bit 7 selects the EEPROM copy and bits 0 to 5 select the block: 0x85 resets EEPROM block
        // 5, and 0x05 resets RAM block 5.
        const bool eeprom = (c.data[0] & kEepromBit) != 0;
        const std::size_t block = c.data[0] & kBlockMask;
        if (!config_.Has(eeprom, block)) {
            return Status(kStatusParameterRange);
        }
        config_.ResetBlock(eeprom, block);
        return Status(kStatusOk);
    });
    SetHandler(0x8A, [this](const Command& c) { return ReadConfiguration(c); });
    SetHandler(0x8B, [this](const Command& c) { return WriteConfiguration(c); });
    SetHandler(0x9F, [this](const Command& c) { return Piggyback(c); });
    SetHandler(0xAE, [this](const Command& c) { return Login(c); });
}

std::vector<std::uint8_t> SimulatedReader::Answer(std::span<const std::uint8_t> frame,
                                                  Outage* outage) {
    *outage = {};
    maker::FrameView view;
    if (maker::ParseFrame(frame, &view) != maker::FrameError::kNone) {
        return {};
    }
    if (view.busAddress != kBroadcastAddress && view.busAddress != options_.busAddress) {
        // Frames for another bus address get no answer; address 255 reaches every reader.
        return {};
    }
    // Counted before the gates, so refused requests are counted too.
    ++counts_[view.controlByte];
    const Command command{view.format, view.busAddress, view.controlByte, view.payload};
    Reply reply;
    // The advanced-only check comes before the login gate, so a standard frame is refused even
    // after a login.
    if (options_.advancedOnly && view.format == maker::FrameFormat::kStandard) {
        reply = Status(kStatusAdvancedFrameRequired);
    } else if (!options_.loginKey.empty() && !loggedIn_ && view.controlByte != 0x52 &&
               view.controlByte != 0xAE && view.controlByte != kFlashControlByte) {
        // The flash loader is a program of its own, which asks for no login.
        reply = Status(kStatusAuthenticationRequired);
    } else {
        reply = Dispatch(command);
    }
    *outage = reply.restart ? Outage::Reboot(options_.rebootMs) : reply.outage;
    // A silent reply sends nothing, but the outage set above still applies.
    if (reply.silent) {
        return {};
    }
    if (reply.delayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    }
    std::vector<std::uint8_t> payload;
    payload.reserve(reply.data.size() + 1);
    payload.push_back(reply.status);
    payload.insert(payload.end(), reply.data.begin(), reply.data.end());
    // The answer keeps the request's format unless the payload does not fit it, in which case it
    // goes out as an advanced frame.
    const maker::FrameFormat format = maker::FitsFormat(view.format, payload.size())
                                          ? view.format
                                          : maker::FrameFormat::kAdvanced;
    const std::size_t overhead = format == maker::FrameFormat::kAdvanced ? maker::kAdvancedOverhead
                                                                         : maker::kStandardOverhead;
    // Trims from the end down to frameLimit minus the overhead, so data goes before the status
    // byte; a limit not above the overhead leaves an empty payload.
    if (reply.frameLimit < overhead + payload.size()) {
        payload.resize(reply.frameLimit > overhead ? reply.frameLimit - overhead : 0);
    }
    std::vector<std::uint8_t> answer;
    maker::AppendFrame(answer, format, options_.busAddress, view.controlByte, payload);
    // Faults act on the finished frame, after the frame has been built with its checksum.
    return ApplyFault(view.controlByte, std::move(answer));
}

Reply SimulatedReader::Dispatch(const Command& command) {
    const auto handler = handlers_.find(command.controlByte);
    // Control bytes without a handler answer the unknown-command status.
    return handler == handlers_.end() ? Status(kStatusUnknownCommand) : handler->second(command);
}

std::vector<std::uint8_t> SimulatedReader::ApplyFault(std::uint8_t controlByte,
                                                      std::vector<std::uint8_t> answer) {
    // Without a fault for this control byte, the answer passes unchanged.
    const Fault* fault = faults_.Take(controlByte);
    if (fault == nullptr) {
        return answer;
    }
    switch (fault->kind) {
        case FaultKind::kNoAnswer:
            return {};
        case FaultKind::kCorruptChecksum:
            answer.back() ^= 0x5A;
            return answer;
        case FaultKind::kShortFrame:
            answer.resize(answer.size() - 2);
            return answer;
        case FaultKind::kStatus: {
            // The answer is re-parsed for its format and address, then rebuilt with the fault's
            // status as its only payload.
            maker::FrameView view;
            maker::ParseFrame(answer, &view);
            std::vector<std::uint8_t> replaced;
            const std::uint8_t status = fault->status;
            maker::AppendFrame(replaced, view.format, view.busAddress, controlByte, {&status, 1});
            return replaced;
        }
    }
    return answer;
}

void SimulatedReader::Restarted() {
    // Every restart, update or not, clears the login, reloads the RAM blocks, stops the terminal
    // and releases the button.
    loggedIn_ = false;
    config_.ReloadRam();
    terminal_.Stop();
    button_.Release();
    if (flash_.TakeWlanInstall()) {
        // A WLAN install raises the module's minor number by one: 1.0.0 becomes 1.1.0.
        ++options_.wlanModule[1];
    }
    // The changes below apply only when flash_.Rebooted returns true.
    if (!flash_.Rebooted(options_.firmware)) {
        return;
    }
    if (options_.lineAfterUpdate) {
        line_ = InCapitals(*options_.lineAfterUpdate);
    }
    if (options_.loginKeyAfterUpdate) {
        options_.loginKey = *options_.loginKeyAfterUpdate;
    }
    // Consumed by the first in-range 0x80 read.
    configurationResetPending_ = options_.configurationResetByUpdate;
}

Reply SimulatedReader::ReaderInfo(const Command& command) const {
    if (command.data.size() != 1) {
        return Status(kStatusWrongLength);
    }
    const std::uint8_t page = command.data[0];
    // For all pages, the answer is a count byte, then each page number followed by its content, in
    // the order of the pruned list.
    if (page == kAllPages) {
        std::vector<std::uint8_t> data{static_cast<std::uint8_t>(profile_.pages.size())};
        for (std::uint8_t each : profile_.pages) {
            const PageData content = ReaderInfoPage(options_, profile_, each);
            data.push_back(each);
            data.insert(data.end(), content.begin(), content.end());
        }
        return Data(std::move(data));
    }
    // Pages removed through noPages answer parameter range, as unknown pages do.
    if (std::find(profile_.pages.begin(), profile_.pages.end(), page) == profile_.pages.end()) {
        return Status(kStatusParameterRange);
    }
    const PageData content = ReaderInfoPage(options_, profile_, page);
    return Data({content.begin(), content.end()});
}

Reply SimulatedReader::Diagnostic(const Command& command) const {
    if (command.data.empty()) {
        return Status(kStatusWrongLength);
    }
    const std::uint8_t mode = command.data[0];
    // Mode 0xFF answers all diagnostic data; bytes after the mode are not checked.
    if (mode == 0xFF) {
        return Data(AllDiagnosticData());
    }
    if (!HasDiagnosticMode(mode)) {
        return Status(kStatusParameterRange);
    }
    const PageData content = DiagnosticData(mode);
    return Data({content.begin(), content.end()});
}

Reply SimulatedReader::ReadConfBlock(const Command& command) {
    if (command.data.size() != 1) {
        return Status(kStatusWrongLength);
    }
    const bool eeprom = (command.data[0] & kEepromBit) != 0;
    const std::size_t block = command.data[0] & kBlockMask;
    if (!config_.Has(eeprom, block)) {
        return Status(kStatusParameterRange);
    }
    // exchange clears the flag, so only the first in-range read after an update answers 0x10;
    // reads with a bad length or block leave it pending, and 0x8A reads do not touch it.
    if (std::exchange(configurationResetPending_, false)) {
        return Status(kStatusConfigurationReset);
    }
    const auto data = config_.Block(eeprom, block);
    return Data({data.begin(), data.end()});
}

Reply SimulatedReader::WriteConfBlock(const Command& command) {
    // One block-number byte plus exactly one block of data.
    if (command.data.size() != 1 + config_.dataSize()) {
        return Status(kStatusWrongLength);
    }
    const bool eeprom = (command.data[0] & kEepromBit) != 0;
    const std::size_t block = command.data[0] & kBlockMask;
    if (!config_.Has(eeprom, block)) {
        return Status(kStatusParameterRange);
    }
    config_.Write(eeprom, block, command.data.subspan(1));
    return Status(kStatusOk);
}

Reply SimulatedReader::ReadConfiguration(const Command& command) const {
    // mode, bank, location, first block (2 bytes), block count
    if (command.data.size() != 6) {
        return Status(kStatusWrongLength);
    }
    const bool eeprom = (command.data[2] & 0x01) != 0;
    // The first block is big-endian: bytes 0x00 0x02 with count 3 ask for blocks 2, 3 and 4, and
    // Has checks only block 4. Byte 1 is not read.
    const std::size_t first = (command.data[3] << 8) | command.data[4];
    const std::size_t count = command.data[5];
    if (command.data[0] != kModeReaderBlocks || count == 0 ||
        !config_.Has(eeprom, first + count - 1)) {
        return Status(kStatusParameterRange);
    }
    // The answer holds the count and block size, then each block's two-byte number and its data.
    std::vector<std::uint8_t> data{static_cast<std::uint8_t>(count),
                                   static_cast<std::uint8_t>(config_.dataSize())};
    for (std::size_t block = first; block < first + count; ++block) {
        data.push_back(static_cast<std::uint8_t>(block >> 8));
        data.push_back(static_cast<std::uint8_t>(block & 0xFF));
        const auto content = config_.Block(eeprom, block);
        data.insert(data.end(), content.begin(), content.end());
    }
    return Data(std::move(data));
}

Reply SimulatedReader::WriteConfiguration(const Command& command) {
    // mode, bank, location, count, size, then count entries of block number and data
    if (command.data.size() < 5) {
        return Status(kStatusWrongLength);
    }
    const bool eeprom = (command.data[2] & 0x01) != 0;
    const std::size_t count = command.data[3];
    const std::size_t size = command.data[4];
    if (command.data[0] != kModeReaderBlocks || size != config_.dataSize()) {
        return Status(kStatusParameterRange);
    }
    const auto entries = command.data.subspan(5);
    // Each entry is a two-byte block number plus `size` data bytes: count 2 with size 16 needs 36
    // bytes.
    if (entries.size() != count * (2 + size)) {
        return Status(kStatusWrongLength);
    }
    // Every block number is checked before any write, so one bad entry leaves the configuration
    // unchanged.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t block = (entries[i * (2 + size)] << 8) | entries[i * (2 + size) + 1];
        if (!config_.Has(eeprom, block)) {
            return Status(kStatusParameterRange);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = entries.subspan(i * (2 + size), 2 + size);
        config_.Write(eeprom, (entry[0] << 8) | entry[1], entry.subspan(2));
    }
    return Status(kStatusOk);
}

Reply SimulatedReader::Login(const Command& command) {
    // mode, key type, key length, key
    if (command.data.size() < 3 || command.data.size() != 3u + command.data[2]) {
        return Status(kStatusWrongLength);
    }
    const auto key = command.data.subspan(3);
    // With no key set, any key logs in; otherwise the key must match in both length and bytes.
    if (options_.loginKey.empty() ||
        std::equal(key.begin(), key.end(), options_.loginKey.begin(), options_.loginKey.end())) {
        loggedIn_ = true;
        return Status(kStatusOk);
    }
    return Status(kStatusLoginFailed);
}

Reply SimulatedReader::Piggyback(const Command& command) {
    // mode, destination, bus kind, the device's frame
    if (command.data.size() <= 3) {
        return Status(kStatusWrongLength);
    }
    // Flash loaders on the bus answer first; a loader status other than OK goes back as a bare
    // status.
    if (auto loaderAnswer = bus_.Handle(command.data.subspan(3))) {
        return loaderAnswer->status != kStatusOk ? Status(loaderAnswer->status)
                                                 : Data(std::move(loaderAnswer->frame));
    }
    // Other frames go to the profile's devices, and a frame that gets no answer returns the
    // no-device-answer status.
    const auto answer = PeripheralAnswer(profile_.devices, command.data.subspan(3));
    if (!answer) {
        return Status(kStatusNoDeviceAnswer);
    }
    return Data(*answer);
}

}  // namespace sim
