// QsdmVrxReport_ReaderInfo: the reader-information pages of a reader as readable text, one
// block per page, with CR LF line ends inside a block and a single LF between blocks. The
// update engine writes ReportPage(0xFF) into the header of its update log.
//
// Each page operation appends its block to `text`, taking the page's bytes from the reader's
// ReaderInfo record, or, with fromProtocolData, from the last reader-information answer in
// the reader's temporary protocol data.
//
// Thread-safety: none; used on the thread that uses the reader, which must outlive it.
#pragma once

#include <cstdint>
#include <string>

#include "reader/reader_info_layout.h"

class QSDM_VRXReader;

class QsdmVrxReport_ReaderInfo {
public:
    explicit QsdmVrxReport_ReaderInfo(QSDM_VRXReader* reader) : reader_(reader) {}
    virtual ~QsdmVrxReport_ReaderInfo() = default;

    // Page 0xFF: every page that was read (ReportAll). Another page: its block when it was
    // read, from the protocol data; nothing for a page that was not. -121 without a reader,
    // else 0.
    int ReportPage(std::uint8_t page, std::string& text);
    // Every page that was read, from the record, the LAN and WLAN pages under their headings.
    virtual void ReportAll(std::string& text);

    virtual void ReportRfcFirmware(std::string& text, bool fromProtocolData);             // 0x00
    virtual void ReportAccFirmware(std::string& text, bool fromProtocolData);             // 0x01
    virtual void ReportUsbFirmware(std::string& text, bool fromProtocolData);             // 0x02
    virtual void ReportFpgaFirmware(std::string& text, bool fromProtocolData);            // 0x03
    virtual void ReportFirmwareFunctions(std::string& text, bool fromProtocolData);       // 0x04
    virtual void ReportRfcBootloader(std::string& text, bool fromProtocolData);           // 0x05
    virtual void ReportKeyboardController(std::string& text, bool fromProtocolData);      // 0x06
    virtual void ReportIoUnit(std::string& text, bool fromProtocolData);                  // 0x07
    virtual void ReportTransponderTypes(std::string& text, bool fromProtocolData);        // 0x08
    virtual void ReportWlanModule(std::string& text, bool fromProtocolData);              // 0x09
    virtual void ReportBluetoothFirmware(std::string& text, bool fromProtocolData);       // 0x0A
    virtual void ReportBarcodeFirmware(std::string& text, bool fromProtocolData);         // 0x0B
    virtual void ReportHardwareInfo(std::string& text, bool fromProtocolData);            // 0x10
    virtual void ReportSamInfo(std::string& text, bool fromProtocolData);                 // 0x11
    virtual void ReportRfcCpuInfo(std::string& text, bool fromProtocolData);              // 0x12
    virtual void ReportRfStack(std::string& text, bool fromProtocolData);                 // 0x15
    virtual void ReportIdtStack(std::string& text, bool fromProtocolData);                // 0x16
    virtual void ReportConfigReadPermissions(std::string& text, bool fromProtocolData);   // 0x40
    virtual void ReportConfigWritePermissions(std::string& text, bool fromProtocolData);  // 0x41
    virtual void ReportLanMac(std::string& text, bool fromProtocolData);                  // 0x50
    virtual void ReportLanAddress(std::string& text, bool fromProtocolData);              // 0x51
    virtual void ReportLanNetmask(std::string& text, bool fromProtocolData);              // 0x52
    virtual void ReportLanGateway(std::string& text, bool fromProtocolData);              // 0x53
    virtual void ReportWlanMac(std::string& text, bool fromProtocolData);                 // 0x54
    virtual void ReportWlanAddress(std::string& text, bool fromProtocolData);             // 0x55
    virtual void ReportWlanNetmask(std::string& text, bool fromProtocolData);             // 0x56
    virtual void ReportWlanGateway(std::string& text, bool fromProtocolData);             // 0x57
    virtual void ReportInputOutput(std::string& text, bool fromProtocolData);             // 0x60
    virtual void ReportPeripheralDevices(std::string& text, bool fromProtocolData);       // 0x61
    virtual void ReportDeviceInfo(std::string& text, bool fromProtocolData);              // 0x80
    virtual void ReportScannerId(std::string& text, bool fromProtocolData);               // 0x81

private:
    // The data bytes of `page` from the record or from the protocol data.
    ReaderInfoPageData PageData(std::uint8_t page, bool fromProtocolData) const;
    // The MAC page of the LAN (with auto-negotiation) or the WLAN.
    void ReportMac(std::string& text, std::uint8_t page, const char* network, bool lan,
                   bool fromProtocolData);
    // An address page: `what` is "Address", "Netmask" or "Gateway".
    void ReportAddress(std::string& text, std::uint8_t page, const char* network, const char* what,
                       bool fromProtocolData);

    QSDM_VRXReader* reader_;
};
