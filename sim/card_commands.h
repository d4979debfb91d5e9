// The reader commands that reach the cards of the simulated reader's field:
//   0xC1  one smart-card command, with the reader's own application selection and
//         authentication: card command, mode, application (3 bytes), the index of the
//         reader's key, then the command's data (its first byte, where it has one, is the card
//         key the reader authenticates with; key 0 otherwise).
//   0xC3  one smart-card command within the card's session (0x5A selects an application,
//         0xFA authenticates): card command, mode, with mode bit 0 two bytes more, then the
//         command's data.
//   0xC2  16-byte blocks of the card (the memory of the ISO 14443-A tag): reads, writes,
//         value blocks (increment, decrement, transfer, restore) and the authentication steps,
//         which the simulated card accepts.
//   0xA3  writes a key into the reader's key memory, which 0xC1 and 0xC3 authenticate with:
//         mode, key index, key type, key length (at most 24), the key.
// The card is the selected ISO 14443-A tag, or else the first one in the field that is not
// quiet; 0xC1 and 0xC3 need one that carries a smart card (--tag card:UID). Without one the
// answer is 0x01. A request whose length does not match its command's layout is 0x81; an
// unknown card command is refused with the card's illegal-command error. When the
// card refuses, the status is 0x97 with three bytes: the card's error code (SmartCard's
// card_error), the card command, and the step that failed (1 the application's selection,
// 2 the authentication, 3 the command).
//
// Values, offsets and lengths of the card travel least significant byte first; the fields
// that the reader passes on as they are stored (access rights, file sizes, limits) are in the
// card's order too. The mode-bit-0 forms of 0xC4 and 0xFA (diversified keys) are checked for
// their layout; the simulated card has no diversified keys, so 0xFA authenticates with the
// reader's key as it is and 0xC4 is refused.
//
// Thread-safety: none; the Simulator's lock guards the engine that owns it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "sim/reader_command.h"
#include "sim/smart_card.h"

namespace sim {

class SimulatedReader;
class TransponderField;
struct SimTag;

constexpr std::uint8_t kStatusCardError = 0x97;

class CardCommands {
public:
    // The steps of a command that a refusal names.
    static constexpr std::uint8_t kStepSelect = 0x01;
    static constexpr std::uint8_t kStepAuthenticate = 0x02;
    static constexpr std::uint8_t kStepCommand = 0x03;

    explicit CardCommands(TransponderField& field) : field_(field) {}

    Reply ManagedCommand(const Command& command);  // 0xC1
    Reply SessionCommand(const Command& command);  // 0xC3
    Reply BlockCommand(const Command& command);    // 0xC2
    Reply WriteReaderKey(const Command& command);  // 0xA3

    const std::map<std::uint8_t, CardBytes>& readerKeys() const { return readerKeys_; }

private:
    SimTag* CardTag();

    TransponderField& field_;
    std::map<std::uint8_t, CardBytes> readerKeys_;
    // The value of the last increment, decrement or restore of 0xC2, until it is transferred.
    std::optional<std::int32_t> transferValue_;
};

// Plugs 0xA3 and 0xC1 to 0xC3 into `reader`, for the cards of `field`.
void RegisterCardCommands(SimulatedReader& reader, TransponderField& field);

}  // namespace sim
