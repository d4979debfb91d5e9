// The character terminal of the simulated reader's bootloader, as the readers without a flash
// loader of their own have it: command 0x55 starts it, and from then on the reader's serial
// line and its USB terminal interface speak characters instead of frames.
//
// Dialogue: CR gives a line end and the prompt '>'; a serial line echoes what is typed; on USB
// a command runs as soon as its word is complete, on a serial line with the CR. "FLASHALL"
// arms a transfer: the NCG byte 'C' at once and then every `terminalNcgMs` until a package
// comes. Each package of 133 bytes (0x01, number, complement, 128 data bytes, CRC-16/XMODEM
// high byte first) is answered ACK, or NAK when anything in it is wrong; the package before
// sent again is acknowledged and kept once. EOT is answered ACK, the packages received so far
// are the image, and after `terminalFlashMs` a text and the prompt follow (EOT at the prompt,
// after the reader cancelled, is acknowledged the same way, without an image). The text "CAN"
// typed aborts a transfer or a command line. "RESET" reboots the reader.
//
// Faults (TerminalFault) change single answers of this dialogue.
//
// Thread-safety: none; the simulator's lock guards the terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/sim_options.h"

namespace sim {

enum class TerminalFaultKind {
    kNoPrompt,       // CR gives the line end but never the prompt
    kNoNcg,          // no 'C' after "FLASHALL" (`count` commands); `text` instead, if any
    kError,          // "FLASHALL" is answered with `text` ("ERROR" when empty) and the prompt
    kNak,            // package `package` answered NAK `count` times
    kCan,            // package `package` answered by two CAN bytes and `text`; transfer ends
    kGarbage,        // package `package` answered with `text` ("?!" when empty) instead of ACK
    kEotUnanswered,  // EOT gets no answer
    kLostEcho,       // the echo of the last character of the word `text` is lost
};

struct TerminalFault {
    TerminalFaultKind kind = TerminalFaultKind::kNoPrompt;
    int package = 0;  // the package it hits; 0 any
    int count = 1;    // how many answers it hits; -1 without end
    std::string text;
};

// What the terminal sends in answer, and what follows.
struct TerminalOutput {
    std::vector<std::uint8_t> bytes;
    bool reboot = false;  // "RESET": the reader reboots once the bytes are out
    // EOT ended a transfer: the data of the packages received.
    std::optional<std::vector<std::uint8_t>> image;
};

class BootloaderTerminal {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit BootloaderTerminal(const SimOptions& options) : options_(options) {}

    // Whether a reader of `type` loads its RF-controller firmware through this terminal;
    // type 92 does only without its bootloader page 0x05.
    static bool ServesType(std::uint32_t type, bool hasBootloaderPage);

    void AddFault(const TerminalFault& fault) { faults_.push_back(fault); }
    void ClearFaults() { faults_.clear(); }

    // 0x55 started the bootloader; its banner (without a prompt) follows the answer.
    void Start();
    // The banner once, right after the start; then nothing.
    std::vector<std::uint8_t> TakeBanner() { return std::exchange(banner_, {}); }
    // The reader restarted.
    void Stop() { state_ = State::kOff; }
    bool active() const { return state_ != State::kOff; }

    // Bytes that arrived on a line; `serial` lines echo.
    TerminalOutput Feed(std::span<const std::uint8_t> bytes, bool serial, TimePoint now);
    // What falls due by `now`: NCG bytes, the end of the flash.
    std::vector<std::uint8_t> Tick(TimePoint now);
    // When Tick has something next; nothing when it waits for input only.
    std::optional<TimePoint> NextDue() const;
    // What the terminal was told, in order: the commands it ran ("FLASHALL", "RESET"), "EOT"
    // and "CAN" for a transfer ended or aborted.
    const std::vector<std::string>& events() const { return events_; }

private:
    enum class State { kOff, kCommand, kArmed, kPackages, kFlashing };

    void TypeCharacter(std::uint8_t c, bool serial, TerminalOutput& out);
    void RunCommand(const std::string& command, TerminalOutput& out);
    void Prompt(TerminalOutput& out);
    void Arm(TerminalOutput& out);
    void TransferByte(std::uint8_t c, TerminalOutput& out);
    void CheckPackage(TerminalOutput& out);
    void EndTransfer(TerminalOutput& out);
    // The fault of `kind` that hits now (package 0: not a package answer), consuming a hit.
    std::optional<TerminalFault> Take(TerminalFaultKind kind, int package = 0);
    bool Has(TerminalFaultKind kind) const;

    const SimOptions options_;
    std::vector<TerminalFault> faults_;
    State state_ = State::kOff;
    std::string line_;
    std::vector<std::uint8_t> package_;
    std::string loose_;                     // characters between packages ("CAN")
    std::optional<std::string> silentNcg_;  // what comes instead of 'C' in this wait
    std::vector<std::uint8_t> image_;
    int packages_ = 0;
    TimePoint nextDue_{};
    std::vector<std::uint8_t> banner_;
    std::vector<std::string> events_;
};

}  // namespace sim
