// How the Detect page names a detected reader and fills its row of the reader list: the name
// and family from the reader master database, else the built-in names of a few reader types,
// and whether this program may update the reader; the "Device-ID" and "FW-Version" cells; and
// the readers that this program refuses, with the notes that say why.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string>

#include "reader/reader_info.h"
#include "xml/master_database_entry.h"

// A reader of this type cannot be updated over a serial port.
inline constexpr std::uint32_t kSerialRefusedReaderType = 94;
inline constexpr char kSerialRefusalText[] =
    "The update of the RV VRX.GHW430 Reader cannot   \r\nbe done via serial port.   \r\n\n"
    "Please connect the Reader via USB or TCP/IP   \r\nand start the update process again.   \r\n";

// A reader of this type needs another version of this program.
inline constexpr std::uint32_t kOtherVersionReaderType = 92;
inline constexpr char kOtherVersionText[] =
    "\n               I M P O R T A N T   N O T E !!\n\n"
    "The update of the RV VRX.GHW410 Reader cannot be done   \n"
    "using this version of the VORNFlashWizzard.  \n\n"
    "The update must be done with version 05.01.05 of the   \nVORNFlashWizard.  \n";

// A type-82 reader on USB that names itself so, from RF controller firmware 2.1.0 on.
inline constexpr std::uint32_t kAccessReaderType = 82;
inline constexpr char kRefusedAccessReaderName[] = "VORN doorWISE basic";
inline constexpr char kRefusedAccessReaderText[] =
    "A Reader of type 'VORN doorWISE basic' is detected.\n\n"
    "Firmware update is not supported with this program version.";

// Whether the RF controller firmware of page 0x00 is at least major.minor.revision.
bool RfcFirmwareAtLeast(const ReaderInfo& info, int major, int minor, int revision);

struct ReaderListing {
    std::string name;
    std::string family;
    bool mayUpdate = false;

    bool operator==(const ReaderListing&) const = default;
};

// The name and family of the reader that `info` describes. `readers` (the database's reader
// entries; null when none was read) is searched in ascending key order for the first entry of
// the reader type; a reader found there may be updated.
ReaderListing NameDetectedReader(const ReaderInfo& info, const MasterDbMap* readers);

// The "Device-ID" cell: the device number of page 0x80 in decimal, "0" without the page.
std::string DeviceIdCell(const ReaderInfo& info);

// The "FW-Version" cell: "RFC:a.b.c; ACC:d.e.f" for reader types 44, 93 and 94, else "a.b.c".
std::string FirmwareVersionCell(const ReaderInfo& info);
