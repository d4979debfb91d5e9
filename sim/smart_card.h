// A smart card as the simulated reader's field holds it: applications named by three bytes,
// each with its keys and its files (data files, value files, linear and cyclic record files),
// and the card's session (the selected application and the key it was authenticated with).
// The card checks what it is asked against its files and access rights and answers with one
// of its own error codes; what travels on which reader command is in card_commands.h.
//
// Numbers inside requests (offsets, lengths, values) are the card's: least significant byte
// first. An access-rights nibble names the key that may do something, 0xE anybody, 0xF nobody.
//
// Thread-safety: none; the Simulator's lock guards the engine that owns it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

namespace sim {

// The card's error codes (0x00 is success).
namespace card_error {
constexpr std::uint8_t kOk = 0x00;
constexpr std::uint8_t kOutOfMemory = 0x0E;
constexpr std::uint8_t kIllegalCommand = 0x1C;
constexpr std::uint8_t kIntegrity = 0x1E;
constexpr std::uint8_t kNoSuchKey = 0x40;
constexpr std::uint8_t kLength = 0x7E;
constexpr std::uint8_t kPermissionDenied = 0x9D;
constexpr std::uint8_t kParameter = 0x9E;
constexpr std::uint8_t kApplicationNotFound = 0xA0;
constexpr std::uint8_t kAuthentication = 0xAE;
constexpr std::uint8_t kBoundary = 0xBE;
constexpr std::uint8_t kDuplicate = 0xDE;
constexpr std::uint8_t kFileNotFound = 0xF0;
}  // namespace card_error

using CardBytes = std::vector<std::uint8_t>;
using ApplicationId = std::array<std::uint8_t, 3>;

// An answer of the card: its error code and, on success, its data.
struct CardAnswer {
    std::uint8_t error = card_error::kOk;
    CardBytes data;
};

struct CardKey {
    CardBytes value;
    std::uint8_t version = 0;
};

struct CardFile {
    enum class Kind { kData, kValue, kLinearRecords, kCyclicRecords };
    static constexpr std::uint8_t kFree = 0x0E;

    Kind kind = Kind::kData;
    std::uint8_t communication = 0;
    // As the card sends them: read-and-write key << 4 | change key, read key << 4 | write key.
    std::array<std::uint8_t, 2> access{0xEE, 0xEE};
    CardBytes data;  // a data file's contents
    std::int32_t value = 0;
    std::int32_t lowerLimit = 0;
    std::int32_t upperLimit = 0;
    bool limitedCredit = false;
    std::size_t recordSize = 0;
    std::size_t maxRecords = 0;
    std::vector<CardBytes> records;  // oldest first

    std::uint8_t readKey() const { return access[1] >> 4; }
    std::uint8_t writeKey() const { return access[1] & 0x0F; }
    std::uint8_t readWriteKey() const { return access[0] >> 4; }
    std::uint8_t changeKey() const { return access[0] & 0x0F; }
};

struct CardApplication {
    // Bit 2: files may be created and deleted without authentication.
    static constexpr std::uint8_t kFreeCreate = 0x04;

    std::uint8_t keySettings = 0x0F;
    std::vector<CardKey> keys;
    std::map<std::uint8_t, CardFile> files;
    CardBytes name;
};

class SmartCard {
public:
    enum class ValueChange { kCredit, kLimitedCredit, kDebit };

    // A card with its master application only; its key 0 is `masterKey`.
    explicit SmartCard(CardBytes masterKey);
    // The card that --tag card: puts in the field: every key 16 zero bytes; application
    // 01 00 00 with two keys and file 0 (32-byte data file), file 1 (value file, 0 to 1000,
    // value 100) and file 2 (linear record file, 4 records of 8 bytes), all of key 0.
    static SmartCard Sample();
    static constexpr ApplicationId kMasterApplication{0, 0, 0};
    static constexpr ApplicationId kSampleApplication{0x01, 0x00, 0x00};
    // What the card can hold: file contents, values, records, and 32 bytes per application.
    static constexpr std::size_t kMemoryBytes = 4096;

    // The session.
    std::uint8_t Select(const ApplicationId& id);
    std::uint8_t Authenticate(std::uint8_t keyNumber, const CardBytes& key);
    const ApplicationId& selected() const { return selected_; }
    std::optional<std::uint8_t> authenticatedKey() const { return authenticated_; }

    // Files of the selected application.
    CardAnswer ReadData(std::uint8_t file, std::size_t offset, std::size_t length) const;
    std::uint8_t WriteData(std::uint8_t file, std::size_t offset, const CardBytes& data);
    // `count` records of `size` bytes from the `offset`-th oldest (count 0: all from there).
    CardAnswer ReadRecords(std::uint8_t file, std::size_t offset, std::size_t count,
                           std::size_t size) const;
    // Writes into the next record (a new one; a cyclic file drops its oldest when full).
    std::uint8_t WriteRecord(std::uint8_t file, std::size_t offset, const CardBytes& data);
    std::uint8_t ClearRecords(std::uint8_t file);
    CardAnswer GetValue(std::uint8_t file) const;
    std::uint8_t ChangeValue(std::uint8_t file, ValueChange change, std::int32_t amount);
    std::uint8_t ChangeFileSettings(std::uint8_t file, std::uint8_t communication,
                                    const std::array<std::uint8_t, 2>& access);
    std::uint8_t CreateFile(std::uint8_t number, CardFile file);
    std::uint8_t DeleteFile(std::uint8_t file);
    CardAnswer FileIds() const;
    CardAnswer FileSettings(std::uint8_t file) const;

    // Keys of the selected application. Changing another key than the one authenticated
    // needs its old value too.
    std::uint8_t ChangeKey(std::uint8_t keyNumber, const CardBytes& newKey, const CardBytes& oldKey,
                           std::uint8_t version);
    std::uint8_t ChangeKeySettings(std::uint8_t settings);
    CardAnswer KeySettings() const;
    CardAnswer KeyVersion(std::uint8_t keyNumber) const;

    // Applications (from the master application).
    std::uint8_t CreateApplication(const ApplicationId& id, std::uint8_t keySettings,
                                   std::uint8_t keyCount, CardBytes name);
    std::uint8_t DeleteApplication(const ApplicationId& id);
    // Each application's three bytes, with `withNames` followed by its name's length and name.
    CardAnswer ApplicationIds(bool withNames) const;
    std::uint8_t Format();
    CardAnswer FreeMemory() const;

    std::map<ApplicationId, CardApplication>& applications() { return applications_; }
    const std::map<ApplicationId, CardApplication>& applications() const { return applications_; }

private:
    enum class Right { kRead, kWrite, kReadOrWrite, kReadWrite, kChange };
    CardApplication& current() { return applications_.at(selected_); }
    const CardApplication& current() const { return applications_.at(selected_); }
    // The selected application's file `number` if the session holds `right` on it and it is
    // of one of `kinds` (empty: any); else null, with the card's error.
    using Kinds = std::initializer_list<CardFile::Kind>;
    CardFile* Allowed(std::uint8_t number, Right right, Kinds kinds, std::uint8_t* error);
    const CardFile* Allowed(std::uint8_t number, Right right, Kinds kinds,
                            std::uint8_t* error) const;
    bool AuthenticatedWith(std::uint8_t keyNumber) const;
    bool MasterAuthenticated() const;
    std::size_t UsedBytes() const;

    std::map<ApplicationId, CardApplication> applications_;
    ApplicationId selected_ = kMasterApplication;
    std::optional<std::uint8_t> authenticated_;
};

}  // namespace sim
