// ConnectionSettings: how the reader is connected, where the firmware files and the reader
// master database lie, what is logged and how the reader was logged in. The application
// seeds the update engine with one, the engine keeps its own copy, and the wizard pages edit
// the process-wide g_ConnectionSettings (defined with the wizard); they exchange whole records
// by copy.
//
// authKey holds a secret: nothing may log or show it.
//
// Thread-safety: a plain value; one thread at a time.
#pragma once

#include <cstdint>
#include <string>

struct ConnectionSettings {
    std::uint32_t portType = 0;  // PortType: 0 serial, 1 USB, 2 TCP/IP
    std::uint32_t comPort = 0;
    std::uint8_t busAddress = 0;
    std::uint32_t usbDeviceId = 0;
    std::uint32_t ipPort = 0;
    std::string ipAddress;  // dotted decimal
    std::string firmwareFolder;
    std::string databaseFolder;
    bool dtr = false;
    bool rts = false;
    bool protocolLogActive = false;  // the reader protocol library's log is switched on
    bool portLogActive = false;      // the serial library's log is switched on
    bool protocolLogWanted = false;
    bool portLogWanted = false;
    std::uint32_t portLogLevel = 0;  // 0 low, 1 high, 2 very high amount of log data
    bool keepLogFiles = false;
    bool keepPortOpen = false;
    bool authUsed = false;
    std::uint8_t authKeyType = kDefaultAuthKeyType;
    std::string authKey;  // hexadecimal text

    // The key type of the default login key (a 32-byte key).
    static constexpr std::uint8_t kDefaultAuthKeyType = 2;

    // Every field zero or empty, except authKeyType (2) and authKey (the default reader login
    // key). A new record differs from a reset one only in its empty key.
    void Reset();

    bool operator==(const ConnectionSettings&) const = default;
};
