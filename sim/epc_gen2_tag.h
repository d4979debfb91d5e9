// The memory of a simulated EPC Class 1 Gen 2 transponder (transponder type 0x84): its four
// banks as the air interface numbers them (0 reserved: kill and access passwords, 1 EPC: CRC,
// protocol-control word and EPC, 2 TID, 3 user), kept in air order (most significant byte of
// each word first), and the identifier it reports in an inventory: the EPC, or the EPC
// followed by the TID.
//
// Thread-safety: a plain value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

struct EpcGen2Memory {
    static constexpr std::uint8_t kReservedBank = 0;
    static constexpr std::uint8_t kEpcBank = 1;
    static constexpr std::uint8_t kTidBank = 2;
    static constexpr std::uint8_t kUserBank = 3;
    static constexpr std::size_t kReservedBytes = 8;
    static constexpr std::size_t kUserBytes = 64;
    // The protocol-control word counts the EPC in 5 bits of 16-bit words.
    static constexpr std::size_t kMaxEpcBytes = 62;
    static constexpr std::size_t kMaxTidBytes = 64;
    // The EPC bank's CRC and protocol-control words.
    static constexpr std::size_t kEpcOffset = 4;
    // Identifier types of an inventory record.
    static constexpr std::uint8_t kIdentifierEpc = 1;
    static constexpr std::uint8_t kIdentifierEpcAndTid = 2;

    // True for an EPC or TID of whole words, at least one, at most `maxBytes`.
    static bool ValidWords(std::span<const std::uint8_t> bytes, std::size_t maxBytes);
    // A tag with `epc` and `tid`, both valid.
    static EpcGen2Memory Make(std::span<const std::uint8_t> epc, std::span<const std::uint8_t> tid);
    // The TID that a tag given without one carries.
    static std::vector<std::uint8_t> DefaultTid(std::span<const std::uint8_t> epc);

    std::array<std::uint8_t, 2> ProtocolControl() const;
    // The EPC as long as the protocol-control word says (bounded by the bank).
    std::vector<std::uint8_t> Epc() const;
    const std::vector<std::uint8_t>& Tid() const { return banks[kTidBank]; }
    // What an inventory reports: the EPC, or with `reportTid` the EPC followed by the TID.
    std::vector<std::uint8_t> Identifier() const;
    // The identifier part of an inventory or buffered-read record: identifier type, length
    // (protocol-control word and identifier), protocol-control word, identifier.
    std::vector<std::uint8_t> IdentifierRecord() const;

    // `count` bytes of `bank` from byte `offset`, or nullopt when they are not all there.
    std::optional<std::vector<std::uint8_t>> Read(std::uint8_t bank, std::size_t offset,
                                                  std::size_t count) const;
    // Writes `data` into `bank` from byte `offset`; false (nothing written) when it does not
    // fit or the bank is the TID, which is locked for good.
    bool Write(std::uint8_t bank, std::size_t offset, std::span<const std::uint8_t> data);

    std::array<std::vector<std::uint8_t>, 4> banks;
    // The inventory reports the EPC followed by the TID (identifier type 2).
    bool reportTid = false;
};

}  // namespace sim
