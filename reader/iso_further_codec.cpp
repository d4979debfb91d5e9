// The second ISO host command set (0xB2) and the custom and proprietary ISO commands (0xB5,
// served for IC manufacturer 0x04): their request data from the temporary protocol data, and
// the storage of their answers. A parser reads only the bytes it was given: an answer too
// short for its layout is -109 and stores nothing.

#include <algorithm>
#include <array>

#include "datamodel/error_codes.h"
#include "reader/iso_codec_support.h"
#include "reader/qsdm_vrx_reader.h"

using namespace iso_codec;

namespace {

// Builds the request bytes for the 0xB2 and 0xB5 sub-commands by reading fields through a Fields
// reader and appending them to a RequestWriter, and stores their answers into fields or into ISO
// table entries. Every builder writes the sub-command byte first, then that sub-command's fields
// in a fixed order, and records kQsdmErrNotSupported for unknown sub-commands. Both 0xB5 entry
// points read the manufacturer field first and hand over to the Mfr04 variants only when it equals
// kServedManufacturer. StoreResponse0xB2 learns which sub-command was sent from the kB2SubCommand
// field, so that field must still hold the request's value when the answer is stored.
constexpr const char* kB2SubCommand = "03 10 14 00 01 00 00";
constexpr const char* kB2Mode = "03 10 14 01 01 00 00";
constexpr const char* kB2Uid = "03 10 15 02 08 00 00";
constexpr const char* kB5Manufacturer = "03 10 86 01 01 00 00";
// Requests and answers are handled only for this manufacturer value; any other makes both 0xB5
// entry points return kQsdmErrNotSupported.
constexpr std::uint8_t kServedManufacturer = 0x04;
// StoreResponse0xB2Cmd2B copies exactly this many leading answer bytes into the entry's cardInfo,
// and rejects a shorter answer before looking up any entry.
constexpr int kCardInfoBytes = 6;

// One field id and how many bytes to take from it; with AppendFields the count must stay at most
// 16, the size of its buffer.
struct Copy {
    const char* field;
    int count;
};

// Appends each field's bytes in order.
void AppendFields(Fields& fields, RequestWriter& request, std::initializer_list<Copy> copies) {
    for (const Copy& copy : copies) {
        // The buffer is zero-filled, so a failed read still appends count zero bytes and later
        // fields keep their offsets; the caller learns of the failure through fields when it calls
        // Finish.
        std::array<std::uint8_t, 16> bytes{};
        fields.Bytes(copy.field, bytes.data(), copy.count);
        request.Bytes(bytes.data(), copy.count);
    }
}

}  // namespace

int QSDM_VRXReader::BuildRequest0xB2(std::uint8_t subCommand, std::uint8_t* requestData) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    Fields fields(*this);
    RequestWriter request(requestData);
    // Sub-command 0x2B sends no mode byte, so the mode field is not read for it; every other
    // supported case writes mode right after the sub-command.
    const std::uint8_t mode = subCommand == 0x2B ? 0 : fields.Byte(kB2Mode);
    request.Byte(subCommand);
    switch (subCommand) {
        case 0x2B:
            break;
        case 0x30:
            request.Byte(mode);
            AppendFields(fields, request,
                         {{"03 10 15 14 01 00 00", 1},
                          {"03 10 15 10 01 00 00", 1},
                          {"03 10 15 15 04 00 00", 4},
                          {"03 10 15 13 01 00 00", 1}});
            break;
        case 0xB0:
            request.Byte(mode);
            AppendFields(fields, request,
                         {{"03 10 15 10 01 00 00", 1}, {"03 10 15 12 01 00 00", 1}});
            // Mode bit 3 (0x08) replaces the last one-byte field with six bytes from another
            // field; e.g. mode 0x09 gives sub-command, mode, two field bytes, then those six, ten
            // bytes in all.
            if ((mode & 0x08) != 0) {
                std::array<std::uint8_t, 6> bytes{};
                // The lookup is skipped once an earlier field has failed, but six zero bytes are
                // still appended so the layout stays whole; a failing lookup returns its own
                // recorded code at once.
                if (!fields.failed()) {
                    if (const int result = GetDataById("03 10 06 02 06 00 00", bytes.data(), 6);
                        result < 0) {
                        return RecordLastError(result);
                    }
                }
                request.Bytes(bytes.data(), 6);
            } else {
                AppendFields(fields, request, {{"03 10 15 11 01 00 00", 1}});
            }
            break;
        case 0xB1: {
            request.Byte(mode);
            // Only the addressed mode (low three bits equal to kAddressed) puts the 8-byte UID
            // before the four one-byte fields.
            if ((mode & 0x07) == kAddressed) {
                AppendFields(fields, request, {{kB2Uid, 8}});
            }
            AppendFields(fields, request,
                         {{"03 10 16 00 01 00 00", 1},
                          {"03 10 16 02 01 00 00", 1},
                          {"03 10 16 03 01 00 00", 1},
                          {"03 10 16 01 01 00 00", 1}});
            // Every 0xB1 request ends with six zero bytes, whatever the mode.
            const std::array<std::uint8_t, 6> zeros{};
            request.Bytes(zeros.data(), 6);
            break;
        }
        case 0xB2:
            request.Byte(mode);
            AppendFields(fields, request, {{"03 10 15 19 01 00 00", 1}});
            break;
        default:
            return RecordLastError(kQsdmErrNotSupported);
    }
    return Finish(fields, request);
}

int QSDM_VRXReader::StoreResponse0xB2(const std::uint8_t* response, int length, int /*status*/) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    // An empty ISO table is rejected up front, even for sub-commands whose answers store nothing.
    if (transponderTables_.isoEntries().empty()) {
        return kQsdmErrTableSizeZero;
    }
    std::uint8_t subCommand = 0;
    // The sub-command comes from the request field, not from the answer bytes.
    if (const int result = GetDataById(kB2SubCommand, &subCommand); result < 0) {
        return result;
    }
    switch (subCommand) {
        case 0x2B: {
            const int result = StoreResponse0xB2Cmd2B(response, length);
            // Non-negative results of the 0x2B store become kQsdmOk; negative codes pass through.
            return result < 0 ? result : kQsdmOk;
        }
        // The answers to these sub-commands are accepted without storing anything.
        case 0x30:
        case 0xB0:
        case 0xB2:
            return kQsdmOk;
        default:
            return RecordLastError(kQsdmErrNotSupported);
    }
}

int QSDM_VRXReader::StoreResponse0xB2Cmd2B(const std::uint8_t* response, int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length < kCardInfoBytes) {
        return kQsdmErrNoProtocolData;
    }
    // The target is whatever entry ResolveEntry picks for the selected mode; a negative index is
    // returned unchanged and nothing is written.
    const int index =
        ResolveEntry(*this, transponderTables_, kSelected, {}, {.singleCardFallback = true});
    if (index < 0) {
        return index;
    }
    QSDM_IsoTableItem& entry = *transponderTables_.isoEntries()[index];
    // Only the first six bytes are kept and longer answers lose the rest; hasCardInfo marks the
    // copy as present.
    std::copy_n(response, kCardInfoBytes, entry.cardInfo.begin());
    entry.flags.hasCardInfo = 1;
    return kQsdmOk;
}

int QSDM_VRXReader::BuildRequest0xB5(std::uint8_t subCommand, std::uint8_t* requestData) {
    if (requestData == nullptr) {
        return kQsdmErrNullPointer;
    }
    std::uint8_t manufacturer = 0;
    if (const int result = GetDataById(kB5Manufacturer, &manufacturer); result < 0) {
        return result;
    }
    // Any other manufacturer is rejected, and the error recorded, before any request byte is
    // written.
    if (manufacturer != kServedManufacturer) {
        return RecordLastError(kQsdmErrNotSupported);
    }
    return BuildRequest0xB5Mfr04(subCommand, requestData);
}

int QSDM_VRXReader::BuildRequest0xB5Mfr04(std::uint8_t subCommand, std::uint8_t* requestData) {
    Fields fields(*this);
    RequestWriter request(requestData);
    // The sub-command byte always leads; 0x3C and 0x60 send nothing after it.
    request.Byte(subCommand);
    switch (subCommand) {
        case 0x1B:
            AppendFields(fields, request, {{"03 10 86 02 04 00 00", 4}});
            break;
        case 0x39:
            AppendFields(fields, request, {{"03 10 86 06 01 00 00", 1}});
            break;
        case 0x3A:
            AppendFields(fields, request,
                         {{"03 10 86 07 01 00 00", 1}, {"03 10 86 08 01 00 00", 1}});
            break;
        case 0x3C:
        case 0x60:
            break;
        case 0x3E:
            AppendFields(fields, request, {{"03 10 86 09 01 00 00", 1}});
            break;
        case 0x4B:
            // 0x4B is the longest request: sub-command, 16 bytes, then 4 bytes, 21 in all. Its
            // first field fills AppendFields' 16-byte buffer exactly.
            AppendFields(fields, request,
                         {{"03 10 86 10 16 00 00", 16}, {"03 10 86 26 04 00 00", 4}});
            break;
        case 0xA5:
            AppendFields(fields, request,
                         {{"03 10 89 00 01 00 00", 1}, {"03 10 89 01 03 00 00", 3}});
            break;
        default:
            return RecordLastError(kQsdmErrNotSupported);
    }
    return Finish(fields, request);
}

int QSDM_VRXReader::StoreResponse0xB5(std::uint8_t subCommand, const std::uint8_t* response,
                                      int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    // The answer is routed by the same manufacturer field as the request, so that field must not
    // change in between. Here a mismatch returns the error without recording it.
    std::uint8_t manufacturer = 0;
    if (const int result = GetDataById(kB5Manufacturer, &manufacturer); result < 0) {
        return result;
    }
    if (manufacturer != kServedManufacturer) {
        return kQsdmErrNotSupported;
    }
    return StoreResponse0xB5Mfr04(subCommand, response, length);
}

int QSDM_VRXReader::StoreResponse0xB5Mfr04(std::uint8_t subCommand, const std::uint8_t* response,
                                           int length) {
    if (response == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (transponderTables_.isoEntries().empty()) {
        return kQsdmErrTableSizeZero;
    }
    // Answers copied whole into one field: the field and the bytes it takes.
    Copy copy{};
    // copy.field stays null only for 0x3A, which is how the code below tells the block answer from
    // the single-field copies.
    switch (subCommand) {
        case 0x1B:
            copy = {"03 10 87 02 02 00 00", 2};
            break;
        case 0x39:
            copy = {"03 10 87 04 03 00 00", 3};
            break;
        case 0x3C:
            copy = {"03 10 88 00 32 00 00", 32};
            break;
        case 0x3E:
            copy = {"03 10 87 10 01 00 00", 1};
            break;
        case 0x4B:
            copy = {"03 10 87 11 01 00 00", 1};
            break;
        case 0x60:
            copy = {"03 10 87 12 08 00 00", 8};
            break;
        case 0xA5:
            // The 0xA5 answer is accepted and stores nothing.
            return kQsdmOk;
        case 0x3A:
            break;
        default:
            return kQsdmErrNotSupported;
    }
    if (copy.field != nullptr) {
        // An answer shorter than the field's size stores nothing; from a longer one only the first
        // count bytes are stored.
        if (length < copy.count) {
            return kQsdmErrNoProtocolData;
        }
        const int result = SetDataById(copy.field, response, copy.count);
        return result < 0 ? result : kQsdmOk;
    }
    // 0x3A: blocks of the selected card.
    if (length < 2) {
        return kQsdmErrNoProtocolData;
    }
    // The answer is a block count, a block size, then count times size bytes. E.g. count 3 and
    // size 4 need 2 + 12 = 14 bytes, checked before anything is stored; both factors are single
    // bytes, so the product cannot overflow int.
    const int blocks = response[0];
    const int blockSize = response[1];
    if (length < 2 + blocks * blockSize) {
        return kQsdmErrNoProtocolData;
    }
    Fields fields(*this);
    // Both header bytes go to fields first, and a failure returns before the table is touched.
    fields.StoreByte("03 10 87 08 01 00 00", response[0]);
    fields.StoreByte("03 10 87 09 01 00 00", response[1]);
    if (fields.failed()) {
        return fields.error();
    }
    // Without a selected entry the answer is refused as not supported, although the two header
    // fields are already stored.
    const int index = SelectedEntry(*this);
    if (index < 0) {
        return kQsdmErrNotSupported;
    }
    if (const int result = SetTableValue(index, kTableIso, TableDataId::BlockSize, response[1]);
        result < 0) {
        return result;
    }
    // Block i is read from offset 2 + i * blockSize and stored as DataBlock i of the entry; a
    // failing block stops the loop and leaves earlier blocks stored.
    for (int i = 0; i < blocks; ++i) {
        const int result = SetTableValue(index, kTableIso, TableDataId::DataBlock, i,
                                         response + 2 + i * blockSize, blockSize);
        if (result < 0) {
            return result;
        }
    }
    return kQsdmOk;
}
