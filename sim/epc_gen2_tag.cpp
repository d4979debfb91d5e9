/*
 * Builds and reads the byte banks of a simulated Gen 2 tag. Make lays out the four banks from an
 * EPC and a TID that ValidWords has accepted, and DefaultTid supplies the TID when none was given.
 * The protocol-control word that Make writes is what Epc, Identifier and IdentifierRecord later
 * read back to size the EPC. Read and Write address a bank by byte offset and refuse a range that
 * runs past the bank's end, changing nothing.
 */
#include "sim/epc_gen2_tag.h"

#include <algorithm>

namespace sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The TID class of EPC Class 1 Gen 2 transponders, and a maker and model of our own.
constexpr std::uint8_t kDefaultTidHead[] = {0xE2, 0x80, 0x11, 0x30};
// Eight serial bytes follow the four head bytes, so the TID is 12 bytes.
constexpr std::size_t kDefaultTidSerial = 8;

}  // namespace

bool EpcGen2Memory::ValidWords(std::span<const std::uint8_t> bytes, std::size_t maxBytes) {
    return !bytes.empty() && bytes.size() % 2 == 0 && bytes.size() <= maxBytes;
}

EpcGen2Memory EpcGen2Memory::Make(std::span<const std::uint8_t> epc,
                                  std::span<const std::uint8_t> tid) {
    EpcGen2Memory memory;
    memory.banks[kReservedBank].assign(kReservedBytes, 0);
    // The word count goes into the top five bits of the protocol-control word's first byte: a
    // 12-byte EPC is 6 words, and 6 << 3 = 0x30.
    Bytes& epcBank = memory.banks[kEpcBank];
    // CRC word (not computed: the reader never reports it), then the protocol-control word.
    epcBank = {0x00, 0x00, static_cast<std::uint8_t>((epc.size() / 2) << 3), 0x00};
    epcBank.insert(epcBank.end(), epc.begin(), epc.end());
    memory.banks[kTidBank].assign(tid.begin(), tid.end());
    memory.banks[kUserBank].assign(kUserBytes, 0);
    return memory;
}

std::vector<std::uint8_t> EpcGen2Memory::DefaultTid(std::span<const std::uint8_t> epc) {
    Bytes tid(std::begin(kDefaultTidHead), std::end(kDefaultTidHead));
    // The serial part repeats the EPC's last bytes, so that tags of different EPCs differ.
    Bytes serial(kDefaultTidSerial, 0);
    // Up to eight of the EPC's last bytes are copied, right-aligned. A 4-byte EPC leaves the
    // serial's first four bytes zero.
    const std::size_t count = std::min(epc.size(), kDefaultTidSerial);
    std::copy(epc.end() - static_cast<std::ptrdiff_t>(count), epc.end(),
              serial.end() - static_cast<std::ptrdiff_t>(count));
    tid.insert(tid.end(), serial.begin(), serial.end());
    return tid;
}

std::array<std::uint8_t, 2> EpcGen2Memory::ProtocolControl() const {
    const Bytes& bank = banks[kEpcBank];
    if (bank.size() < kEpcOffset) {
        return {};
    }
    return {bank[2], bank[3]};
}

std::vector<std::uint8_t> EpcGen2Memory::Epc() const {
    const Bytes& bank = banks[kEpcBank];
    if (bank.size() < kEpcOffset) {
        return {};
    }
    // With pc[0] = 0x30 the length is 2 * 6 = 12 bytes; a bank with fewer bytes after offset 4
    // cuts it short.
    const std::size_t length =
        std::min<std::size_t>(2 * (ProtocolControl()[0] >> 3), bank.size() - kEpcOffset);
    return Bytes(bank.begin() + kEpcOffset,
                 bank.begin() + static_cast<std::ptrdiff_t>(kEpcOffset + length));
}

std::vector<std::uint8_t> EpcGen2Memory::Identifier() const {
    Bytes identifier = Epc();
    if (reportTid) {
        identifier.insert(identifier.end(), Tid().begin(), Tid().end());
    }
    return identifier;
}

std::vector<std::uint8_t> EpcGen2Memory::IdentifierRecord() const {
    const Bytes identifier = Identifier();
    const auto pc = ProtocolControl();
    // The length byte counts the protocol-control word too: a 12-byte EPC without a TID gives 01
    // 0E pc0 pc1 and then the EPC.
    Bytes record{reportTid ? kIdentifierEpcAndTid : kIdentifierEpc,
                 static_cast<std::uint8_t>(pc.size() + identifier.size()), pc[0], pc[1]};
    record.insert(record.end(), identifier.begin(), identifier.end());
    return record;
}

std::optional<std::vector<std::uint8_t>> EpcGen2Memory::Read(std::uint8_t bank, std::size_t offset,
                                                             std::size_t count) const {
    // Offset is tested before the subtraction, so size - offset cannot wrap; an offset equal to
    // the size with count 0 yields an empty vector.
    if (bank >= banks.size() || offset > banks[bank].size() ||
        count > banks[bank].size() - offset) {
        return std::nullopt;
    }
    const auto start = banks[bank].begin() + static_cast<std::ptrdiff_t>(offset);
    return Bytes(start, start + static_cast<std::ptrdiff_t>(count));
}

bool EpcGen2Memory::Write(std::uint8_t bank, std::size_t offset,
                          std::span<const std::uint8_t> data) {
    if (bank >= banks.size() || bank == kTidBank || offset > banks[bank].size() ||
        data.size() > banks[bank].size() - offset) {
        return false;
    }
    std::ranges::copy(data, banks[bank].begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

}  // namespace sim
