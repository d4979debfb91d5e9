// Reader commands on the reader's clock, its login and the keys it keeps.

#include "reader/command_handlers.h"
#include "reader/qsvrx.h"

namespace reader_commands {

namespace {

// The fields of the system date (0x87 and 0x88): seven bytes, then the milliseconds.
constexpr const char* kDateBytes[] = {
    "03 10 22 00 01 00 00", "03 10 22 01 01 00 00", "03 10 22 02 01 00 00", "03 10 22 03 01 00 00",
    "03 10 22 04 01 00 00", "03 10 22 05 01 00 00", "03 10 22 06 01 00 00",
};
// Unlike the seven byte fields above, this field is read with Value and written back with
// StoreValue as a number.
constexpr const char* kDateMilliseconds = "03 10 22 07 02 00 00";

// Where a key command finds its request: two leading bytes, the key length and the key. A key
// length beyond the key field is refused by the field read with -106 before anything is sent.
struct KeyFields {
    const char* first;
    const char* second;
    const char* length;
    const char* key;  // at most 32 bytes
};

// One field set per key command: WriteDesAesKeys uses the first, WriteReaderAuthentKey the second
// and ReaderAuthent the third; WriteDesAesKeys reads its mode byte from a separate field before
// these.
constexpr KeyFields kDesAesKeyFields{"03 10 21 01 01 00 00", "03 10 21 02 01 00 00",
                                     "03 10 21 03 01 00 00", "03 10 21 04 24 00 00"};
constexpr KeyFields kAuthentKeyFields{"03 10 48 00 01 00 00", "03 10 48 01 01 00 00",
                                      "03 10 48 02 01 00 00", "03 10 48 03 32 00 00"};
constexpr KeyFields kLoginKeyFields{"03 10 50 00 01 00 00", "03 10 50 01 01 00 00",
                                    "03 10 50 02 01 00 00", "03 10 50 03 32 00 00"};

// Values read through a KeyFields set; only the first `length` bytes of key are filled.
struct KeyRequest {
    std::uint8_t first;
    std::uint8_t second;
    std::uint8_t length;
    std::uint8_t key[32];
};

KeyRequest ReadKeyRequest(ReaderCommandContext& context, const KeyFields& fields) {
    // Value-initialised so the key bytes past `length`, and every value after a failed read, are
    // zero.
    KeyRequest request{};
    request.first = context.Byte(fields.first);
    request.second = context.Byte(fields.second);
    request.length = context.Byte(fields.length);
    // A length of 0 reads no key bytes, since Bytes skips a count of 0.
    context.Bytes(fields.key, request.key, request.length);
    return request;
}

// The reader key commands (0xAD, 0xAE): mode, key type, key length and key.
template <int (*Call)(int readerHandle, unsigned char busAddress, unsigned char mode,
                      unsigned char keyType, unsigned char keyLength, const unsigned char* key,
                      int reserved)>
int WithReaderKey(ReaderCommandContext& context, const KeyFields& fields) {
    // Any failed field read, including one before this call's fields, skips sending and returns
    // the first kept error.
    const KeyRequest request = ReadKeyRequest(context, fields);
    if (context.failed()) {
        return context.error();
    }
    // Sent without the advanced-frame retry, so an answer 0x80 comes back as the status.
    return context.Send([&] {
        return Call(context.handle(), context.bus(), request.first, request.second, request.length,
                    request.key, 0);
    });
}

}  // namespace

int SetSystemTimer(ReaderCommandContext& context) {
    return WithBytesRequest<QSVRX_0x85_SetSysTimer, 4>(context, "03 10 03 00 04 00 00");
}

int GetSystemTimer(ReaderCommandContext& context) {
    // The four answer bytes go back to the same field that SetSystemTimer reads, and only for the
    // statuses of this command's row.
    return WithBytesAnswer<QSVRX_0x86_GetSysTimer, 4>(context, "03 10 03 00 04 00 00");
}

int SetSystemDate(ReaderCommandContext& context) {
    std::uint8_t date[7];
    for (int i = 0; i < 7; ++i) {
        date[i] = context.Byte(kDateBytes[i]);
    }
    // Read after all seven bytes; if any read failed, this answers 0 and the test below catches
    // it.
    const int milliseconds = context.Value(kDateMilliseconds);
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] {
        return QSVRX_0x87_SetSystemDate(context.handle(), context.bus(), date[0], date[1], date[2],
                                        date[3], date[4], date[5], date[6], milliseconds);
    });
}

int GetSystemDate(ReaderCommandContext& context) {
    std::uint8_t date[7] = {};
    int milliseconds = 0;
    const int status = context.Send([&] {
        return QSVRX_0x88_GetSystemDate(context.handle(), context.bus(), &date[0], &date[1],
                                        &date[2], &date[3], &date[4], &date[5], &date[6],
                                        &milliseconds);
    });
    // Stores happen only for statuses in the row's set; a failed store skips the rest and Result
    // then returns that error instead of the status.
    if (context.Stores(status)) {
        for (int i = 0; i < 7; ++i) {
            context.StoreByte(kDateBytes[i], date[i]);
        }
        // The library answers a signed int; it is stored as unsigned, so a negative value keeps
        // its bit pattern.
        context.StoreValue(kDateMilliseconds, static_cast<unsigned int>(milliseconds));
    }
    return context.Result(status);
}

int Login(ReaderCommandContext& context) {
    return WithBytesRequest<QSVRX_0xA0_RdLogin, 4>(context, "03 10 02 10 04 00 00");
}

int WriteMifareKeys(ReaderCommandContext& context) {
    // Key type, address and six key bytes are all read before the single failed() test; a failure
    // in any of them sends nothing.
    const std::uint8_t keyType = context.Byte("03 10 06 00 01 00 00");
    const std::uint8_t keyAddress = context.Byte("03 10 06 01 01 00 00");
    std::uint8_t key[6];
    context.Bytes("03 10 06 02 06 00 00", key, 6);
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] {
        return QSVRX_0xA2_WriteMifareKeys(context.handle(), context.bus(), keyType, keyAddress, key,
                                          0);
    });
}

int WriteDesAesKeys(ReaderCommandContext& context) {
    // Read before the key fields, so a failure here makes each ReadKeyRequest read a no-op
    // answering 0.
    const std::uint8_t mode = context.Byte("03 10 21 00 01 00 00");
    const KeyRequest request = ReadKeyRequest(context, kDesAesKeyFields);
    if (context.failed()) {
        return context.error();
    }
    return context.Send([&] {
        return QSVRX_0xA3_Write_DES_AES_Keys(context.handle(), context.bus(), mode, request.first,
                                             request.second, request.length, request.key, 0);
    });
}

int WriteReaderAuthentKey(ReaderCommandContext& context) {
    return WithReaderKey<QSVRX_0xAD_WriteReaderAuthentKey>(context, kAuthentKeyFields);
}

int ReaderAuthent(ReaderCommandContext& context) {
    return WithReaderKey<QSVRX_0xAE_ReaderAuthent>(context, kLoginKeyFields);
}

}  // namespace reader_commands
