// The kinds of peripheral device that page 0x61 lists, and what each reads and shows:
//   type 1 people counter (bus kind 2), type 4 people counter (bus kind 1): firmware,
//     hardware and input/output capabilities; error bits, and the states for model 13;
//   type 2 external I/O board: firmware, hardware, input/output capabilities; error bits;
//   type 3 LED controller: firmware, hardware; error bits and states.
//
// Thread-safety: as QsdmVrxPeripheralDevice.
#pragma once

#include <memory>

#include "reader/peripheral_device.h"

class QsdmVrxPeopleCounter : public QsdmVrxPeripheralDevice {
public:
    QsdmVrxPeopleCounter(QSDM_VRXReader* reader, std::uint8_t busAddress, std::uint8_t busKind = 2,
                         std::uint32_t deviceType = 1)
        : QsdmVrxPeripheralDevice(reader, busAddress, busKind, deviceType) {}

    const std::uint8_t* ReadInfo() override { return ReadInfoParts(/*ioCapabilities=*/true); }
    void GetInfoText(std::string& text) override { InfoText(text, /*ioCapabilities=*/true); }
    const std::uint8_t* ReadDiagnostic() override {
        return ReadDiagnosticParts(/*states=*/GetModelCode() == 13);
    }
    void GetDiagnosticText(std::string& text) override { DiagnosticText(text, /*states=*/true); }
};

class QsdmVrxExternalIO : public QsdmVrxPeripheralDevice {
public:
    QsdmVrxExternalIO(QSDM_VRXReader* reader, std::uint8_t busAddress)
        : QsdmVrxPeripheralDevice(reader, busAddress, 2, 2) {}

    const std::uint8_t* ReadInfo() override { return ReadInfoParts(/*ioCapabilities=*/true); }
    void GetInfoText(std::string& text) override { InfoText(text, /*ioCapabilities=*/true); }
    const std::uint8_t* ReadDiagnostic() override { return ReadDiagnosticParts(/*states=*/false); }
    void GetDiagnosticText(std::string& text) override { DiagnosticText(text, /*states=*/false); }
};

class QsdmVrxLedController : public QsdmVrxPeripheralDevice {
public:
    QsdmVrxLedController(QSDM_VRXReader* reader, std::uint8_t busAddress)
        : QsdmVrxPeripheralDevice(reader, busAddress, 2, 3) {}

    const std::uint8_t* ReadInfo() override { return ReadInfoParts(/*ioCapabilities=*/false); }
    void GetInfoText(std::string& text) override { InfoText(text, /*ioCapabilities=*/false); }
    const std::uint8_t* ReadDiagnostic() override { return ReadDiagnosticParts(/*states=*/true); }
    void GetDiagnosticText(std::string& text) override { DiagnosticText(text, /*states=*/true); }
};

// The device of page-0x61 type `deviceType` at `busAddress`; null for type 0 or above 4.
std::unique_ptr<QsdmVrxPeripheralDevice> MakePeripheralDevice(QSDM_VRXReader* reader,
                                                              std::uint8_t deviceType,
                                                              std::uint8_t busAddress);
