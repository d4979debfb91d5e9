// The records of the reader master database: one MasterDbEntry per reader class or reader
// type, with its controllers and their configuration memory banks.
//
// Each map keeps the first record of a key; the database owns every record by value. Text
// fields hold at most kMaxMasterDbText characters when read from a file.
//
// Thread-safety: plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>

inline constexpr std::size_t kMaxMasterDbText = 63;

// Bank types.
enum MasterDbBankType : std::uint32_t {
    kMasterDbBankUndefined = 0,
    kMasterDbBankMainConfiguration = 1,
    kMasterDbBankHwSettings = 0x20,
};

// Controller types: the codes of the firmware file's controller parts.
enum MasterDbControllerType : std::uint32_t {
    kMasterDbControllerFpga = 1,
    kMasterDbControllerRfc = 2,
    kMasterDbControllerAcc = 3,
};

// Preferred interfaces; any text other than the three names reads as kPreferUnknown.
enum MasterDbInterface : std::uint32_t {
    kMasterDbPreferSerial = 0,
    kMasterDbPreferUsb = 1,
    kMasterDbPreferTcp = 2,
    kMasterDbPreferUnknown = 255,
};

// Release states; any text other than the three names reads as confidential.
enum MasterDbStatus : std::uint32_t {
    kMasterDbConfidential = 1,
    kMasterDbPublicPreliminary = 2,
    kMasterDbPublicFinal = 3,
};

// Protocol frames, as the reader object's FrameSupport setting.
enum MasterDbFrameSupport : std::uint32_t {
    kMasterDbFrameStandard = 1,
    kMasterDbFrameAdvanced = 2,
};

struct MasterDbMemoryBank {
    std::uint32_t bankType = kMasterDbBankUndefined;
    std::uint32_t firstBlock = 0;
    std::uint32_t lastBlock = 0;
    std::uint32_t blockSize = 0;  // bytes per configuration block

    bool operator==(const MasterDbMemoryBank&) const = default;
};

struct MasterDbController {
    std::uint32_t controllerType = 0;
    std::map<std::uint32_t, MasterDbMemoryBank> banks;  // by bank type

    bool operator==(const MasterDbController&) const = default;
};

struct MasterDbEntry {
    bool hasSerial = false;
    bool hasUsb = false;
    bool hasTcp = false;
    bool supportQsw = false;
    std::uint32_t classNumber = 0;
    std::uint32_t typeNumber = 0;  // the reader type code; 0 in class entries
    std::uint32_t frameSupport = kMasterDbFrameStandard;
    std::uint32_t preferredInterface = kMasterDbPreferSerial;
    std::uint32_t status = kMasterDbPublicFinal;
    std::string name;
    std::string family;
    std::string member;
    std::string subMember;
    std::string shortName;
    std::map<std::uint32_t, MasterDbController> controllers;  // by controller type
    std::string manual;

    bool operator==(const MasterDbEntry&) const = default;
};

using MasterDbMap = std::map<std::uint32_t, MasterDbEntry>;
