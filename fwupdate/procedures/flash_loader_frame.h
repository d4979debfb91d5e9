// The transparent flash-loader frames that every flash procedure sends through the reader
// protocol library (QSVRX_SendTransparent): the request as the procedure builds it - start
// byte 0x02, a length field that counts the two check bytes the library appends, bus
// address, control byte 0x0F, target, function and the function's own bytes - and the
// loader's reply, read only as far as it was received.
//
// The target and function codes are the flash loader's own; the target codes differ from the
// controller types of the firmware file.
//
// Thread-safety: plain values; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum FlashTarget : std::uint8_t {
    FLASH_TARGET_FPGA = 0x01,
    FLASH_TARGET_ACC = 0x02,
    FLASH_TARGET_RFC = 0x03,
    FLASH_TARGET_BL = 0x04,
    FLASH_TARGET_KB = 0x05,
    FLASH_TARGET_WLAN = 0x06,
    FLASH_TARGET_HBN = 0x0D,
    FLASH_TARGET_LEDC = 0x0E,
    FLASH_TARGET_HWN = 0x0F,
};

enum FlashFunction : std::uint8_t {
    FLASH_FN_ACTIVATE_UPLOAD = 0x01,
    FLASH_FN_DELETE_FLASH = 0x02,
    FLASH_FN_UPLOAD_PACKAGE = 0x03,
    FLASH_FN_RESET = 0x04,
    FLASH_FN_UPDATE_FLASH = 0x05,
    FLASH_FN_START_INTERNAL_UPDATE = 0x06,
};

// Flags byte of an upload frame while more packages follow; 0 on the last one.
inline constexpr std::uint8_t FLASH_FLAG_MORE_PACKAGES = 0x80;

inline constexpr std::uint8_t kFlashLoaderControlByte = 0x0F;
// The largest package length that any procedure accepts.
inline constexpr int kMaxFlashPackageLength = 32000;
// The highest package number that bytes 8-9 of an upload frame carry: an image that needs
// more numbered packages cannot be written without the number wrapping to 0.
inline constexpr std::size_t kMaxFlashPackageNumber = 0xFFFF;
// Reply room announced to the library: for the frame that completes a write, and for all
// other frames.
inline constexpr int kFinalFrameReplyCapacity = 4100;
inline constexpr int kFrameReplyCapacity = 256;

// Fewer reply bytes than these make an incomplete reply.
inline constexpr std::size_t kActivationReplyMinimum = 12;
inline constexpr std::size_t kReplyMinimum = 8;

// Status of a reply in which the loader reports an error of its own (its code follows).
inline constexpr std::uint8_t kLoaderErrorStatus = 0x18;

// The bytes after the function in the requests that carry no data: flags 0 and package
// number 00 00.
inline constexpr std::uint8_t kNoPackageFields[] = {0x00, 0x00, 0x00};

// Builds a request into `frame` (reusing its storage): header, `fields` after the function
// byte, then `data`. The length field counts the check bytes that the library appends.
void BuildFlashLoaderFrame(std::vector<std::uint8_t>& frame, std::uint8_t busAddress,
                           FlashTarget target, FlashFunction function,
                           std::span<const std::uint8_t> fields,
                           std::span<const std::uint8_t> data = {});

// An upload frame: flags 0x80 while `morePackages`, the package number (0, or the 1-based
// number where the procedure numbers its packages) and the package.
void BuildUploadFrame(std::vector<std::uint8_t>& frame, std::uint8_t busAddress, FlashTarget target,
                      bool morePackages, std::uint16_t packageNumber,
                      std::span<const std::uint8_t> package);

// The loader's answer frame as the library hands it over: start byte, length, address and
// control byte (not examined), the status, for an activation the package length and the
// time-out (big-endian), and the two check bytes. A field counts only when the frame holds it
// in front of the check bytes.
class FlashLoaderReply {
public:
    explicit FlashLoaderReply(std::span<const std::uint8_t> received) : bytes_(received) {}

    std::size_t size() const { return bytes_.size(); }
    bool HasStatus() const { return Holds(kStatusOffset, 1); }
    // 0 when the reply is too short to carry one (test HasStatus first).
    std::uint8_t Status() const { return HasStatus() ? bytes_[kStatusOffset] : 0; }
    // The loader's own error code after status 0x18, when the reply holds it.
    std::optional<std::uint8_t> LoaderErrorCode() const;
    // Package length and time-out of an activation reply; 0 when the reply is shorter.
    int PacketLength() const { return Word(kPacketLengthOffset); }
    int TimeoutMs() const { return Word(kTimeoutOffset); }
    // Each received byte as "%02X ", for the update log.
    std::string Dump() const;

private:
    static constexpr std::size_t kStatusOffset = 5;
    static constexpr std::size_t kPacketLengthOffset = 6;
    static constexpr std::size_t kTimeoutOffset = 8;
    static constexpr std::size_t kCheckBytes = 2;

    // Whether `count` bytes from `offset` lie in front of the check bytes.
    bool Holds(std::size_t offset, std::size_t count) const {
        return bytes_.size() >= offset + count + kCheckBytes;
    }
    int Word(std::size_t offset) const;

    std::span<const std::uint8_t> bytes_;
};
