// The reader commands of the reader protocol library (reader/qsvrx.h), one function per
// control byte. Each frames its arguments as the request data, and copies the answer data
// into the caller's buffers only for the statuses that carry data for that command, bounded
// by the sizes documented in the header.
#include <cstring>
#include <vector>

#include "maker/qsvrx/command_call.h"
#include "reader/qsvrx.h"

namespace {

using maker::qsvrx::Accepted;
using maker::qsvrx::CommandCall;
using Bytes = std::vector<std::uint8_t>;

// Size of one entry in the all-pages layout that CopyPages checks: a page byte plus 30 data bytes,
// so a count of 2 needs 1 + 2 * 31 = 63 answer bytes.
constexpr std::size_t kPageEntry = 31;  // page byte and 30 data bytes
// Page or mode value that asks for every page at once; CopyPages then expects a count-prefixed
// list instead of one fixed block.
constexpr std::uint8_t kAllPages = 0xFF;

// Appends only the low 16 bits, high byte first; e.g. 0x1234 gives 0x12, 0x34, and 70000 (0x11170)
// gives 0x11, 0x70 because bits above 16 are masked away.
void AppendWord(Bytes& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// A count of 0 appends nothing, which is why callers allow a null data pointer exactly when their
// length is 0.
void AppendBytes(Bytes& bytes, const unsigned char* data, std::size_t count) {
    bytes.insert(bytes.end(), data, data + count);
}

// A command whose answer carries no data for the program.
int Simple(int handle, unsigned char bus, std::uint8_t control, const Bytes& request = {}) {
    // The result of Send is returned unchanged and any answer data left in the call is not copied
    // anywhere.
    CommandCall call(handle);
    return call.Send(bus, control, request);
}

// Reader-information pages and diagnostic modes share their layout: one page's data, or for
// 0xFF a count and entries of 31 bytes.
int CopyPages(CommandCall& call, std::uint8_t page, unsigned char* out, int status) {
    // A single page is copied as a fixed block of QSVRX_MAX_PAGE_DATA bytes, and CopyFixed decides
    // the return value from status.
    if (page != kAllPages) {
        return call.CopyFixed(out, QSVRX_MAX_PAGE_DATA, status);
    }
    const auto data = call.data();
    // The empty check must come first because data[0] is read in the size formula; e.g. a count of
    // 3 needs exactly 1 + 3 * 31 = 94 bytes, and any other size is refused.
    if (data.empty() || data.size() != 1 + data[0] * kPageEntry) {
        return call.Refuse(QSVRX_ERR_ANSWER_LAYOUT);
    }
    // The count byte and all entries are copied as received, so the caller's buffer receives the
    // whole layout.
    std::memcpy(out, data.data(), data.size());
    return status;
}

// The data bytes that follow the serial number of 0x18: its length by mode (-1: bad mode).
int SerialNumberLength(unsigned char mode, const unsigned char* serialNumber) {
    // Mode 0 looks at the top two bits of the first serial byte: both clear gives 12, otherwise 8
    // (e.g. 0x3F gives 12, 0x40 gives 8). Mode 1 always gives 19, and every other mode gives -1.
    if (mode == 0) {
        return (serialNumber[0] & 0xC0) == 0 ? 12 : 8;
    }
    return mode == 1 ? 19 : -1;
}

}  // namespace

extern "C" {

// The request is the mode byte, the serial number at the length SerialNumberLength picks, and 3
// data bytes. For example, mode 0 with a first serial byte of 0x00 gives 1 + 12 + 3 = 16 bytes.
int QSVRX_0x18_Destroy(int h, unsigned char bus, unsigned char mode,
                       const unsigned char* serialNumber, const unsigned char* data) {
    if (serialNumber == nullptr || data == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    const int length = SerialNumberLength(mode, serialNumber);
    // The mode is checked before any frame is built, so an unknown mode never reaches the reader.
    if (length < 0) {
        return QSVRX_ERR_PARAMETER_VALUE;
    }
    Bytes request{mode};
    AppendBytes(request, serialNumber, static_cast<std::size_t>(length));
    AppendBytes(request, data, 3);
    return Simple(h, bus, 0x18, request);
}

// Halt, reset quiet bit and EAS request send no request data and return whatever Simple returns.
int QSVRX_0x1A_Halt(int h, unsigned char bus) {
    return Simple(h, bus, 0x1A);
}
int QSVRX_0x1B_ResetQuietBit(int h, unsigned char bus) {
    return Simple(h, bus, 0x1B);
}
int QSVRX_0x1C_EASRequest(int h, unsigned char bus) {
    return Simple(h, bus, 0x1C);
}

// Six answer bytes are split into three 2-byte fields in answer order; the trailing int is
// ignored.
int QSVRX_0x31_ReadDataBufferInfo(int h, unsigned char bus, unsigned char* tableSize,
                                  unsigned char* tableStart, unsigned char* tableLength,
                                  int /*reserved*/) {
    if (tableSize == nullptr || tableStart == nullptr || tableLength == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x31, {});
    // Only these statuses carry the six bytes. Any other status is returned as is, and the three
    // outputs are left untouched.
    if (!Accepted(status, {0x00, 0x84, 0x85, 0x90, 0x93})) {
        return status;
    }
    unsigned char values[6];
    // CopyFixed fills the local array first, and the outputs are written only when it returns a
    // non-negative result, so a failed copy leaves them unchanged.
    const int result = call.CopyFixed(values, sizeof values, status);
    if (result >= 0) {
        std::memcpy(tableSize, values, 2);
        std::memcpy(tableStart, values + 2, 2);
        std::memcpy(tableLength, values + 4, 2);
    }
    return result;
}

// Clear and init buffer send no request data.
int QSVRX_0x32_ClearDataBuffer(int h, unsigned char bus) {
    return Simple(h, bus, 0x32);
}
int QSVRX_0x33_InitBuffer(int h, unsigned char bus) {
    return Simple(h, bus, 0x33);
}
// The reserved int is ignored and no request data is sent.
int QSVRX_0x34_ForceNotifyTrigger(int h, unsigned char bus, int /*reserved*/) {
    return Simple(h, bus, 0x34);
}

// The five-byte request is mode, option1, option2, then value as a big-endian word; e.g. a value
// of 300 is appended as 0x01, 0x2C.
int QSVRX_0x35_SoftwareTrigger(int h, unsigned char bus, unsigned char mode, unsigned char option1,
                               unsigned char option2, int value) {
    Bytes request{mode, option1, option2};
    AppendWord(request, value);
    return Simple(h, bus, 0x35, request);
}

// Get baud, flash loader start and CPU reset send no request data.
int QSVRX_0x52_GetBaud(int h, unsigned char bus) {
    return Simple(h, bus, 0x52);
}
int QSVRX_0x55_StartFlashLoaderEx(int h, unsigned char bus) {
    return Simple(h, bus, 0x55);
}
int QSVRX_0x63_CPUReset(int h, unsigned char bus) {
    return Simple(h, bus, 0x63);
}
// The mode travels as the single request byte.
int QSVRX_0x64_SystemReset(int h, unsigned char bus, unsigned char mode) {
    return Simple(h, bus, 0x64, {mode});
}

// The version is copied as a fixed block of QSVRX_MAX_SOFT_VERSION bytes, and only under statuses
// 0x00, 0x84 and 0xF1.
int QSVRX_0x65_SoftVersion(int h, unsigned char bus, unsigned char* version, int /*reserved*/) {
    if (version == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x65, {});
    return Accepted(status, {0x00, 0x84, 0xF1})
               ? call.CopyFixed(version, QSVRX_MAX_SOFT_VERSION, status)
               : status;
}

// The page is the single request byte, and CopyPages picks the answer layout from it, so page 0xFF
// fills info with a count-prefixed list.
int QSVRX_0x66_ReaderInfo(int h, unsigned char bus, unsigned char page, unsigned char* info,
                          int /*reserved*/) {
    if (info == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x66, Bytes{page});
    return Accepted(status, {0x00, 0x84, 0xF1}) ? CopyPages(call, page, info, status) : status;
}

// The flags travel as the single request byte.
int QSVRX_0x6A_RFOnOff(int h, unsigned char bus, unsigned char flags) {
    return Simple(h, bus, 0x6A, {flags});
}

// The request is mode, option, then value as a big-endian word; both reserved ints are ignored.
int QSVRX_0x6B_CentralizedRFSync(int h, unsigned char bus, unsigned char mode, unsigned char option,
                                 int value, int /*reserved1*/, int /*reserved2*/) {
    Bytes request{mode, option};
    AppendWord(request, value);
    return Simple(h, bus, 0x6B, request);
}

// Exactly six bytes are read from levels, so the caller's buffer must hold at least six.
int QSVRX_0x6C_SetNoiseLevel(int h, unsigned char bus, const unsigned char* levels,
                             int /*reserved*/) {
    if (levels == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    return Simple(h, bus, 0x6C, Bytes(levels, levels + 6));
}

// The same six bytes are read back, only under status 0x00 or 0x84.
int QSVRX_0x6D_GetNoiseLevel(int h, unsigned char bus, unsigned char* levels, int /*reserved*/) {
    if (levels == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x6D, {});
    return Accepted(status, {0x00, 0x84}) ? call.CopyFixed(levels, 6, status) : status;
}

// Mode 0x21 takes one more request byte from data[0], so data is input for that mode before the
// answer overwrites it. The answer uses the page layout, so mode 0xFF returns a count-prefixed
// list.
int QSVRX_0x6E_RdDiag(int h, unsigned char bus, unsigned char mode, unsigned char* data) {
    if (data == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    Bytes request{mode};
    if (mode == 0x21) {
        request.push_back(data[0]);
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x6E, request);
    return Accepted(status, {0x00, 0x84}) ? CopyPages(call, mode, data, status) : status;
}

// No request data.
int QSVRX_0x6F_AntennaTuning(int h, unsigned char bus) {
    return Simple(h, bus, 0x6F);
}

// Each output becomes a big-endian word, giving an 8-byte request; e.g. 1, 0, 0, 256 gives 00 01
// 00 00 00 00 01 00.
int QSVRX_0x71_SetOutput(int h, unsigned char bus, int output1, int output2, int output3,
                         int output4) {
    Bytes request;
    for (int output : {output1, output2, output3, output4}) {
        AppendWord(request, output);
    }
    return Simple(h, bus, 0x71, request);
}

// Each record is 4 bytes, so a count of 3 gives a request of 2 + 12 = 14 bytes. The count limit is
// checked before the null check, and null records are allowed only for a count of 0.
int QSVRX_0x72_SetOutput(int h, unsigned char bus, unsigned char mode, unsigned char count,
                         const unsigned char* records) {
    if (count > QSVRX_MAX_OUTPUT_RECORDS) {
        return QSVRX_ERR_PARAMETER_VALUE;
    }
    if (records == nullptr && count > 0) {
        return QSVRX_ERR_NULL_POINTER;
    }
    Bytes request{mode, count};
    AppendBytes(request, records, count * 4u);
    return Simple(h, bus, 0x72, request);
}

// One input byte is copied, only under status 0x00 or 0x84.
int QSVRX_0x74_ReadInput(int h, unsigned char bus, unsigned char* input) {
    if (input == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x74, {});
    return Accepted(status, {0x00, 0x84}) ? call.CopyFixed(input, 1, status) : status;
}

// Two bytes are copied, and the accepted set here is 0x00 and 0xF1, not 0x84.
int QSVRX_0x75_AdjAntenna(int h, unsigned char bus, unsigned char* value, int /*reserved*/) {
    if (value == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x75, {});
    return Accepted(status, {0x00, 0xF1}) ? call.CopyFixed(value, 2, status) : status;
}

// *count is zeroed before sending so that it reads 0 on every failing path.
int QSVRX_0x76_CheckAntennas(int h, unsigned char bus, unsigned char mode, unsigned char* results,
                             int* count) {
    if (results == nullptr || count == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    *count = 0;
    CommandCall call(h);
    const int status = call.Send(bus, 0x76, Bytes{mode});
    // Only status 0 carries data here; any other status returns before the answer is read.
    if (status != 0) {
        return status;
    }
    unsigned char answer[6];
    // The answer is one count byte followed by five result bytes, and both outputs are written
    // only if the copy succeeds.
    const int result = call.CopyFixed(answer, sizeof answer, status);
    if (result >= 0) {
        *count = answer[0];
        std::memcpy(results, answer + 1, 5);
    }
    return result;
}

// The answer length depends on the reader's configuration block size. A block size of 16 copies 14
// bytes.
int QSVRX_0x80_ReadConfBlock(int h, unsigned char bus, unsigned char cfgAddress,
                             unsigned char* data, int /*reserved*/) {
    if (data == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    // call.error() is checked first so the block size is read from call.reader() only when the
    // call itself reports no error.
    if (call.error() < 0) {
        return call.error();
    }
    const std::size_t dataSize = call.reader().ConfigurationBlockSize() - 2;
    const int status = call.Send(bus, 0x80, Bytes{cfgAddress});
    return Accepted(status, {0x00, 0x17, 0x18, 0x84, 0xF1}) ? call.CopyFixed(data, dataSize, status)
                                                            : status;
}

// The request is the address and block size minus 2 bytes of data, the same length 0x80 copies
// out, so data must hold that many bytes.
int QSVRX_0x81_WriteConfBlock(int h, unsigned char bus, unsigned char cfgAddress,
                              const unsigned char* data, int /*reserved*/) {
    if (data == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    if (call.error() < 0) {
        return call.error();
    }
    Bytes request{cfgAddress};
    AppendBytes(request, data, call.reader().ConfigurationBlockSize() - 2);
    return call.Send(bus, 0x81, request);
}

// The configuration address travels as the single request byte.
int QSVRX_0x82_SaveConfBlock(int h, unsigned char bus, unsigned char cfgAddress) {
    return Simple(h, bus, 0x82, {cfgAddress});
}

// Same single-byte request as 0x82.
int QSVRX_0x83_ResetConfBlock(int h, unsigned char bus, unsigned char cfgAddress) {
    return Simple(h, bus, 0x83, {cfgAddress});
}

// Four timer bytes are sent as given.
int QSVRX_0x85_SetSysTimer(int h, unsigned char bus, const unsigned char* timer, int /*reserved*/) {
    if (timer == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    return Simple(h, bus, 0x85, Bytes(timer, timer + 4));
}

// Four timer bytes are read back, only under status 0x00 or 0x84.
int QSVRX_0x86_GetSysTimer(int h, unsigned char bus, unsigned char* timer, int /*reserved*/) {
    if (timer == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x86, {});
    return Accepted(status, {0x00, 0x84}) ? call.CopyFixed(timer, 4, status) : status;
}

// Seven single bytes followed by milliseconds as a big-endian word give 9 bytes, the same layout
// 0x88 answers with.
int QSVRX_0x87_SetSystemDate(int h, unsigned char bus, unsigned char century, unsigned char year,
                             unsigned char month, unsigned char day, unsigned char timezone,
                             unsigned char hour, unsigned char minute, int milliseconds) {
    Bytes request{century, year, month, day, timezone, hour, minute};
    AppendWord(request, milliseconds);
    return Simple(h, bus, 0x87, request);
}

int QSVRX_0x88_GetSystemDate(int h, unsigned char bus, unsigned char* century, unsigned char* year,
                             unsigned char* month, unsigned char* day, unsigned char* timezone,
                             unsigned char* hour, unsigned char* minute, int* milliseconds) {
    // All eight outputs are checked before sending, so nothing goes to the reader if any of them
    // is null.
    unsigned char* fields[] = {century, year, month, day, timezone, hour, minute};
    for (unsigned char* field : fields) {
        if (field == nullptr) {
            return QSVRX_ERR_NULL_POINTER;
        }
    }
    if (milliseconds == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    CommandCall call(h);
    const int status = call.Send(bus, 0x88, {});
    if (!Accepted(status, {0x00, 0x84})) {
        return status;
    }
    // The last two answer bytes form the milliseconds; e.g. 0x03, 0xE7 gives 999. All outputs are
    // written only if the copy succeeds.
    unsigned char answer[9];
    const int result = call.CopyFixed(answer, sizeof answer, status);
    if (result >= 0) {
        for (int i = 0; i < 7; ++i) {
            *fields[i] = answer[i];
        }
        *milliseconds = (answer[7] << 8) | answer[8];
    }
    return result;
}

// The 6-byte request is mode, bank, location, firstBlock as a word, and blockCount.
int QSVRX_0x8A_ReadConfiguration(int h, unsigned char bus, unsigned char mode, unsigned char bank,
                                 unsigned char location, int firstBlock, unsigned char blockCount,
                                 unsigned char* count, unsigned char* size, unsigned char* blocks) {
    if (count == nullptr || size == nullptr || blocks == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    Bytes request{mode, bank, location};
    AppendWord(request, firstBlock);
    request.push_back(blockCount);
    CommandCall call(h);
    const int status = call.Send(bus, 0x8A, request);
    if (!Accepted(status, {0x00, 0x17, 0x18, 0x84, 0xF1})) {
        return status;
    }
    const auto data = call.data();
    // The answer is a count byte, a size byte, then count entries of 2 + size bytes each; e.g.
    // count 2 with size 4 needs 2 + 2 * 6 = 14 bytes. The size check comes first because data[1]
    // is read.
    if (data.size() < 2 || data.size() != 2 + data[0] * (2u + data[1])) {
        return call.Refuse(QSVRX_ERR_ANSWER_LAYOUT);
    }
    *count = data[0];
    *size = data[1];
    // Every entry is copied, so blocks must hold count * (2 + size) bytes.
    std::memcpy(blocks, data.data() + 2, data.size() - 2);
    return status;
}

int QSVRX_0x8B_WriteConfiguration(int h, unsigned char bus, unsigned char mode, unsigned char bank,
                                  unsigned char location, unsigned char count, unsigned char size,
                                  const unsigned char* blocks) {
    if (blocks == nullptr && count > 0) {
        return QSVRX_ERR_NULL_POINTER;
    }
    // Walk the entries to know their length: mode 3 lays the blocks of the reader controller
    // (below 64) out with 14 data bytes.
    std::size_t length = 0;
    // Each entry starts with a big-endian block number that decides its length. For example, mode
    // 3 with size 30 and blocks 5 and 70 gives (2 + 14) + (2 + 30) = 48 bytes.
    for (unsigned i = 0; i < count; ++i) {
        const unsigned number = (blocks[length] << 8) | blocks[length + 1];
        length += 2 + ((mode == 3 && number < 64) ? 14u : size);
    }
    // Five header bytes precede the walked entries.
    Bytes request{mode, bank, location, count, size};
    AppendBytes(request, blocks, length);
    return Simple(h, bus, 0x8B, request);
}

// Same 6-byte request layout as 0x8A, but no answer data is read.
int QSVRX_0x8C_ResetConfiguration(int h, unsigned char bus, unsigned char mode, unsigned char bank,
                                  unsigned char location, int firstBlock,
                                  unsigned char blockCount) {
    Bytes request{mode, bank, location};
    AppendWord(request, firstBlock);
    request.push_back(blockCount);
    return Simple(h, bus, 0x8C, request);
}

// Exactly four password bytes are sent.
int QSVRX_0xA0_RdLogin(int h, unsigned char bus, const unsigned char* password, int /*reserved*/) {
    if (password == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    return Simple(h, bus, 0xA0, Bytes(password, password + 4));
}

// keyType, keyAddress and six key bytes make an 8-byte request.
int QSVRX_0xA2_WriteMifareKeys(int h, unsigned char bus, unsigned char keyType,
                               unsigned char keyAddress, const unsigned char* key,
                               int /*reserved*/) {
    if (key == nullptr) {
        return QSVRX_ERR_NULL_POINTER;
    }
    Bytes request{keyType, keyAddress};
    AppendBytes(request, key, 6);
    return Simple(h, bus, 0xA2, request);
}

// keyLength is capped at 24 before the null check. A 16-byte key gives 4 + 16 = 20 request bytes.
int QSVRX_0xA3_Write_DES_AES_Keys(int h, unsigned char bus, unsigned char mode,
                                  unsigned char keyIndex, unsigned char keyType,
                                  unsigned char keyLength, const unsigned char* key,
                                  int /*reserved*/) {
    if (keyLength > 24) {
        return QSVRX_ERR_PARAMETER_VALUE;
    }
    if (key == nullptr && keyLength > 0) {
        return QSVRX_ERR_NULL_POINTER;
    }
    Bytes request{mode, keyIndex, keyType, keyLength};
    AppendBytes(request, key, keyLength);
    return Simple(h, bus, 0xA3, request);
}

// Same checks as 0xA3 but with a 32-byte cap and a 3-byte header.
int QSVRX_0xAD_WriteReaderAuthentKey(int h, unsigned char bus, unsigned char mode,
                                     unsigned char keyType, unsigned char keyLength,
                                     const unsigned char* key, int /*reserved*/) {
    if (keyLength > 32) {
        return QSVRX_ERR_PARAMETER_VALUE;
    }
    if (key == nullptr && keyLength > 0) {
        return QSVRX_ERR_NULL_POINTER;
    }
    Bytes request{mode, keyType, keyLength};
    AppendBytes(request, key, keyLength);
    return Simple(h, bus, 0xAD, request);
}

// Same request layout and limits as 0xAD, sent with control byte 0xAE.
int QSVRX_0xAE_ReaderAuthent(int h, unsigned char bus, unsigned char mode, unsigned char keyType,
                             unsigned char keyLength, const unsigned char* key, int /*reserved*/) {
    if (keyLength > 32) {
        return QSVRX_ERR_PARAMETER_VALUE;
    }
    if (key == nullptr && keyLength > 0) {
        return QSVRX_ERR_NULL_POINTER;
    }
    Bytes request{mode, keyType, keyLength};
    AppendBytes(request, key, keyLength);
    return Simple(h, bus, 0xAE, request);
}

}  // extern "C"
