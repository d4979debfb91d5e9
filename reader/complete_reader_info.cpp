// Identifying the connected reader: every reader-information page that its type offers, all
// at once when the reader can, else page by page.
//
// Page by page, the operation keeps its own, sometimes shorter, copy of each answer: the
// store that 0x66 runs for a single page is undone, and only the bytes below are taken from
// the answer field of the protocol data, with zeros in the rest of the page's field.

#include <algorithm>
#include <array>
#include <initializer_list>

#include "datamodel/error_codes.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/qsvrx.h"
#include "reader/reader_info_layout.h"
#include "reader/reader_type_list.h"
#include "reader/status_set.h"

namespace {

constexpr std::uint8_t kReaderInfoCommand = 0x66;
constexpr std::uint8_t kSoftwareVersionCommand = 0x65;
constexpr std::uint8_t kAllPages = 0xFF;
constexpr int kStatusAuthenticationRequired = 0x19;

// Bytes of the software version that identify the reader: page 0x00 (15 bytes and the first
// byte of page 0x01's field), or the answer of 0x65.
constexpr int kPageZeroBytes = 16;
constexpr int kSoftwareVersionBytes = 11;

// The configuration block that holds the frequency of readers without it in page 0x10.
constexpr std::uint8_t kFrequencyBlockAddress = 0x43;
constexpr int kFrequencyByteInBlock = 5;

constexpr StatusSet kVersionStatuses{0x00, 0x84, 0xF1};
constexpr StatusSet kOkOnly{0x00};
constexpr StatusSet kNetworkStatuses{0x00, 0xF1};
constexpr StatusSet kBlockStatuses{0x00, 0x18, 0x84};

// These reader types keep the frame support they were identified with.
bool KeepsFrameSupport(std::uint32_t type) {
    return IsOneOf(type, {11, 12, 31, 41, 80, 81, 88});
}

// How a page's answer is kept.
enum class Copy {
    kBytes,        // the first `bytes` bytes of the answer
    kPermissions,  // the count of configuration pages and one bit per page
    kDeviceList,   // the list of peripheral devices, which are then brought in line
};

struct PageRead {
    std::uint8_t page;
    ReaderTypeList types;  // empty: every reader type
    StatusSet accepted;
    int bytes;
    Copy copy = Copy::kBytes;
};

constexpr int kByType = -1;

const PageRead kPageReads[] = {
    {0x01, {42, 44, 92, 93, 94}, kVersionStatuses, 4},
    {0x02, {88}, kVersionStatuses, 4},
    {0x03,
     {42,  43,  44,  55,  82,  83,  85,  89,  91,  93,  94,
      101, 110, 111, 112, 114, 115, 120, 140, 351, 607, 863},
     kVersionStatuses,
     kByType},
    {0x04,
     {20, 42, 43, 44, 45,  46,  50,  61,  64,  77,  80,  81,  82,  83,  84,  85,  86,  87, 88,
      89, 91, 93, 94, 100, 101, 102, 103, 110, 111, 112, 113, 114, 115, 120, 351, 607, 863},
     kVersionStatuses,
     kByType},
    {0x05,
     {20, 42,  43,  45,  55,  62,  63,  64,  77,  82,  83,  85,  86,  87,  89,  91, 92,
      93, 100, 101, 102, 103, 110, 111, 112, 113, 114, 115, 120, 140, 351, 607, 863},
     kVersionStatuses,
     2},
    {0x06, {84, 100}, kOkOnly, 8},
    {0x07, {84, 100}, kOkOnly, 7},
    {0x08, {85, 89, 111, 112, 114, 115}, kOkOnly, 14},
    {0x09, {64}, kOkOnly, 14},
    {0x0A, {62, 63}, kOkOnly, 3},
    {0x0B, {140}, kOkOnly, 3},
    {0x10,
     {42, 43, 44, 45,  50,  54,  55,  62,  63,  64,  77,  84,  87,  91,
      92, 93, 94, 100, 101, 112, 113, 120, 130, 131, 140, 351, 607, 863},
     kVersionStatuses,
     11},
    {0x11, {82, 83, 85, 87, 89, 102, 103, 111, 112, 113, 114}, kVersionStatuses, 5},
    {0x12, {}, kVersionStatuses, 8},
    {0x15, {}, kVersionStatuses, 4},
    {0x16, {}, kVersionStatuses, 2},
    // The count of configuration pages and at most 16 bytes of one bit per page.
    {0x40, {}, kNetworkStatuses, 18, Copy::kPermissions},
    {0x41, {}, kNetworkStatuses, 18, Copy::kPermissions},
    {0x50, {}, kNetworkStatuses, 7},
    // The address pages keep their first byte in the field shared by their group.
    {0x51, {}, kNetworkStatuses, 30},
    {0x52, {}, kNetworkStatuses, 30},
    {0x53, {}, kNetworkStatuses, 30},
    {0x54, {}, kNetworkStatuses, 7},
    {0x55, {}, kNetworkStatuses, 30},
    {0x56, {}, kNetworkStatuses, 30},
    {0x57, {}, kNetworkStatuses, 30},
    {0x60, {}, kNetworkStatuses, 3},
    {0x61, {42, 43, 44, 91, 130, 131}, kNetworkStatuses, 21, Copy::kDeviceList},
    {0x80, {}, kVersionStatuses, 18},
};

// Bytes of `read` that a reader of `type` keeps; 0 keeps none and leaves the page unread.
int BytesKept(const PageRead& read, std::uint32_t type) {
    if (read.bytes != kByType) {
        return read.bytes;
    }
    if (read.page == 0x03) {
        if (IsOneOf(type, {42, 55, 91, 93, 94, 101, 351, 607, 863})) {
            return 4;
        }
        return IsOneOf(type, {82, 83, 85, 89, 110, 111, 114, 115, 120}) ? 6 : 0;
    }
    return IsOneOf(type, {20, 80, 81, 88, 120}) ? 2 : 11;  // page 0x04
}

// Page 0x10 of these reader types carries a valid frequency byte.
bool HasValidFrequency(std::uint32_t type) {
    return IsOneOf(
        type, {50, 54, 62, 84, 87, 91, 94, 100, 101, 112, 113, 120, 130, 131, 140, 351, 607, 863});
}

void MarkRead(ReaderInfo& info, std::uint8_t page) {
    info.pageRead[ReaderInfoPageIndex(page)] = 1;
}

}  // namespace

const ReaderInfo* QSDM_VRXReaderModule::ReadCompleteReaderInfo(int frameSupport) {
    ReaderInfo& info = MutableReaderInfo();
    info.Reset();
    // These types need the advanced frame from the first request on.
    SetFrameSupport(IsOneOf(GetReaderType(), {44, 94, 140}) ? kFrameAdvanced : frameSupport);

    if (const int result = SetDataById(protocol_data::kReaderInfoPage, kAllPages); result < 0) {
        RecordLastError(result);
        return nullptr;
    }
    const int status = ExecuteCommand(kReaderInfoCommand);
    if (status < 0 || status == kStatusAuthenticationRequired) {
        RecordLastError(status);
        return nullptr;
    }
    // An answer without page 0x00 does not identify the reader; it is then asked page by page.
    const bool allPagesRead = kVersionStatuses.Contains(status) && info.WasRead(0x00);
    const int result = allPagesRead ? FinishAllPagesRead() : ReadPageByPage();
    if (result != kQsdmOk) {
        RecordLastError(result);
        return nullptr;
    }
    RecordLastError(kQsdmOk);
    return &info;
}

int QSDM_VRXReaderModule::FinishAllPagesRead() {
    ReaderInfo& info = MutableReaderInfo();
    const std::uint32_t type = info.GetReaderType();
    if (KeepsFrameSupport(type)) {
        return kQsdmOk;
    }
    if (type == 93 && info.rfcFirmwareVersion[0] >= 2) {
        info.frequencyValid = 1;
    } else if (type == 92 || type == 93) {
        if (const int result = ReadFrequencyBlock(); result < 0) {
            return result;
        }
    }
    SetFrameSupport(kFrameAdvanced);
    return kQsdmOk;
}

int QSDM_VRXReaderModule::RunSinglePageCommand() {
    // The command stores the whole page into the record; this read keeps its own copy.
    const ReaderInfo before = GetReaderInfo();
    const int status = ExecuteCommand(kReaderInfoCommand);
    MutableReaderInfo() = before;
    return status;
}

int QSDM_VRXReaderModule::IdentifyPageByPage() {
    ReaderInfo& info = MutableReaderInfo();
    if (const int result = SetDataById(protocol_data::kReaderInfoPage, std::uint8_t{0x00});
        result < 0) {
        return result;
    }
    int copied = kPageZeroBytes;
    const int pageStatus = RunSinglePageCommand();
    // A library error (no answer, a broken frame) says nothing about the command the reader
    // knows: the read ends with it. Only a reader that answers stands in with 0x65, which
    // carries too few bytes to tell every reader type apart.
    if (pageStatus < 0) {
        return pageStatus;
    }
    if (!kVersionStatuses.Contains(pageStatus)) {
        const int status = ExecuteCommand(kSoftwareVersionCommand);
        if (!kVersionStatuses.Contains(status)) {
            // Neither identified the reader: a record without a reader type is no reader.
            if (status < 0 || status == kStatusAuthenticationRequired) {
                return status;
            }
            return kQsdmErrNoReaderFound;
        }
        copied = kSoftwareVersionBytes;
    }
    std::array<std::uint8_t, kPageZeroBytes> version{};
    if (const int result =
            GetDataById(protocol_data::kSoftwareVersion, version.data(), kPageZeroBytes);
        result < 0) {
        return result;
    }
    CopyPageIntoRecord(info, 0x00, std::span(version).first(copied));
    MarkRead(info, 0x00);
    return SetReaderType(info.GetReaderType());
}

int QSDM_VRXReaderModule::ReadPageByPage() {
    ReaderInfo& info = MutableReaderInfo();
    info.Reset();
    if (const int result = IdentifyPageByPage(); result != kQsdmOk) {
        return result;
    }
    const std::uint32_t type = info.GetReaderType();
    if (!KeepsFrameSupport(type)) {
        SetFrameSupport(kFrameAdvanced);
    }
    info.readerTypeApplied = 1;

    for (const PageRead& read : kPageReads) {
        if (read.types.size() != 0 && !IsOneOf(type, read.types)) {
            continue;
        }
        if (const int result = SetDataById(protocol_data::kReaderInfoPage, read.page); result < 0) {
            return result;
        }
        const int status = RunSinglePageCommand();
        if (status < 0) {
            return status;
        }
        const int bytes = BytesKept(read, type);
        if (!read.accepted.Contains(status) || bytes == 0) {
            continue;
        }
        std::array<std::uint8_t, kReaderInfoPageSize + 1> answer{};
        if (const int result = GetDataById(protocol_data::kReaderInfoData, answer.data(),
                                           static_cast<int>(answer.size()));
            result < 0) {
            return result;
        }
        int kept = bytes;
        if (read.copy == Copy::kPermissions) {
            const int pages = (answer[0] << 8) | answer[1];
            kept = std::min(bytes, 2 + (pages + 7) / 8);
        } else if (read.copy == Copy::kDeviceList) {
            answer[0] = static_cast<std::uint8_t>(
                std::min<int>(answer[0], ReaderInfo::kMaxPeripheralDevices));
        }
        CopyPageIntoRecord(info, read.page, std::span(answer).first(kept));
        MarkRead(info, read.page);

        if (read.copy == Copy::kDeviceList) {
            CreatePeripheralDevices();
        } else if (read.page == 0x10) {
            if (type == 55) {
                info.additionalHardwareInfo[6] =
                    static_cast<std::uint8_t>((info.additionalHardwareInfo[1] & 0x01) + 1);
                info.frequencyValid = 1;
            } else if (type == 93) {
                info.frequencyValid = info.rfcFirmwareVersion[0] >= 2 ? 1 : 0;
            } else if (HasValidFrequency(type)) {
                info.frequencyValid = 1;
            }
        }
    }
    if (type == 92 || type == 93) {
        return ReadFrequencyBlock();
    }
    return kQsdmOk;
}

int QSDM_VRXReaderModule::ReadFrequencyBlock() {
    std::array<std::uint8_t, QSVRX_MAX_CONF_BLOCK_DATA> block{};
    const int status = QSVRX_0x80_ReadConfBlock(GetReaderHandle(), GetBusAddress(),
                                                kFrequencyBlockAddress, block.data(), 0);
    if (status < 0) {
        return status;
    }
    if (kBlockStatuses.Contains(status)) {
        ReaderInfo& info = MutableReaderInfo();
        info.additionalHardwareInfo[6] = block[kFrequencyByteInBlock];
        info.frequencyValid = 1;
    }
    return kQsdmOk;
}
