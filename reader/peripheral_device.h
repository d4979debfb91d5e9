// QsdmVrxPeripheralDevice: one device on a reader's own bus (a people counter, an external
// I/O board or an LED controller), as reader-information page 0x61 lists it. The device is
// reached through its reader: each read builds the device's frame, tunnels it through the
// reader with the piggyback command 0x9F and keeps the device's answer in the info block or
// the diagnostic block, which the text operations turn into readable lines.
//
// The reader owns its devices (QSDM_VRXReader::CreatePeripheralDevices); a device keeps a
// pointer to its reader and must not outlive it.
//
// Results: the reads answer true or a block, false or null on failure; the library's error
// then stands in GetLastError, or the status that the reader or the device answered in
// GetLastStatus. Nothing throws.
//
// Thread-safety: none; used on the thread that uses its reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class QSDM_VRXReader;

class QsdmVrxPeripheralDevice {
public:
    // The info block: page 0x00 of the device in bytes 0 to 12, page 0x10 in 11 to 21 (over
    // bytes 11 and 12), page 0x60 in 56 to 58, and read flags in 59 (firmware), 60 (hardware)
    // and 63 (input/output capabilities).
    static constexpr int kInfoBlockSize = 64;
    // The diagnostic block: internal error bits in bytes 0 and 1 (most significant first), LED
    // states in 2, temperature in 3, RF-detect level in 4 and 5, read flags in 6 (errors) and
    // 7 (states).
    static constexpr int kDiagnosticBlockSize = 8;

    QsdmVrxPeripheralDevice(QSDM_VRXReader* reader, std::uint8_t busAddress, std::uint8_t busKind,
                            std::uint32_t deviceType);
    virtual ~QsdmVrxPeripheralDevice();
    QsdmVrxPeripheralDevice(const QsdmVrxPeripheralDevice&) = delete;
    QsdmVrxPeripheralDevice& operator=(const QsdmVrxPeripheralDevice&) = delete;

    // Reads what the kind shows of the device's information; the info block, or null when
    // the firmware information could not be read or the device type is unknown (-122).
    virtual const std::uint8_t* ReadInfo() = 0;
    // Replaces `text` with the parts of the info block that were read.
    virtual void GetInfoText(std::string& text) = 0;
    // Reads the error bits and, where the kind has them, the states; the diagnostic block, or
    // null when the error bits could not be read or the device type is unknown (-122).
    virtual const std::uint8_t* ReadDiagnostic() = 0;
    virtual void GetDiagnosticText(std::string& text) = 0;

    // The reader type code of the device model: 13, 14 or 15; 0 for an unknown device type.
    int GetModelCode() const;
    std::uint8_t GetBusAddress() const { return busAddress_; }
    std::uint32_t GetDeviceType() const { return deviceType_; }
    int GetLastError() const { return lastError_; }
    std::uint8_t GetLastStatus() const { return lastStatus_; }

    // The single piggyback reads; each keeps what the device answered, at most the part's
    // size, zeros behind it, and sets the part's flag when the device sent data.
    bool ReadDiagnosticErrors(int modelCode);
    bool ReadDiagnosticStates(int modelCode);
    bool ReadFirmwareInfo(int modelCode);
    bool ReadHardwareInfo(int modelCode);
    bool ReadIoCapabilities(int modelCode);

    // Each appends its lines to `text`.
    void FormatFirmwareInfo(std::string& text) const;
    void FormatHardwareInfo(std::string& text) const;
    void FormatIoCapabilities(std::string& text) const;
    void FormatInternalErrors(std::string& text) const;
    void FormatDiagnosticStates(std::string& text) const;

protected:
    // A negative result becomes the last error, any other the last status.
    void RecordLastResult(int result);

    // The kinds' reads: firmware first (its failure fails the read), then the hardware and,
    // with `ioCapabilities`, the input/output capabilities, whose failures are ignored.
    const std::uint8_t* ReadInfoParts(bool ioCapabilities);
    // The error bits first (their failure fails the read), then, with `states`, the states.
    const std::uint8_t* ReadDiagnosticParts(bool states);
    // The parts that the kind shows and that were read, in order.
    void InfoText(std::string& text, bool ioCapabilities) const;
    void DiagnosticText(std::string& text, bool states) const;

private:
    using Frame = std::array<std::uint8_t, 128>;

    // Read flags of the blocks' parts.
    static constexpr int kFirmwareFlag = 59;
    static constexpr int kHardwareFlag = 60;
    static constexpr int kIoCapabilitiesFlag = 63;
    static constexpr int kErrorBitsFlag = 6;
    static constexpr int kStatesFlag = 7;

    // One piggyback exchange of `controlByte` with the one request byte `request`; keeps at
    // most `count` answer bytes at `destination` and sets `*flag` when data came.
    bool Exchange(int modelCode, std::uint8_t controlByte, std::uint8_t request,
                  std::uint8_t* destination, int count, std::uint8_t* flag);

    QSDM_VRXReader* reader_;
    int ownReaderHandle_ = 0;
    std::uint8_t busAddress_;
    std::uint8_t busKind_;
    int lastError_ = 0;
    std::uint8_t lastStatus_ = 0;
    std::uint32_t deviceType_;
    // The data and frames of the last exchange.
    Frame requestData_{};
    int requestDataLength_ = 0;
    Frame requestFrame_{};
    int requestFrameLength_ = 0;
    Frame responseFrame_{};
    int responseFrameLength_ = 0;
    Frame responseData_{};
    int responseDataLength_ = 0;
    std::array<std::uint8_t, kInfoBlockSize> info_{};
    std::array<std::uint8_t, kDiagnosticBlockSize> diagnostic_{};
};
