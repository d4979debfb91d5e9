/*
 * Runs the card's commands on a map of applications keyed by three-byte id, always against the
 * application that `selected_` names, reached through current(). Select picks an application and
 * drops any authentication, and Authenticate records which key number the session proved. File
 * commands then go through Allowed, which matches the file's access nibbles against that key.
 * Memory is never stored: UsedBytes recomputes it from the applications and files each time
 * CreateFile or CreateApplication checks it against kMemoryBytes. Multi-byte numbers in answers
 * are appended least significant byte first.
 */
#include "sim/smart_card.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {

using namespace card_error;

// Highest key count CreateApplication accepts after masking its count to the low nibble.
constexpr std::size_t kMaxKeys = 14;
// Memory charged for each application, the master one included.
constexpr std::size_t kApplicationBytes = 32;
constexpr std::size_t kDefaultKeyLength = 16;
// Access nibble that no key satisfies; Allowed uses it to choose between an authentication error
// and a permission error.
constexpr std::uint8_t kNobody = 0x0F;
constexpr std::initializer_list<CardFile::Kind> kRecordKinds = {CardFile::Kind::kLinearRecords,
                                                                CardFile::Kind::kCyclicRecords};

// Appends the low `count` bytes of `value`; 0x012345 with count 3 gives 45 23 01, and a negative
// int32 cast here gives its two's-complement bytes, so -1 becomes FF FF FF FF.
void AppendLsbFirst(CardBytes& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// First byte of FileSettings' answer; a data file falls through to the default case.
std::uint8_t KindCode(CardFile::Kind kind) {
    switch (kind) {
        case CardFile::Kind::kValue:
            return 0x02;
        case CardFile::Kind::kLinearRecords:
            return 0x03;
        case CardFile::Kind::kCyclicRecords:
            return 0x04;
        default:
            return 0x00;
    }
}

bool IsRecordFile(const CardFile& file) {
    return file.kind == CardFile::Kind::kLinearRecords ||
           file.kind == CardFile::Kind::kCyclicRecords;
}

// Memory charged for a file: a data file its current size, a value file 4, a record file its full
// capacity whatever it holds, so 8-byte records times 4 gives 32.
std::size_t FileBytes(const CardFile& file) {
    switch (file.kind) {
        case CardFile::Kind::kData:
            return file.data.size();
        case CardFile::Kind::kValue:
            return 4;
        default:
            return file.recordSize * file.maxRecords;
    }
}

}  // namespace

SmartCard::SmartCard(CardBytes masterKey) {
    CardApplication master;
    master.keySettings = 0x0F;
    // Master key is key 0, version 0.
    master.keys.push_back(CardKey{std::move(masterKey), 0});
    applications_[kMasterApplication] = std::move(master);
}

SmartCard SmartCard::Sample() {
    const CardBytes zeroKey(kDefaultKeyLength, 0);
    SmartCard card(zeroKey);
    CardApplication application;
    application.keySettings = 0x0F;
    application.keys = {CardKey{zeroKey, 0}, CardKey{zeroKey, 0}};
    // Both access bytes zero make every nibble key 0, so each right on these files needs
    // authentication with key 0. With the master application this sample uses 132 bytes: 32 + 32 +
    // 32 + 4 + 32.
    const std::array<std::uint8_t, 2> keyZero{0x00, 0x00};
    CardFile data;
    data.access = keyZero;
    data.data.assign(32, 0);
    application.files[0] = data;
    CardFile value;
    value.kind = CardFile::Kind::kValue;
    value.access = keyZero;
    value.upperLimit = 1000;
    value.value = 100;
    value.limitedCredit = true;
    application.files[1] = value;
    CardFile records;
    records.kind = CardFile::Kind::kLinearRecords;
    records.access = keyZero;
    records.recordSize = 8;
    records.maxRecords = 4;
    application.files[2] = records;
    card.applications_[kSampleApplication] = std::move(application);
    return card;
}

std::uint8_t SmartCard::Select(const ApplicationId& id) {
    // An unknown id leaves both the selection and the authentication as they were.
    if (!applications_.contains(id)) {
        return kApplicationNotFound;
    }
    selected_ = id;
    authenticated_.reset();
    return kOk;
}

std::uint8_t SmartCard::Authenticate(std::uint8_t keyNumber, const CardBytes& key) {
    // Cleared first so a failed attempt leaves the session unauthenticated.
    authenticated_.reset();
    const CardApplication& application = current();
    if (keyNumber >= application.keys.size()) {
        return kNoSuchKey;
    }
    // Byte-for-byte comparison, so a key of a different length never matches.
    if (application.keys[keyNumber].value != key) {
        return kAuthentication;
    }
    authenticated_ = keyNumber;
    return kOk;
}

bool SmartCard::AuthenticatedWith(std::uint8_t keyNumber) const {
    // The free nibble grants the right even with no authentication; an empty optional never equals
    // a key number.
    return keyNumber == CardFile::kFree || authenticated_ == keyNumber;
}

bool SmartCard::MasterAuthenticated() const {
    return selected_ == kMasterApplication && authenticated_ == 0;
}

const CardFile* SmartCard::Allowed(std::uint8_t number, Right right, Kinds kinds,
                                   std::uint8_t* error) const {
    // A missing file is reported before any rights check.
    const auto found = current().files.find(number);
    if (found == current().files.end()) {
        *error = kFileNotFound;
        return nullptr;
    }
    const CardFile& file = found->second;
    // The read-and-write key grants every right except change; kReadWrite keeps only it, and
    // kChange replaces the list with the change key alone. With access 1F 23 and key 2
    // authenticated, a read checks keys 1 and 2 and passes, while a write checks 1 and 3 and
    // fails.
    std::vector<std::uint8_t> keys = {file.readWriteKey()};
    if (right == Right::kRead || right == Right::kReadOrWrite) {
        keys.push_back(file.readKey());
    }
    if (right == Right::kWrite || right == Right::kReadOrWrite) {
        keys.push_back(file.writeKey());
    }
    if (right == Right::kChange) {
        keys = {file.changeKey()};
    }
    if (std::ranges::any_of(keys, [&](std::uint8_t key) { return AuthenticatedWith(key); })) {
        // Kind is checked only once the right is held, so a file of the wrong kind reports
        // kParameter to an authorised session and the rights error to others.
        const bool fits = kinds.size() == 0 || std::ranges::find(kinds, file.kind) != kinds.end();
        *error = fits ? kOk : kParameter;
        return fits ? &file : nullptr;
    }
    // When every candidate nibble is 0xF no authentication could help, so the answer is permission
    // denied even to an unauthenticated session.
    const bool anyKey = std::ranges::any_of(keys, [](std::uint8_t key) { return key != kNobody; });
    *error = anyKey && !authenticated_ ? kAuthentication : kPermissionDenied;
    return nullptr;
}

CardFile* SmartCard::Allowed(std::uint8_t number, Right right, Kinds kinds, std::uint8_t* error) {
    // Reuses the const lookup; casting the result back is sound because this object is not const.
    return const_cast<CardFile*>(std::as_const(*this).Allowed(number, right, kinds, error));
}

CardAnswer SmartCard::ReadData(std::uint8_t number, std::size_t offset, std::size_t length) const {
    CardAnswer answer;
    const CardFile* file = Allowed(number, Right::kRead, {CardFile::Kind::kData}, &answer.error);
    if (file == nullptr) {
        return answer;
    }
    // Length 0 reads to the end: a 32-byte file at offset 10 gives 22 bytes, and offset 32 gives
    // an empty answer with kOk.
    if (length == 0 && offset <= file->data.size()) {
        length = file->data.size() - offset;
    }
    // Offset is tested first so the subtraction cannot wrap, and offset + length is never formed.
    if (offset > file->data.size() || length > file->data.size() - offset) {
        return {kBoundary, {}};
    }
    const auto start = file->data.begin() + static_cast<std::ptrdiff_t>(offset);
    answer.data.assign(start, start + static_cast<std::ptrdiff_t>(length));
    return answer;
}

std::uint8_t SmartCard::WriteData(std::uint8_t number, std::size_t offset, const CardBytes& data) {
    std::uint8_t error = kOk;
    CardFile* file = Allowed(number, Right::kWrite, {CardFile::Kind::kData}, &error);
    if (file == nullptr) {
        return error;
    }
    // Writes in place and never grows the file; empty data at any offset up to the size succeeds
    // without change.
    if (offset > file->data.size() || data.size() > file->data.size() - offset) {
        return kBoundary;
    }
    std::ranges::copy(data, file->data.begin() + static_cast<std::ptrdiff_t>(offset));
    return kOk;
}

CardAnswer SmartCard::ReadRecords(std::uint8_t number, std::size_t offset, std::size_t count,
                                  std::size_t size) const {
    CardAnswer answer;
    const CardFile* file = Allowed(number, Right::kRead, kRecordKinds, &answer.error);
    if (file == nullptr) {
        return answer;
    }
    // The requested record size must equal the file's exactly.
    if (size != file->recordSize) {
        return {kParameter, {}};
    }
    // With 3 records, offset 1 and count 0 become count 2, giving 2 × recordSize bytes; an empty
    // file always answers kBoundary.
    if (count == 0 && offset < file->records.size()) {
        count = file->records.size() - offset;
    }
    if (count == 0 || offset >= file->records.size() || count > file->records.size() - offset) {
        return {kBoundary, {}};
    }
    for (std::size_t i = offset; i < offset + count; ++i) {
        answer.data.insert(answer.data.end(), file->records[i].begin(), file->records[i].end());
    }
    return answer;
}

std::uint8_t SmartCard::WriteRecord(std::uint8_t number, std::size_t offset,
                                    const CardBytes& data) {
    std::uint8_t error = kOk;
    CardFile* file = Allowed(number, Right::kWrite, kRecordKinds, &error);
    if (file == nullptr) {
        return error;
    }
    // `offset` is a position inside the record: with 8-byte records, offset 6 takes at most 2
    // bytes.
    if (offset > file->recordSize || data.size() > file->recordSize - offset) {
        return kBoundary;
    }
    if (file->records.size() == file->maxRecords) {
        if (file->kind == CardFile::Kind::kLinearRecords) {
            return kBoundary;
        }
        file->records.erase(file->records.begin());
    }
    // Every write appends a fresh zero-filled record; bytes before `offset` and after the data
    // stay zero.
    CardBytes record(file->recordSize, 0);
    std::ranges::copy(data, record.begin() + static_cast<std::ptrdiff_t>(offset));
    file->records.push_back(std::move(record));
    return kOk;
}

std::uint8_t SmartCard::ClearRecords(std::uint8_t number) {
    std::uint8_t error = kOk;
    CardFile* file = Allowed(number, Right::kWrite, kRecordKinds, &error);
    if (file == nullptr) {
        return error;
    }
    file->records.clear();
    return kOk;
}

CardAnswer SmartCard::GetValue(std::uint8_t number) const {
    CardAnswer answer;
    const CardFile* file =
        Allowed(number, Right::kReadOrWrite, {CardFile::Kind::kValue}, &answer.error);
    if (file == nullptr) {
        return answer;
    }
    // The sample's value 100 reads as 64 00 00 00.
    AppendLsbFirst(answer.data, static_cast<std::uint32_t>(file->value), 4);
    return answer;
}

std::uint8_t SmartCard::ChangeValue(std::uint8_t number, ValueChange change, std::int32_t amount) {
    // Credit needs the read-and-write key, limited credit the write key or it, and debit any of
    // read, write or read-and-write.
    const Right right = change == ValueChange::kCredit          ? Right::kReadWrite
                        : change == ValueChange::kLimitedCredit ? Right::kWrite
                                                                : Right::kReadOrWrite;
    std::uint8_t error = kOk;
    CardFile* file = Allowed(number, right, {CardFile::Kind::kValue}, &error);
    if (file == nullptr) {
        return error;
    }
    if (amount < 0) {
        return kParameter;
    }
    if (change == ValueChange::kLimitedCredit && !file->limitedCredit) {
        return kPermissionDenied;
    }
    // Summed in 64 bits so extreme int32 values cannot overflow before the limit test. On the
    // sample file, value 100 with limits 0 to 1000, a debit of 150 fails and a credit of 900
    // reaches exactly 1000; both limits are inclusive.
    const std::int64_t next = std::int64_t{file->value} +
                              (change == ValueChange::kDebit ? -std::int64_t{amount} : amount);
    if (next < file->lowerLimit || next > file->upperLimit) {
        return kBoundary;
    }
    file->value = static_cast<std::int32_t>(next);
    return kOk;
}

std::uint8_t SmartCard::ChangeFileSettings(std::uint8_t number, std::uint8_t communication,
                                           const std::array<std::uint8_t, 2>& access) {
    std::uint8_t error = kOk;
    CardFile* file = Allowed(number, Right::kChange, {}, &error);
    if (file == nullptr) {
        return error;
    }
    // Neither byte is validated; a new change nibble takes effect on the next request.
    file->communication = communication;
    file->access = access;
    return kOk;
}

std::size_t SmartCard::UsedBytes() const {
    std::size_t used = 0;
    for (const auto& [id, application] : applications_) {
        used += kApplicationBytes;
        for (const auto& [number, file] : application.files) {
            used += FileBytes(file);
        }
    }
    return used;
}

std::uint8_t SmartCard::CreateFile(std::uint8_t number, CardFile file) {
    CardApplication& application = current();
    // The checks run in this order: master selected, authentication, duplicate number, record
    // geometry, memory. A key-0 session passes the second check even without kFreeCreate; any
    // other session, or none, needs the bit.
    if (selected_ == kMasterApplication) {
        return kPermissionDenied;
    }
    if ((application.keySettings & CardApplication::kFreeCreate) == 0 && authenticated_ != 0) {
        return kPermissionDenied;
    }
    if (application.files.contains(number)) {
        return kDuplicate;
    }
    if (IsRecordFile(file) && (file.recordSize == 0 || file.maxRecords == 0)) {
        return kParameter;
    }
    // On the sample card, a record file of 64 records of 64 bytes needs 4096 bytes, and 132 + 4096
    // exceeds the limit.
    if (UsedBytes() + FileBytes(file) > kMemoryBytes) {
        return kOutOfMemory;
    }
    application.files[number] = std::move(file);
    return kOk;
}

std::uint8_t SmartCard::DeleteFile(std::uint8_t number) {
    CardApplication& application = current();
    // Same authentication rule as CreateFile; freed bytes count as free at once because UsedBytes
    // is recomputed.
    if ((application.keySettings & CardApplication::kFreeCreate) == 0 && authenticated_ != 0) {
        return kPermissionDenied;
    }
    return application.files.erase(number) == 1 ? kOk : kFileNotFound;
}

CardAnswer SmartCard::FileIds() const {
    CardAnswer answer;
    // Ascending file numbers, as the map orders them.
    for (const auto& [number, file] : current().files) {
        answer.data.push_back(number);
    }
    return answer;
}

CardAnswer SmartCard::FileSettings(std::uint8_t number) const {
    // No access check: any session may read a file's settings.
    const auto found = current().files.find(number);
    if (found == current().files.end()) {
        return {kFileNotFound, {}};
    }
    const CardFile& file = found->second;
    // For the sample value file the answer is 02 00 00 00, then 00 00 00 00, E8 03 00 00, four
    // zero bytes and 01: seventeen bytes.
    CardAnswer answer{kOk,
                      {KindCode(file.kind), file.communication, file.access[0], file.access[1]}};
    switch (file.kind) {
        case CardFile::Kind::kData:
            AppendLsbFirst(answer.data, static_cast<std::uint32_t>(file.data.size()), 3);
            break;
        case CardFile::Kind::kValue:
            AppendLsbFirst(answer.data, static_cast<std::uint32_t>(file.lowerLimit), 4);
            AppendLsbFirst(answer.data, static_cast<std::uint32_t>(file.upperLimit), 4);
            AppendLsbFirst(answer.data, 0, 4);
            answer.data.push_back(file.limitedCredit ? 1 : 0);
            break;
        default:
            AppendLsbFirst(answer.data, static_cast<std::uint32_t>(file.recordSize), 3);
            AppendLsbFirst(answer.data, static_cast<std::uint32_t>(file.maxRecords), 3);
            AppendLsbFirst(answer.data, static_cast<std::uint32_t>(file.records.size()), 3);
            break;
    }
    return answer;
}

std::uint8_t SmartCard::ChangeKey(std::uint8_t keyNumber, const CardBytes& newKey,
                                  const CardBytes& oldKey, std::uint8_t version) {
    CardApplication& application = current();
    // Key 0 may change any key of the application; any other key may change only itself.
    if (keyNumber >= application.keys.size()) {
        return kNoSuchKey;
    }
    if (!authenticated_) {
        return kAuthentication;
    }
    if (*authenticated_ != 0 && *authenticated_ != keyNumber) {
        return kPermissionDenied;
    }
    if (newKey.empty()) {
        return kLength;
    }
    CardKey& key = application.keys[keyNumber];
    // Only a key-0 session changing another key must prove that key's old value; changing its own
    // key ignores `oldKey`.
    if (*authenticated_ != keyNumber && key.value != oldKey) {
        return kIntegrity;
    }
    key = CardKey{newKey, version};
    // The session's key is no longer what it was authenticated with.
    if (*authenticated_ == keyNumber) {
        authenticated_.reset();
    }
    return kOk;
}

std::uint8_t SmartCard::ChangeKeySettings(std::uint8_t settings) {
    // An empty optional also differs from 0, so the conditional separates no session
    // (authentication error) from a session with another key (permission denied).
    if (authenticated_ != 0) {
        return authenticated_ ? kPermissionDenied : kAuthentication;
    }
    // Stored unvalidated; clearing bit 2 makes CreateFile and DeleteFile need key 0.
    current().keySettings = settings;
    return kOk;
}

CardAnswer SmartCard::KeySettings() const {
    return {kOk, {current().keySettings, static_cast<std::uint8_t>(current().keys.size())}};
}

CardAnswer SmartCard::KeyVersion(std::uint8_t keyNumber) const {
    if (keyNumber >= current().keys.size()) {
        return {kNoSuchKey, {}};
    }
    return {kOk, {current().keys[keyNumber].version}};
}

std::uint8_t SmartCard::CreateApplication(const ApplicationId& id, std::uint8_t keySettings,
                                          std::uint8_t keyCount, CardBytes name) {
    // Needs only the master application selected, with no authentication.
    if (selected_ != kMasterApplication) {
        return kPermissionDenied;
    }
    // Only the low nibble counts: 0x82 asks for 2 keys, and 0x10 for 0, which is refused.
    const std::size_t keys = keyCount & 0x0F;
    if (id == kMasterApplication || keys == 0 || keys > kMaxKeys) {
        return kParameter;
    }
    if (applications_.contains(id)) {
        return kDuplicate;
    }
    if (UsedBytes() + kApplicationBytes > kMemoryBytes) {
        return kOutOfMemory;
    }
    CardApplication application;
    application.keySettings = keySettings;
    // Each new key is 16 zero bytes with version 0.
    application.keys.assign(keys, CardKey{CardBytes(kDefaultKeyLength, 0), 0});
    application.name = std::move(name);
    applications_[id] = std::move(application);
    return kOk;
}

std::uint8_t SmartCard::DeleteApplication(const ApplicationId& id) {
    if (!MasterAuthenticated()) {
        return authenticated_ ? kPermissionDenied : kAuthentication;
    }
    // MasterAuthenticated means the master is selected and never erasable here, so current() keeps
    // a valid selection.
    if (id == kMasterApplication || applications_.erase(id) == 0) {
        return kApplicationNotFound;
    }
    return kOk;
}

CardAnswer SmartCard::ApplicationIds(bool withNames) const {
    CardAnswer answer;
    for (const auto& [id, application] : applications_) {
        // The master application is never listed; ids come out in the map's lexicographic order,
        // and the sample card with names gives 01 00 00 00.
        if (id == kMasterApplication) {
            continue;
        }
        answer.data.insert(answer.data.end(), id.begin(), id.end());
        if (withNames) {
            answer.data.push_back(static_cast<std::uint8_t>(application.name.size()));
            answer.data.insert(answer.data.end(), application.name.begin(), application.name.end());
        }
    }
    return answer;
}

std::uint8_t SmartCard::Format() {
    if (!MasterAuthenticated()) {
        return authenticated_ ? kPermissionDenied : kAuthentication;
    }
    // The master application's keys and settings survive, and the session stays on it with key 0.
    std::erase_if(applications_,
                  [](const auto& entry) { return entry.first != kMasterApplication; });
    return kOk;
}

CardAnswer SmartCard::FreeMemory() const {
    CardAnswer answer;
    // On the sample card 4096 - 132 = 3964 = 0x0F7C, sent as 7C 0F 00.
    AppendLsbFirst(answer.data, static_cast<std::uint32_t>(kMemoryBytes - UsedBytes()), 3);
    return answer;
}

}  // namespace sim
