// What the Update page tells the user of a handheld reader before an update: those readers
// need a button pressed on them to start or to finish the update. Which hint a plan needs
// depends on the reader type, the planned controller labels and, for the Bluetooth models,
// a bit of reader-information page 0x10.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// What the page knows when it decides about a hint.
struct HandheldHintFacts {
    std::uint32_t readerType = 0;
    std::string modelName;
    bool page10Read = false;
    std::uint8_t page10Byte7 = 0;  // bit 0x20: the reader has a Bluetooth interface
    bool rfcPlanned = false;       // an RF-controller update ("RFC") is planned
    bool blPlanned = false;        // a bootloader update ("BL") is planned
};

// Whether one of the planned updates' labels equals `label`, regardless of case.
bool IsUpdatePlanned(std::span<const std::string> plannedLabels, const char* label);

// The text of the hint for these facts; empty when the reader needs none.
std::string HandheldHint(const HandheldHintFacts& facts);
