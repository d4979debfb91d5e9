// The transponders in the simulated reader's field and the reader commands that reach them:
// the ISO host commands (0xB0), the manufacturer commands (0xB1, 0xB5), the second host set
// (0xB2), the RF reset (0x69), halt, quiet and EAS (0x18, 0x1A to 0x1C), the buffered-read
// records (0x21, 0x22, filled by 0x35 and managed by 0x31 to 0x33), the channel analysis
// (0x68), the output records (0x72), and the EPC and custom UHF commands (0xB3, 0xB4) of
// EPC Class 1 Gen 2 tags (epc_commands.h).
//
// Tags come from the --tag option ("iso15693:<16 hex digits>", "iso14443a:<14 hex digits>",
// "epc:<24 hex digits>", "epcgen2:<EPC hex>[:<TID hex>]", "card:<14 hex digits>": an ISO
// 14443-A tag that carries the sample smart card of SmartCard::Sample) or from AddTag. An EPC
// Class 1 Gen 2 tag given with its TID reports EPC and TID in an inventory, one without it
// reports its EPC. Each request is checked for its layout (the UID present or not, the
// lengths); a wrong one is answered 0x81.
//
// Thread-safety: none; the Simulator's lock guards the engine that owns it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/epc_gen2_tag.h"
#include "sim/reader_command.h"
#include "sim/smart_card.h"

namespace sim {

class SimulatedReader;

// Statuses of the transponder commands.
constexpr std::uint8_t kStatusNoTransponder = 0x01;
constexpr std::uint8_t kStatusBlockError = 0x03;
constexpr std::uint8_t kStatusNoValidData = 0x92;
constexpr std::uint8_t kStatusMoreData = 0x94;
constexpr std::uint8_t kStatusIsoError = 0x95;
// The ISO error byte of a block that the tag does not have.
constexpr std::uint8_t kIsoErrorBlockUnavailable = 0x10;

inline Reply FieldReply(std::uint8_t status, std::vector<std::uint8_t> data = {}) {
    return Reply{status, std::move(data), false};
}

struct SimTag {
    enum class Kind { kIso15693, kIso14443A, kEpc, kEpcGen2 };

    Kind kind = Kind::kIso15693;
    // ISO 15693: 8 bytes; ISO 14443-A: 7 bytes; EPC: 12 bytes (type 0x06); EPC Class 1 Gen 2
    // (type 0x84): none, its banks hold EPC and TID.
    std::vector<std::uint8_t> uid;
    EpcGen2Memory gen2;
    std::uint8_t dsfid = 0;
    std::uint8_t afi = 0;
    std::uint8_t icReference = 0x01;
    std::uint8_t blockSize = 4;
    // Blocks in the transponder's own byte order, blockSize bytes each.
    std::vector<std::uint8_t> blocks;
    std::vector<std::uint8_t> locked;  // one flag per block
    std::array<std::array<std::uint8_t, 4>, 4> configWords{};
    std::array<std::uint8_t, 6> cardInfo{0x00, 0x04, 0x08, 0x88, 0x00, 0x00};
    std::uint8_t rssi = 0xC8;
    std::optional<SmartCard> card;  // ISO 14443-A: the smart card it carries (card_commands.h)
    bool quiet = false;
    bool selected = false;

    int blockCount() const {
        return blockSize == 0 ? 0 : static_cast<int>(blocks.size()) / blockSize;
    }
    // The serial number as the reader's ISO table keeps it (14443-A: a 0 byte before the UID).
    std::vector<std::uint8_t> SerialNumber() const;
    // The inventory record, plain or flagged (with one RSSI entry).
    std::vector<std::uint8_t> InventoryRecord(bool flagged) const;
};

// A tag of `kind` with `uid` and its memory: ISO 15693 28 blocks of 4 bytes, ISO 14443-A 64
// blocks of 16 bytes, EPC none.
SimTag MakeTag(SimTag::Kind kind, std::vector<std::uint8_t> uid);
// An EPC Class 1 Gen 2 tag; with `reportTid` its inventory reports EPC and TID.
SimTag MakeEpcGen2Tag(std::span<const std::uint8_t> epc, std::span<const std::uint8_t> tid,
                      bool reportTid);
// A tag from the text of --tag; nullopt for a bad one.
std::optional<SimTag> ParseTag(const std::string& text);

// Groups of a buffered-read record (the data selector: the first data-flags byte, and for
// 0x22 the second one, which bit 7 of the first announces), and what the reader itself
// reports in the groups that do not come from the tag.
struct DataSelector {
    static constexpr std::uint8_t kIdentifier = 0x01;
    static constexpr std::uint8_t kData = 0x02;
    static constexpr std::uint8_t kAntenna = 0x10;
    static constexpr std::uint8_t kTime = 0x20;
    static constexpr std::uint8_t kDate = 0x40;
    static constexpr std::uint8_t kInputEvents = 0x01;  // second byte
    static constexpr std::uint8_t kMacAddress = 0x02;
    static constexpr std::uint8_t kAfi = 0x04;
    static constexpr std::uint8_t kAntennaExtension = 0x08;
    static constexpr std::uint8_t kRssi = 0x10;
    static constexpr std::uint8_t kDirection = 0x20;

    std::uint8_t flags = kIdentifier;
    std::uint8_t firstBlock = 0;  // with kData: the blocks that each record carries
    std::uint8_t blockCount = 1;
    std::uint8_t flags2 = 0;
    std::uint8_t antenna = 0x05;
    std::vector<std::uint8_t> antennaExtension = {0x12, 0x34, 0xE1, 0xE2, 0, 0, 0, 0};
    std::vector<std::uint8_t> inputEvents = {0x81, 0x82};
    std::vector<std::uint8_t> macAddress = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    std::vector<std::uint8_t> afiGroup = {0xA5, 0x03, 0xF1, 0xF2, 0xF3};
    // A count and entries of antenna, RSSI, a 16-bit value and two bytes.
    std::vector<std::uint8_t> rssiList = {0x02, 0x01, 0xC8, 0x01, 0x02, 0x00, 0x00,
                                          0x02, 0xB4, 0x03, 0x04, 0x00, 0x00};
    std::uint8_t direction = 0x09;
};

class TransponderField {
public:
    // Plugs the field's commands into `reader`.
    void Register(SimulatedReader& reader);

    void AddTag(SimTag tag) { tags_.push_back(std::move(tag)); }
    std::vector<SimTag>& tags() { return tags_; }
    const std::vector<SimTag>& tags() const { return tags_; }
    // The tag whose serial number (as the reader keeps it) is `serialNumber`, or null.
    const SimTag* FindTag(const std::vector<std::uint8_t>& serialNumber) const;

    // At most this many inventory records (or mode-4 channel entries) go into one answer; the
    // rest follow the next request, after an answer with status 0x94.
    void SetRecordsPerAnswer(int count) { recordsPerAnswer_ = count; }
    DataSelector& selector() { return selector_; }
    // The records of the buffer (0x35 fills it, 0x33 and 0x32 empty it).
    int BufferedRecords() const { return static_cast<int>(buffer_.size()); }
    // The last output records of 0x72.
    const std::vector<std::uint8_t>& outputRecords() const { return outputRecords_; }

    Reply IsoCommand(const Command& command);
    Reply CustomCommand(const Command& command);
    Reply IsoCommandB2(const Command& command);
    Reply CustomCommandB5(const Command& command);
    Reply RfReset();
    Reply SoftwareTrigger(const Command& command);
    Reply BufferInfo() const;
    // 0x32 and 0x33: the buffer is emptied.
    Reply ClearBuffer(const Command& command);
    Reply ReadBuffer(const Command& command);
    // What a reader in notification mode sends as 0x22: the records of the tags in the field,
    // laid out as the 0x22 answer; status 0x92 without data for an empty field.
    Reply NotificationRecords() const;
    Reply ChannelAnalysis(const Command& command);
    Reply SetOutputRecords(const Command& command);

private:
    struct Addressed;
    // The tag that an address mode names, and where the request goes on after it.
    Addressed Address(std::span<const std::uint8_t> request, std::size_t uidAt, bool withLength);
    Reply Inventory(std::span<const std::uint8_t> request);
    Reply Blocks(std::span<const std::uint8_t> request);
    Reply SystemInformation(std::span<const std::uint8_t> request);
    Reply Select(std::span<const std::uint8_t> request);
    std::vector<std::uint8_t> BufferRecord(const SimTag& tag, bool withLength) const;
    // Data flags, the record count and the records of `tags` (0x22 with `withLength`).
    std::vector<std::uint8_t> BufferData(std::span<const SimTag> tags, bool withLength) const;

    std::vector<SimTag> tags_;
    int recordsPerAnswer_ = 255;
    std::vector<std::vector<std::uint8_t>> pendingRecords_;  // after an answer 0x94
    bool pendingFlagged_ = false;
    DataSelector selector_;
    std::vector<SimTag> buffer_;  // copies, as the tags were when 0x35 read them
    std::vector<std::uint8_t> pendingChannelEntries_;
    std::vector<std::uint8_t> outputRecords_;
};

}  // namespace sim
