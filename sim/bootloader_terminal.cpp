/*
 * Runs the simulated bootloader terminal as a state machine. Feed hands each byte either to
 * command-line editing in kCommand or to the package receiver in kArmed and kPackages. Tick emits
 * what falls due in kArmed (NCG bytes) and in kFlashing (the flash text). Feed sets nextDue_ on
 * entering those two states, and NextDue exposes it so the caller knows when to call Tick. Every
 * answer a fault may change first asks Take, which uses the matching fault up hit by hit. A new
 * terminal is kOff and drops all input until Start.
 */
#include "sim/bootloader_terminal.h"

#include <algorithm>
#include <initializer_list>

namespace sim {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kSoh = 0x01;
constexpr std::uint8_t kEot = 0x04;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kNcg = 'C';
constexpr std::size_t kPackageData = 128;
constexpr std::size_t kPackageSize = kPackageData + 5;
// A command line longer than this is forgotten.
constexpr std::size_t kLineLimit = 64;

constexpr char kBanner[] = "\r\nVORN Bootloader V1.02\r\n";
constexpr char kFlashed[] = "\r\nFlash programmed\r\n>";
constexpr char kCanceled[] = "Transfer canceled by reader\r\n";

// The terminal types of the readers whose RF controller has no flash loader of its own.
constexpr std::uint32_t kTerminalTypes[] = {11, 12, 31, 32, 33, 41, 44, 60, 61, 71, 72,
                                            73, 74, 75, 76, 78, 80, 81, 88, 94, 121};

void Append(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// CRC-16/XMODEM: polynomial 0x1021, start 0, most significant bit first.
std::uint16_t XmodemCrc(std::span<const std::uint8_t> data) {
    // Worked example: the single byte 0x01 gives 0x0100, and eight shifts move that bit out with
    // one XOR at the last step, giving 0x1021. The shifts happen in int, and the cast drops bit
    // 16.
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : data) {
        crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Type 92 depends only on the bootloader page: ServesType(92, true) is false and ServesType(92,
// false) is true. Every other type is served only if it is listed, whatever the flag says.
bool BootloaderTerminal::ServesType(std::uint32_t type, bool hasBootloaderPage) {
    if (type == 92) {
        return !hasBootloaderPage;
    }
    return std::find(std::begin(kTerminalTypes), std::end(kTerminalTypes), type) !=
           std::end(kTerminalTypes);
}

// Clears the line and transfer buffers but keeps faults_, events_ and the last image_, so faults
// added before a start apply to it and events accumulate across starts.
void BootloaderTerminal::Start() {
    state_ = State::kCommand;
    line_.clear();
    package_.clear();
    loose_.clear();
    banner_.clear();
    Append(banner_, kBanner);
}

// Unlike Take, this consumes nothing, so a kNoPrompt fault suppresses prompts until ClearFaults,
// whatever its count.
bool BootloaderTerminal::Has(TerminalFaultKind kind) const {
    return std::any_of(faults_.begin(), faults_.end(),
                       [&](const TerminalFault& fault) { return fault.kind == kind; });
}

std::optional<TerminalFault> BootloaderTerminal::Take(TerminalFaultKind kind, int package) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // A fault with package 0 matches any package, but a fault for a given package never
        // matches a call made with the default package 0.
        if (it->kind != kind || (it->package != 0 && it->package != package)) {
            continue;
        }
        const TerminalFault hit = *it;
        // Only a positive count is used up: a count of 2 hits twice and is then erased, while -1
        // or 0 never reaches the erase. hit is copied first, so the caller sees the count before
        // this hit.
        if (it->count > 0 && --it->count == 0) {
            faults_.erase(it);
        }
        return hit;
    }
    return std::nullopt;
}

TerminalOutput BootloaderTerminal::Feed(std::span<const std::uint8_t> bytes, bool serial,
                                        TimePoint now) {
    TerminalOutput out;
    for (const std::uint8_t c : bytes) {
        if (out.reboot) {
            break;  // the reader is gone
        }
        const State before = state_;
        if (state_ == State::kCommand) {
            TypeCharacter(c, serial, out);
        } else if (state_ == State::kArmed || state_ == State::kPackages) {
            TransferByte(c, out);
        }
        // Nothing is read while the flash is written or the reader is off.
        if (state_ != before && state_ == State::kArmed) {
            // Only entering kArmed or kFlashing sets the deadline. Arm has already sent one 'C',
            // so the next is due terminalNcgMs later, and the move from kArmed to kPackages leaves
            // nextDue_ unchanged.
            nextDue_ = now + std::chrono::milliseconds(options_.terminalNcgMs);
        } else if (state_ != before && state_ == State::kFlashing) {
            nextDue_ = now + std::chrono::milliseconds(options_.terminalFlashMs);
        }
    }
    return out;
}

void BootloaderTerminal::Prompt(TerminalOutput& out) {
    if (!Has(TerminalFaultKind::kNoPrompt)) {
        out.bytes.push_back('>');
    }
}

void BootloaderTerminal::TypeCharacter(std::uint8_t c, bool serial, TerminalOutput& out) {
    if (c == kCr) {
        Append(out.bytes, "\r\n");
        const std::string command = line_;
        line_.clear();
        RunCommand(command, out);
        return;
    }
    if (c == kEot) {
        // An end of transfer after the reader cancelled it: acknowledged, nothing to flash.
        EndTransfer(out);
        // EndTransfer still moves to kFlashing, so the flash text and prompt follow after
        // terminalFlashMs, just without an image.
        out.image.reset();
        return;
    }
    if (c < 0x20 || c >= 0x7F) {
        return;
    }
    line_.push_back(static_cast<char>(c));
    // The 65th character empties the line and the typed text starts over, yet that character is
    // still echoed below.
    if (line_.size() > kLineLimit) {
        line_.clear();
    }
    if (serial) {
        const auto lost = std::find_if(faults_.begin(), faults_.end(), [](const auto& fault) {
            return fault.kind == TerminalFaultKind::kLostEcho;
        });
        // Only the first kLostEcho fault is checked, and only when the line equals its word at
        // this character. The lost echo is therefore that of the character completing the word,
        // and Take runs only then.
        const bool lose =
            lost != faults_.end() && line_ == (lost->text.empty() ? "RESET" : lost->text);
        if (!lose || !Take(TerminalFaultKind::kLostEcho)) {
            out.bytes.push_back(c);
        }
    }
    if (EndsWith(line_, "CAN")) {
        line_.clear();  // "CAN" drops what was typed
    } else if (!serial && (line_ == "FLASHALL" || line_ == "RESET")) {
        const std::string command = line_;
        line_.clear();
        RunCommand(command, out);
    }
}

void BootloaderTerminal::RunCommand(const std::string& command, TerminalOutput& out) {
    if (command == "FLASHALL" || command == "RESET") {
        events_.push_back(command);
    }
    if (command == "FLASHALL") {
        if (const auto error = Take(TerminalFaultKind::kError)) {
            Append(out.bytes, error->text.empty() ? "ERROR" : error->text);
            Append(out.bytes, "\r\n");
            Prompt(out);
            return;
        }
        Arm(out);
        return;
    }
    if (command == "RESET") {
        // The reader goes down at once: not even the line end goes out.
        out.bytes.clear();
        out.reboot = true;
        state_ = State::kOff;
        return;
    }
    if (!command.empty()) {
        Append(out.bytes, "Unknown command\r\n");
    }
    Prompt(out);
}

void BootloaderTerminal::Arm(TerminalOutput& out) {
    state_ = State::kArmed;
    image_.clear();
    packages_ = 0;
    package_.clear();
    loose_.clear();
    silentNcg_.reset();
    // A fault with empty text makes the wait send nothing instead of 'C'. Each FLASHALL consumes
    // one count of the fault.
    if (const auto silent = Take(TerminalFaultKind::kNoNcg)) {
        silentNcg_ = silent->text;  // it holds for this whole wait
    }
    if (silentNcg_) {
        Append(out.bytes, *silentNcg_);
    } else {
        out.bytes.push_back(kNcg);
    }
}

std::vector<std::uint8_t> BootloaderTerminal::Tick(TimePoint now) {
    std::vector<std::uint8_t> out;
    if (now < nextDue_) {
        return out;
    }
    if (state_ == State::kArmed) {
        if (silentNcg_) {
            Append(out, *silentNcg_);
        } else {
            out.push_back(kNcg);
        }
        nextDue_ = now + std::chrono::milliseconds(options_.terminalNcgMs);
    } else if (state_ == State::kFlashing) {
        // kFlashed ends with its own '>', so kNoPrompt does not suppress this prompt.
        Append(out, kFlashed);
        state_ = State::kCommand;
    }
    return out;
}

std::optional<BootloaderTerminal::TimePoint> BootloaderTerminal::NextDue() const {
    if (state_ == State::kArmed || state_ == State::kFlashing) {
        return nextDue_;
    }
    return std::nullopt;
}

void BootloaderTerminal::TransferByte(std::uint8_t c, TerminalOutput& out) {
    // Once a package has begun, every byte belongs to it, EOT and 'C' included. Staying in
    // kPackages afterwards stops the NCG bytes.
    if (!package_.empty() || c == kSoh) {
        state_ = State::kPackages;
        package_.push_back(c);
        if (package_.size() == kPackageSize) {
            CheckPackage(out);
            package_.clear();
        }
        return;
    }
    if (c == kEot) {
        EndTransfer(out);
        return;
    }
    loose_.push_back(static_cast<char>(c));
    if (EndsWith(loose_, "CAN")) {
        // The program aborts the transfer before it starts again.
        events_.push_back("CAN");
        state_ = State::kCommand;
        line_.clear();
        loose_.clear();
    } else if (loose_.size() > kLineLimit) {
        // Keeps the last two characters, so a "CA" cut by the trim can still complete to "CAN".
        loose_.erase(0, loose_.size() - 2);
    }
}

void BootloaderTerminal::CheckPackage(TerminalOutput& out) {
    const int expected = packages_ + 1;
    // Package numbers wrap at 256 while packages_ does not. After 255 packages, the next expected
    // number is 0x00 and the previous is 0xFF, while faults are matched on the unwrapped expected.
    const auto number = static_cast<std::uint8_t>(expected & 0xFF);
    const auto previous = static_cast<std::uint8_t>(packages_ & 0xFF);
    const std::span<const std::uint8_t> data(package_.data() + 3, kPackageData);
    const std::uint16_t crc = XmodemCrc(data);
    // Number plus complement must give 0xFF in eight bits (0x01 with 0xFE), and the CRC over bytes
    // 3 to 130 must equal bytes 131 and 132, high byte first.
    const bool sound =
        package_[0] == kSoh && static_cast<std::uint8_t>(package_[1] + package_[2]) == 0xFF &&
        package_[kPackageSize - 2] == (crc >> 8) && package_[kPackageSize - 1] == (crc & 0xFF);
    // This is checked before the faults, so a resent package is acknowledged even when a fault
    // targets the next one. The first package has no previous, so a number 0 there is refused
    // below.
    if (sound && packages_ > 0 && package_[1] == previous) {
        out.bytes.push_back(kAck);  // sent again after a lost ACK: kept once
        return;
    }
    // These faults hit before the validity check, so they answer even a damaged package; none of
    // them stores the data or advances packages_.
    if (const auto nak = Take(TerminalFaultKind::kNak, expected)) {
        out.bytes.push_back(kNak);
        return;
    }
    if (const auto can = Take(TerminalFaultKind::kCan, expected)) {
        out.bytes.push_back(kCan);
        out.bytes.push_back(kCan);
        Append(out.bytes, can->text.empty() ? kCanceled : can->text);
        state_ = State::kCommand;
        line_.clear();
        return;
    }
    if (const auto garbage = Take(TerminalFaultKind::kGarbage, expected)) {
        Append(out.bytes, garbage->text.empty() ? "?!" : garbage->text);
        return;
    }
    if (!sound || package_[1] != number) {
        out.bytes.push_back(kNak);
        return;
    }
    image_.insert(image_.end(), data.begin(), data.end());
    ++packages_;
    out.bytes.push_back(kAck);
}

void BootloaderTerminal::EndTransfer(TerminalOutput& out) {
    events_.push_back("EOT");
    // The EOT event is recorded even when unanswered. The state then stays as it was, so another
    // EOT can still end the transfer.
    if (Take(TerminalFaultKind::kEotUnanswered)) {
        return;
    }
    out.bytes.push_back(kAck);
    // A transfer with no accepted package gives an empty image rather than none; image_ is kept
    // until the next Arm.
    out.image = image_;
    state_ = State::kFlashing;
}

}  // namespace sim
