// The records a reader describes itself in: ReaderInfo keeps the reader-information pages of
// command 0x66, DiagnosticInfo the diagnostic data of command 0x6E. Both are fixed layouts
// that the update engine copies whole; multi-byte values stay in the reader's byte order.
// The reader object fills them (QSDM_VRXReader::StoreReaderInfo, StoreDiagnosticData).
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <string>

// One reader-information page (or one diagnostic mode) carries this many data bytes.
inline constexpr int kReaderInfoPageSize = 30;

struct ReaderInfo {
    // Page 0x00: RF controller and reader identity.
    std::uint8_t rfcFirmwareVersion[3];  // major, minor, developer revision
    std::uint8_t rfcHardwareType;
    std::uint8_t readerTypeLow;
    std::uint8_t hfTransponderDriver[2];
    std::uint8_t rxBufferSize[2];
    std::uint8_t txBufferSize[2];
    std::uint8_t uhfTransponderDriver[2];
    std::uint8_t readerRevision;
    std::uint8_t readerAssembly;  // the reader type's high byte
    // Page 0x01; a stored page 0x00 also writes its bytes 15 to 17 over the first three.
    std::uint8_t accFirmwareVersion[7];
    std::uint8_t usbFirmwareVersion[4];        // page 0x02
    std::uint8_t decoderInfo[6];               // page 0x03 (FPGA firmware on FPGA readers)
    std::uint8_t additionalFirmwareInfo[11];   // page 0x04
    std::uint8_t bootFirmwareVersion[2];       // page 0x05
    std::uint8_t keyboardControllerInfo[8];    // page 0x06
    std::uint8_t ioUnitInfo[7];                // page 0x07
    std::uint8_t transponderTypes[14];         // page 0x08; all 0xFF until read
    std::uint8_t wlanModuleInfo[14];           // page 0x09
    std::uint8_t bluetoothFirmwareVersion[3];  // page 0x0A
    std::uint8_t barcodeFirmwareVersion[3];    // page 0x0B
    std::uint8_t additionalHardwareInfo[11];   // page 0x10; byte 6 the frequency
    std::uint8_t samInfo[5];                   // page 0x11
    std::uint8_t rfcCpuInfo[8];                // page 0x12
    std::uint8_t stackFirmwareVersion[4];      // page 0x15
    std::uint8_t idtStackFirmwareVersion[2];   // page 0x16
    // Pages 0x40 and 0x41: the number of configuration pages (16 bits, shared by both) and a
    // bit per page that may be read and written.
    std::uint8_t configPageCount[2];
    std::uint8_t readableConfigPages[16];
    std::uint8_t writableConfigPages[16];
    // Pages 0x50 to 0x53 (LAN) share their first byte.
    std::uint8_t lanFlags;
    std::uint8_t lanMacAddress[7];
    std::uint8_t lanAddress[20];
    std::uint8_t lanNetmask[20];
    std::uint8_t lanGateway[20];
    // Pages 0x54 to 0x57 (WLAN) share their first byte.
    std::uint8_t wlanFlags;
    std::uint8_t wlanMacAddress[6];
    std::uint8_t wlanAddress[20];
    std::uint8_t wlanNetmask[20];
    std::uint8_t wlanGateway[20];
    std::uint8_t ioCapabilities[3];  // page 0x60: inputs, outputs, relays
    // Page 0x61: a count n (at most kMaxPeripheralDevices) and n pairs (device type, bus
    // address).
    std::uint8_t peripheralDeviceList[21];
    std::uint8_t deviceInfo[18];     // page 0x80
    std::uint8_t scannerId[30];      // page 0x81
    std::uint8_t readerTypeApplied;  // page 0x00 set the reader object's type
    std::uint8_t pageRead[31];       // one flag per page, in the order of kReaderInfoPages
    std::uint8_t frequencyValid;     // byte 6 of additionalHardwareInfo holds a valid value

    static constexpr int kMaxPeripheralDevices = 10;

    // All zero, page 0x08 all ones.
    void Reset();
    // (assembly << 8) | type low byte once page 0x00 was read, else 0.
    std::uint32_t GetReaderType() const;
    // Whether `page` was stored; false for a page the record does not keep.
    bool WasRead(std::uint8_t page) const;
    // The scanner identifier of page 0x81 up to its first zero byte (at most 30 characters);
    // "" when the page was not read.
    std::string GetScannerID() const;
};

// The pages the record keeps, in the order of ReaderInfo::pageRead.
inline constexpr std::uint8_t kReaderInfoPages[31] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x10, 0x11, 0x12, 0x15,
    0x16, 0x40, 0x41, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x60, 0x61, 0x80, 0x81};

// Index of `page` in kReaderInfoPages, or -1.
int ReaderInfoPageIndex(std::uint8_t page);

struct DiagnosticInfo {
    // The first bytes of each mode's 30 data bytes.
    std::uint8_t mode01[2];
    std::uint8_t mode02[3];
    std::uint8_t mode03[8];
    std::uint8_t mode04[2];
    std::uint8_t mode05[12];  // 3 bytes kept, 12 for reader types 93 and 94
    std::uint8_t mode06[6];
    std::uint8_t mode07[30];
    std::uint8_t mode08[15];
    std::uint8_t mode09[16];
    std::uint8_t mode10[2];
    std::uint8_t mode20[30];
    std::uint8_t mode21[1];
    std::uint8_t anyModeRead;
    std::uint8_t modeRead[12];  // one flag per mode, in the order of kDiagnosticModes
};

inline constexpr std::uint8_t kDiagnosticModes[12] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                                                      0x07, 0x08, 0x09, 0x10, 0x20, 0x21};
