// The simulator's side of the bootloader terminal: input from the serial and USB transports,
// the terminal's later output, the image it received and the reboot after "RESET".
#include <chrono>

#include "sim/flash_codes.h"
#include "sim/simulator.h"

namespace sim {

void Simulator::InjectTerminalFault(const TerminalFault& fault) {
    std::lock_guard lock(mutex_);
    reader_->terminal().AddFault(fault);
}

bool Simulator::TerminalInput(std::span<const std::uint8_t> bytes,
                              const std::shared_ptr<TerminalLine>& line, bool lineMatches) {
    std::lock_guard lock(mutex_);
    BootloaderTerminal& terminal = reader_->terminal();
    if (!online_) {
        // What reaches the line while the reader reboots after "RESET" is lost, so that it
        // does not end up in front of the first frame after the reboot.
        return terminalRebootOf_ == restarts_;
    }
    if (!terminal.active()) {
        return false;
    }
    terminalLine_ = line;
    if (!lineMatches) {
        return true;  // characters at another speed or frame are noise to the terminal
    }
    TerminalOutput out = terminal.Feed(bytes, line->serial, std::chrono::steady_clock::now());
    if (out.image) {
        reader_->flash().Received(kTargetRfc, *out.image);
    }
    if (!out.bytes.empty()) {
        line->write(out.bytes);
    }
    if (out.reboot) {
        const Outage reboot = Outage::Reboot(options_.rebootMs);
        LeaveLocked(reboot);
        terminalRebootOf_ = restarts_;
        terminalLine_.reset();
        outagesRequested_.push_back(reboot);
    }
    changed_.notify_all();
    return true;
}

std::vector<std::string> Simulator::TerminalEvents() const {
    std::lock_guard lock(mutex_);
    return reader_->terminal().events();
}

void Simulator::DropTerminalLine(const TerminalLine* line) {
    std::lock_guard lock(mutex_);
    if (terminalLine_.get() == line) {
        terminalLine_.reset();
    }
}

void Simulator::RunTerminalClock() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto due = reader_->terminal().NextDue();
        if (!due) {
            changed_.wait(lock);
            continue;
        }
        const bool woken = changed_.wait_until(
            lock, *due, [&] { return stopping_ || reader_->terminal().NextDue() != due; });
        if (woken) {
            continue;
        }
        const auto out = reader_->terminal().Tick(std::chrono::steady_clock::now());
        if (!out.empty() && terminalLine_ && online_) {
            terminalLine_->write(out);
        }
    }
}

}  // namespace sim
