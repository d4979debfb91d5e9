// QSDM_Base: the root class of the reader class library.
//
// It keeps the object's last error, binds the maker's serial, USB and TCP/IP libraries at run
// time (each loaded on first use, its functions looked up by function ID), records the
// operating-system version code, and offers, as static members, the texts of the class
// library's error codes, the model name of a reader type, and the primitives that read and
// write one value of a MemoryImage, by absolute address or by access constant. The
// primitives know nothing of readers: the caller passes the image and, for access constants,
// the block size of its memory.
//
// Every primitive returns an int: for reads 0 on success; for writes 1 when the value changed
// and 0 when it did not, judged against the old value read in the same form (so a hex text
// in lower case, or a number wider than its byte count, always counts as changed, while a
// write that writes no byte - a number of byte count 0, a bool bit beyond its byte - never
// does); a negative QsdmError on failure, in which case the image is untouched. Access by absolute
// address is contiguous. Access by access constant in the configuration memories (IDs 3 to 6) steps
// over the last two bytes of every block in the byte-array, hex and 64-bit forms; the 8-bit, 32-bit
// and bool forms are contiguous.
//
// Thread-safety: the static members keep no state and are safe from any thread as long as
// no other thread writes the same image. An object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/memory_image.h"
#include "datamodel/port_library.h"

// The library that serves a port handle: bit 28 marks a USB device and bit 29 a TCP/IP
// socket (each only in a handle above 0); every other handle is a serial port's.
enum class PortLibrary { kSerial, kUsb, kTcp };
PortLibrary PortLibraryOf(int portHandle);

class QSDM_Base {
public:
    QSDM_Base() = default;
    virtual ~QSDM_Base() = default;
    QSDM_Base(const QSDM_Base&) = delete;
    QSDM_Base& operator=(const QSDM_Base&) = delete;

    // ---- Last error and error texts ----

    void SetLastErrorCode(int code) { lastErrorCode_ = code; }
    int LastErrorCode() const { return lastErrorCode_; }

    // Writes the text of `code` in `language` (0 the default, 7 German, anything else
    // English) into `text`, which holds at least kQsdmErrorTextCapacity characters. Returns
    // 0 when the code has a text; -116 when it has none, with the unknown-code text written.
    static int GetErrorTextInLanguage(int language, char* text, int code);

    // The text of `code` in the default language (English). Null text -121; otherwise 0,
    // also for a code without a text (then the unknown-code text is written).
    static int GetErrorText(char* text, int code);

    // Texts of the serial, USB and TCP/IP libraries for the codes that
    // QsdmErrorTextSourceOf gives to them: the library's own text (at most
    // kQsdmErrorTextCapacity characters, terminator included) and result, or -121 with the
    // text left as it was when the library or its text function is missing, or when the code
    // belongs to none of the three.
    int GetPortLibraryErrorText(char* text, int code);

    // ---- Port libraries and system information ----

    // The entry point of a function of the serial library (IDs 1000 to 1099), the USB library
    // (1100 to 1199) or the TCP/IP library (1200 to 1299), which the caller casts to the
    // function's signature; null, with no error recorded, when the ID lies outside the
    // library's range or names no function, or when the library or the function cannot be
    // found (callers answer -121). An ID in range loads the library when it is not loaded
    // (the OS version code is determined first); a load that fails is tried again next time.
    QSDM_EntryPoint GetQscomFunction(int functionId);
    QSDM_EntryPoint GetQsusbFunction(int functionId);
    QSDM_EntryPoint GetQstcpFunction(int functionId);

    // Parameter `key` of the connection `portHandle` from the library that the handle's bits
    // name (PortLibraryOf): QSCOM_GetPortPara, QSUSB_GetDevicePara or QSTCP_GetSocketPara.
    // The library's result, with `value` set on 0; -121 when the function cannot be found.
    int GetPortLibraryParameter(int portHandle, const char* key, std::string* value);

    // Sets the OS version code from the operating system's version record.
    void DetectOsVersion();

    // ---- Reader types ----

    // The model name of a reader type code; an empty text (never null) for an unknown code.
    static const char* ReaderTypeName(int readerType);

    // ---- Values by absolute address (no block-end skip) ----

    static int GetImageData(int address, unsigned char* out, const MemoryImage* image);
    static int GetImageData(int address, unsigned char* out, int length, const MemoryImage* image);
    static int GetImageData(int address, unsigned int* out, const MemoryImage* image);
    static int GetImageData(int address, std::uint64_t* out, const MemoryImage* image);

    static int SetImageData(int address, unsigned char value, MemoryImage* image);
    static int SetImageData(int address, unsigned int value, MemoryImage* image);
    static int SetImageData(int address, const unsigned char* data, int length, MemoryImage* image);
    static int SetImageData(int address, std::uint64_t value, MemoryImage* image);

    // ---- Values by access constant ----

    static int GetImageDataById(const char* ac, unsigned char* out, const MemoryImage* image,
                                int blockSize);
    static int GetImageDataById(const char* ac, bool* out, const MemoryImage* image, int blockSize);
    static int GetImageDataById(const char* ac, unsigned int* out, const MemoryImage* image,
                                int blockSize);
    static int GetImageDataById(const char* ac, std::uint64_t* out, const MemoryImage* image,
                                int blockSize);
    // `length` bytes, at most the constant's byte count.
    static int GetImageDataById(const char* ac, unsigned char* out, int length,
                                const MemoryImage* image, int blockSize);
    // The constant's byte count as upper-case hex text.
    static int GetImageDataById(const char* ac, std::string* out, const MemoryImage* image,
                                int blockSize);
    // length / 2 bytes as exactly `length` hex characters, without a terminating zero.
    static int GetImageDataById(const char* ac, char* out, int length, const MemoryImage* image,
                                int blockSize);

    static int SetImageDataById(const char* ac, unsigned char value, MemoryImage* image,
                                int blockSize);
    static int SetImageDataById(const char* ac, bool value, MemoryImage* image, int blockSize);
    static int SetImageDataById(const char* ac, unsigned int value, MemoryImage* image,
                                int blockSize);
    static int SetImageDataById(const char* ac, std::uint64_t value, MemoryImage* image,
                                int blockSize);
    static int SetImageDataById(const char* ac, const unsigned char* data, int length,
                                MemoryImage* image, int blockSize);
    // `length` hex characters (either case) give length / 2 bytes.
    static int SetImageDataById(const char* ac, const char* hex, int length, MemoryImage* image,
                                int blockSize);
    static int SetImageDataById(const char* ac, const std::string& hex, MemoryImage* image,
                                int blockSize);
    // A bare text would silently convert to bool and set one bit; pass a std::string, or
    // the text with its length.
    static int SetImageDataById(const char* ac, const char* hex, MemoryImage* image,
                                int blockSize) = delete;

protected:
    int lastErrorCode_ = 0;
    int osVersionCode_ = 0;  // QsdmOsVersionCode

    // Loaded by their default names from the program's library folder; the system never sets
    // another path.
    PortLibraryBinding<CommFunctionTable> qscomLibrary_{"libqscom.so", 1000, kQscomEntries};
    PortLibraryBinding<UsbFunctionTable> qsusbLibrary_{"libqsusb.so", 1100, kQsusbEntries};
    PortLibraryBinding<CommFunctionTable> qstcpLibrary_{"libqstcp.so", 1200, kQstcpEntries};

private:
    template <typename Table>
    QSDM_EntryPoint LookUpPortFunction(PortLibraryBinding<Table>& library, int functionId);
};

// The error text operations write at most this many characters, terminator included.
inline constexpr int kQsdmErrorTextCapacity = 128;
