// What the reader module does with the answers a reader sends on its own: the answers of an
// inventory running as a background task and the notifications 0x22, 0x74, 0x6E and 0x77.
// Each is stored where the matching command would store it, then the owner is told through
// the task record.
//
// Every copy is bounded by the length that came with the data: a notification shorter than
// its own header stores nothing.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "datamodel/access_constant.h"
#include "datamodel/error_codes.h"
#include "datamodel/table_ids.h"
#include "reader/command_handlers.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace {

// Control bytes handed to the owner's callback; the 0x22 and 0x74 values are also passed to
// StoreBufferedReadData along with the records they came with.
constexpr std::uint8_t kInventoryAnswer = 0xB0;
constexpr std::uint8_t kBufferedRead = 0x22;
constexpr std::uint8_t kInputEvents = 0x74;
constexpr std::uint8_t kDiagnostic = 0x6E;
constexpr std::uint8_t kStatusReport = 0x77;

// Stored as the ISO sub-command, so the fields that StoreResponse0xB0 and UnmarkSelected work on
// are set as they would be for an inventory command.
constexpr std::uint8_t kInventory = 0x01;
constexpr std::uint8_t kStatusNoTransponder = 0x01;
constexpr std::uint8_t kStatusTransponderError = 0x95;
// Compared with the low three bits of the stored ISO address mode byte.
constexpr std::uint8_t kSelectedAddressMode = 2;
// The value of the second callback argument that starts a new round; only then is the ISO table
// cleared before storing.
constexpr int kFirstAnswerOfRound = 2;

// Fields of the temporary protocol data (memory 10).
constexpr const char* kLastStatus = "03 10 00 00 01 00 00";
constexpr const char* kIsoSubCommand = "03 10 08 00 01 00 00";
constexpr const char* kIsoAddressMode = "03 10 08 01 01 00 03";
constexpr const char* kIsoTransponderError = "03 10 11 25 01 00 00";
constexpr const char* kDataFlags = "03 10 18 02 01 00 00";
constexpr const char* kDataFlags2 = "03 10 18 03 01 00 00";
constexpr const char* kRecordCount = "03 10 18 05 02 00 00";
constexpr const char* kDiagnosticMode = "03 10 07 00 01 00 00";
constexpr const char* kDiagnosticBlock = "03 10 07 01 31 00 00";
constexpr const char* kDiagnosticHeader = "03 10 160 00 04 00 00";
constexpr const char* kDiagnosticEntryCount = "03 10 160 04 01 00 00";
constexpr const char* kDiagnosticEntries = "03 10 160 05 01 00 00";
constexpr const char* kSenderAddress = "03 10 36 00 04 00 00";
constexpr const char* kSenderPort = "03 10 36 04 02 00 00";
constexpr std::array<const char*, 4> kStatusReportValues = {
    "03 10 38 00 04 00 00", "03 10 38 04 04 00 00", "03 10 38 08 04 00 00", "03 10 38 12 04 00 00"};
constexpr const char* kStatusReportFlags = "03 10 38 16 01 00 00";

// Block size handed to QsdmAccessConstantToAddress when the entries constant is turned into the
// address of the first diagnostic entry.
constexpr int kProtocolDataBlockSize = 32;
constexpr std::size_t kDiagnosticBlockSize = 31;  // a mode byte and 30 data bytes
// Entries are written only while their start address stays at or below this, even if more are
// announced and received.
constexpr int kLastDiagnosticEntryAddress = 6112;
// Four 4-byte values at offsets 0, 4, 8 and 12, then one flags byte at offset 16: 4 * 4 + 1 = 17.
constexpr std::size_t kStatusReportSize = 17;

// The context serves only to write fields: no answer of a command passes through it.
constexpr StatusSet kNoStoredStatuses = {};
// The statuses whose data an inventory answer or a 0x22 notification carries.
constexpr StatusSet kInventoryStatuses = {0x00, 0x01, 0x02, 0x03, 0x83,
                                          0x84, 0x90, 0x93, 0x94, 0x95};
// Statuses for which a 0x22 notification carries records; any other status clears the
// buffered-read fill.
constexpr StatusSet kBufferedReadStatuses = {0x00, 0x83, 0x84, 0x85, 0x90, 0x93, 0x94};

// The four numbers of a dotted address, each 0 to 255 and nothing else around them.
std::optional<std::array<std::uint8_t, 4>> ParseDottedAddress(const char* text) {
    // A null sender address simply stores no address; the caller still stores the port.
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string_view address(text);
    std::array<std::uint8_t, 4> bytes{};
    const char* at = address.data();
    const char* const end = address.data() + address.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != '.') {
                return std::nullopt;
            }
            ++at;
        }
        if (at == end || *at < '0' || *at > '9') {
            return std::nullopt;  // from_chars would take a sign or a blank for no number
        }
        unsigned value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        // from_chars reads every digit, so "256" fails by value and "0010" fails by its four
        // digits, even though it is 10.
        if (error != std::errc{} || value > 255 || next - at > 3) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(value);
        at = next;
    }
    if (at != end) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// Each maker sets the kind together with the matching pointer type, which is what lets Call cast
// the pointer back.
AsyncTaskRecord AsyncTaskRecord::WithStatus(StatusCallback callback, void* user) {
    AsyncTaskRecord record;
    record.callbackKind_ = kStatusKind;
    record.userArgument_ = user;
    record.callback_ = reinterpret_cast<AnyCallback>(callback);
    return record;
}

AsyncTaskRecord AsyncTaskRecord::WithSender(SenderCallback callback, void* user) {
    AsyncTaskRecord record;
    record.callbackKind_ = kSenderKind;
    record.userArgument_ = user;
    record.callback_ = reinterpret_cast<AnyCallback>(callback);
    return record;
}

// A plain callback gets no user argument, so none is set here.
AsyncTaskRecord AsyncTaskRecord::Plain(PlainCallback callback) {
    AsyncTaskRecord record;
    record.callbackKind_ = kPlainKind;
    record.callback_ = reinterpret_cast<AnyCallback>(callback);
    return record;
}

// With no sender data, only status and plain callbacks are served; a sender-kind record is passed
// over without a call.
void AsyncTaskRecord::Call(int status, int controlByte) const {
    if (callback_ == nullptr) {
        return;
    }
    // The pointer goes back to the form it was made with: the makers tie it to the kind.
    if (callbackKind_ == kStatusKind) {
        reinterpret_cast<StatusCallback>(callback_)(userArgument_, status, controlByte);
    } else if (callbackKind_ == kPlainKind) {
        reinterpret_cast<PlainCallback>(callback_)(status, controlByte);
    }
}

// A sender callback gets the address and port; every other kind falls back to the two-argument
// Call.
void AsyncTaskRecord::Call(int status, int controlByte, const char* senderAddress,
                           int senderPort) const {
    if (callback_ != nullptr && callbackKind_ == kSenderKind) {
        reinterpret_cast<SenderCallback>(callback_)(userArgument_, status, controlByte,
                                                    senderAddress, senderPort);
        return;
    }
    Call(status, controlByte);
}

// A status-kind record stores no sender, so its sender fields keep whatever was there before.
void QSDM_VRXReaderModule::StoreSender(const char* senderAddress, int senderPort) {
    const int kind = asyncTask_.callbackKind();
    if (kind != AsyncTaskRecord::kSenderKind && kind != AsyncTaskRecord::kPlainKind) {
        return;
    }
    // An address that does not parse leaves the stored address unchanged, while the port is still
    // written.
    if (const auto address = ParseDottedAddress(senderAddress)) {
        SetDataById(kSenderAddress, address->data(), static_cast<int>(address->size()));
    }
    // Only the low 16 bits are kept: 70000 & 0xFFFF = 4464.
    SetDataById(kSenderPort, static_cast<unsigned int>(senderPort & 0xFFFF));
}

bool QSDM_VRXReaderModule::AcceptNotification(int readerHandle, int status,
                                              const char* senderAddress, int senderPort) {
    // Answers meant for another reader object on the same library are ignored and reported as
    // success.
    if (readerHandle != GetReaderHandle()) {
        return false;
    }
    // The status is recorded before any data is stored, so the last error reflects the reader's
    // status even when nothing is stored.
    RecordLastError(status);
    StoreSender(senderAddress, senderPort);
    return true;
}

void QSDM_VRXReaderModule::CallBack(int status, int controlByte, const char* senderAddress,
                                    int senderPort) const {
    asyncTask_.Call(status, controlByte, senderAddress, senderPort);
}

int QSDM_VRXReaderModule::OnAsyncInventoryResponse(int readerHandle, int secondArgument, int status,
                                                   const std::uint8_t* data, int length) {
    if (readerHandle != GetReaderHandle()) {
        return kQsdmOk;
    }
    RecordLastError(status);
    // Statuses outside the inventory set, or empty data, store nothing, but the owner is still
    // called below.
    if (kInventoryStatuses.Contains(status) && data != nullptr && length > 0) {
        ReaderCommandContext context(*this, kNoStoredStatuses);
        context.StoreByte(kIsoSubCommand, kInventory);
        if (status == kStatusNoTransponder) {
            // With no transponder answering, a selected transponder is unmarked, but only while
            // selected addressing is in force.
            if ((context.Byte(kIsoAddressMode) & 0x07) == kSelectedAddressMode) {
                reader_commands::UnmarkSelected(context);
            }
        } else if (status == kStatusTransponderError) {
            context.StoreByte(kLastStatus, kStatusTransponderError);
            // The first data byte is taken as the transponder's error code.
            context.StoreByte(kIsoTransponderError, data[0]);
        } else if (!context.failed()) {
            if (secondArgument == kFirstAnswerOfRound) {
                ClearTable(kTableIso, 0);
            }
            if (const int result = StoreResponse0xB0(data, length, status); result < 0) {
                // A storage error is returned before the callback, so the owner is not told about
                // this answer.
                return RecordLastError(result);
            }
        }
        if (context.failed()) {
            return RecordLastError(context.error());
        }
    }
    // An inventory answer has no sender, so the callback that wants one is not served.
    asyncTask_.Call(status, kInventoryAnswer);
    return kQsdmOk;
}

int QSDM_VRXReaderModule::OnNotification0x22(int readerHandle, int /*secondArgument*/, int status,
                                             const std::uint8_t* data, int length,
                                             const char* senderAddress, int senderPort) {
    if (!AcceptNotification(readerHandle, status, senderAddress, senderPort)) {
        return kQsdmOk;
    }
    TransponderTables& tables = MutableTransponderTables();
    if (kBufferedReadStatuses.Contains(status) && data != nullptr && length > 0) {
        // Data flags, a second flags byte when bit 7 of the first says so, a 16-bit count.
        const bool secondFlags = (data[0] & 0x80) != 0;
        // Example: data[0] = 0x81 gives a 4-byte header with the count in data[2] and data[3];
        // data[0] = 0x01 gives 3 bytes with the count in data[1] and data[2].
        const int header = secondFlags ? 4 : 3;
        if (length < header) {
            // The fill is cleared so that records from an earlier notification do not look new.
            tables.SetBufferedReadFill(0);
            return RecordLastError(kQsdmErrNoProtocolData);
        }
        // The count is big-endian: bytes 0x01 0x02 give 258.
        const unsigned int count = (data[header - 2] << 8) | data[header - 1];
        ReaderCommandContext context(*this, kNoStoredStatuses);
        context.StoreByte(kDataFlags, data[0]);
        // A stale second byte would change how the records read.
        context.StoreByte(kDataFlags2, secondFlags ? data[1] : 0);
        context.StoreValue(kRecordCount, count);
        if (context.failed()) {
            return RecordLastError(context.error());
        }
        // With no records, the fill is cleared and the method returns without calling the owner.
        if (count == 0) {
            tables.SetBufferedReadFill(0);
            return kQsdmOk;
        }
        // The records start straight after the header; length minus header is never negative here
        // because of the check above.
        const std::span<const std::uint8_t> records(data + header,
                                                    static_cast<std::size_t>(length - header));
        if (const int result = StoreBufferedReadData(kBufferedRead, records); result < 0) {
            return result;
        }
    } else {
        // A status outside the set, or no data, empties the buffered-read fill but still calls the
        // owner.
        tables.SetBufferedReadFill(0);
    }
    CallBack(status, kBufferedRead, senderAddress, senderPort);
    return kQsdmOk;
}

int QSDM_VRXReaderModule::OnNotification0x74(int readerHandle, int /*secondArgument*/, int status,
                                             const std::uint8_t* data, int length,
                                             const char* senderAddress, int senderPort) {
    if (!AcceptNotification(readerHandle, status, senderAddress, senderPort)) {
        return kQsdmOk;
    }
    if (status == 0x00 && data != nullptr && length > 0) {
        // One record that carries only the input events.
        ReaderCommandContext context(*this, kNoStoredStatuses);
        // Flags with bit 7 set and a second flags byte of 1, together with a count of one, make
        // the whole notification read as a single record.
        context.StoreByte(kDataFlags, 0x80);
        context.StoreByte(kDataFlags2, 0x01);
        context.StoreValue(kRecordCount, 1);
        if (context.failed()) {
            return RecordLastError(context.error());
        }
        const std::span<const std::uint8_t> record(data, static_cast<std::size_t>(length));
        if (const int result = StoreBufferedReadData(kInputEvents, record); result < 0) {
            return result;
        }
    } else {
        // Without usable events the fill is cleared, so old records are not reported again.
        MutableTransponderTables().SetBufferedReadFill(0);
    }
    // Input events reach the owner as buffered-read data.
    CallBack(status, kBufferedRead, senderAddress, senderPort);
    return kQsdmOk;
}

int QSDM_VRXReaderModule::OnNotification0x6E(int readerHandle, int /*secondArgument*/, int status,
                                             const std::uint8_t* data, int length,
                                             const char* senderAddress, int senderPort) {
    if (!AcceptNotification(readerHandle, status, senderAddress, senderPort)) {
        return kQsdmOk;
    }
    // Only these two statuses store diagnostic data; any other is passed to the owner unchanged.
    if (status == 0x00 || status == 0x84) {
        ReaderCommandContext context(*this, kNoStoredStatuses);
        DiagnosticInfo& record = context.Diagnostic();
        // The record and both counts are reset first, so a length that matches neither form leaves
        // zeros behind.
        record = DiagnosticInfo{};
        context.StoreByte(kDiagnosticEntryCount, 0);
        context.StoreByte(kDiagnosticMode, 0);
        // A negative length or null data is treated as empty.
        const std::span<const std::uint8_t> received(
            data, data == nullptr ? 0 : static_cast<std::size_t>(std::max(length, 0)));
        // Single-mode form: 1 to 31 bytes.
        if (!received.empty() && received.size() <= kDiagnosticBlockSize) {
            // One mode: its number first, except in the two short forms that name none.
            std::array<std::uint8_t, kDiagnosticBlockSize> block{};
            std::uint8_t mode = 0;
            std::span<const std::uint8_t> modeData;
            if (received.size() == 2 || received.size() == 6) {
                // Lengths of 2 and 6 bytes are taken as modes 1 and 6, with every byte as data;
                // example: 5 bytes give mode received[0] and 4 data bytes, and the rest of the
                // block stays zero.
                mode = received.size() == 2 ? 1 : 6;
                modeData = received;
            } else {
                mode = received[0];
                modeData = received.subspan(1);
            }
            // The mode data is at most 30 bytes, or 2 or 6 in the short forms, so it always fits
            // the 31-byte block.
            std::copy(modeData.begin(), modeData.end(), block.begin());
            context.StoreByte(kDiagnosticMode, mode);
            context.StoreBytes(kDiagnosticBlock, block.data(), static_cast<int>(block.size()));
            if (!context.failed()) {
                StoreDiagnosticData(mode, block, &record);
            }
        } else if (received.size() > kDiagnosticBlockSize + 4) {
            // All modes: four header bytes, an entry count, then the entries themselves.
            context.StoreBytes(kDiagnosticHeader, received.data(), 4);
            context.StoreByte(kDiagnosticMode, 0xFF);
            const std::size_t announced = received[4];
            int address = QsdmAccessConstantToAddress(kDiagnosticEntries, kProtocolDataBlockSize);
            std::size_t kept = 0;
            std::size_t at = 5;
            // Stops at the first of four limits: a failed write, the announced count reached,
            // fewer than 31 bytes left, or the address limit. Example: 98 bytes = 5 + 3 * 31 with
            // 5 announced keeps 3 entries.
            while (!context.failed() && kept < announced &&
                   received.size() - at >= kDiagnosticBlockSize &&
                   address <= kLastDiagnosticEntryAddress) {
                const auto entry = received.subspan(at, kDiagnosticBlockSize);
                // The SetData result goes into the context, which ends the loop on the next check
                // if the write failed.
                context.Fail(SetData(address, entry.data(), static_cast<int>(entry.size()),
                                     kMemoryProtocolData));
                // Each entry starts with its mode byte, followed by 30 data bytes.
                StoreDiagnosticData(entry[0], entry.subspan(1), &record);
                address += static_cast<int>(kDiagnosticBlockSize);
                at += kDiagnosticBlockSize;
                ++kept;
            }
            // The count of entries actually stored is recorded, not the announced count.
            context.StoreByte(kDiagnosticEntryCount, static_cast<std::uint8_t>(kept));
        }
        if (context.failed()) {
            return RecordLastError(context.error());
        }
    }
    CallBack(status, kDiagnostic, senderAddress, senderPort);
    return kQsdmOk;
}

int QSDM_VRXReaderModule::OnNotification0x77(int readerHandle, int /*secondArgument*/, int status,
                                             const std::uint8_t* data, int length,
                                             const char* senderAddress, int senderPort) {
    if (!AcceptNotification(readerHandle, status, senderAddress, senderPort)) {
        return kQsdmOk;
    }
    // A report shorter than 17 bytes returns early: it stores nothing and does not call the owner.
    if (data == nullptr || length < static_cast<int>(kStatusReportSize)) {
        return kQsdmOk;
    }
    // Other statuses store nothing but still reach the owner.
    if (status == 0x00) {
        ReaderCommandContext context(*this, kNoStoredStatuses);
        for (std::size_t i = 0; i < kStatusReportValues.size(); ++i) {
            const std::uint8_t* value = data + 4 * i;
            // Each value is big-endian: bytes 00 00 01 02 give 258.
            context.StoreValue(kStatusReportValues[i],
                               (static_cast<unsigned int>(value[0]) << 24) |
                                   (static_cast<unsigned int>(value[1]) << 16) |
                                   (static_cast<unsigned int>(value[2]) << 8) | value[3]);
        }
        context.StoreByte(kStatusReportFlags, data[16]);
        if (context.failed()) {
            return RecordLastError(context.error());
        }
    }
    CallBack(status, kStatusReport, senderAddress, senderPort);
    return kQsdmOk;
}
