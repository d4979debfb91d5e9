/*
 * Builds the contents of the shipped reader master database from two constant tables, one row per
 * reader class and one per reader type. ShippedReaderClasses turns each class row into an entry
 * that holds only an RF controller. ShippedReaderTypes looks up each type's class with ClassOf and
 * takes its member, interfaces and, unless the row overrides them, its family. It takes the name
 * from the row or from QSDM_Base::ReaderTypeName. It then adds the RF configuration bank and the
 * FPGA and ACC controllers that the row asks for. Both return maps keyed by number and depend only
 * on these tables.
 */
#include "xml/tools/master_database_content.h"

#include <string>
#include <string_view>

#include "datamodel/qsdm_base.h"

namespace {

// The interface flags and preferred interface are copied to the class entry and also to every
// reader type that names this class.
struct ReaderClass {
    std::uint32_t number;
    std::string_view name;
    std::string_view shortName;
    std::string_view family;
    std::string_view member;
    bool hasUsb;
    bool hasTcp;
    bool hasSerial;
    std::uint32_t preferredInterface;
};

// Class numbers 1 to 9 are unique here; the first row doubles as the fallback that ClassOf returns
// for an unknown number.
constexpr ReaderClass kClasses[] = {
    {1, "HF Long-Range Readers", "HF-LR", "HF Long-Range Reader", "Long-Range", false, true, true,
     kMasterDbPreferTcp},
    {2, "UHF Long-Range Readers", "UHF-LR", "UHF Long-Range Reader", "Long-Range", false, true,
     true, kMasterDbPreferTcp},
    {3, "HF Mid-Range Readers", "HF-MR", "HF Mid-Range Reader", "Mid-Range", false, false, true,
     kMasterDbPreferSerial},
    {4, "UHF Mid-Range Readers", "UHF-MR", "UHF Mid-Range Reader", "Mid-Range", true, true, true,
     kMasterDbPreferUsb},
    {5, "Desktop Readers", "DESK", "Desktop Reader", "Desktop", true, false, true,
     kMasterDbPreferUsb},
    {6, "Handheld Readers", "HAND", "Handheld Reader", "Handheld", true, false, true,
     kMasterDbPreferUsb},
    {7, "Reader Modules", "MOD", "Reader Module", "Module", false, false, true,
     kMasterDbPreferSerial},
    {8, "Access Readers", "ACC", "Access Reader", "Access", false, true, true, kMasterDbPreferTcp},
    {9, "Peripheral Devices", "PERI", "Peripheral Device", "Peripheral", false, false, true,
     kMasterDbPreferSerial},
};

// Controllers fitted besides the RF controller.
enum Extra : unsigned { kNone = 0, kFpga = 1, kAcc = 2 };

// One row per reader type; a row names its class by number rather than by reference, so the class
// must exist in kClasses to be inherited correctly.
struct ReaderType {
    std::uint32_t type;
    std::uint32_t classNumber;
    std::uint32_t configBlocks;     // blocks of the RF controller's configuration memory
    std::uint32_t configBlockSize;  // bytes per block
    // A bit set of Extra; kFpga adds an FPGA controller and kAcc an ACC controller next to the RF
    // controller.
    unsigned extras;
    std::uint32_t frameSupport;
    // Where the reader differs from its class; empty: the class's family, the model name table.
    std::string_view family;
    std::string_view name;
};

constexpr std::uint32_t kStd = kMasterDbFrameStandard;
constexpr std::uint32_t kAdv = kMasterDbFrameAdvanced;

// Type numbers must stay unique: the map's emplace keeps the first entry for a key and drops a
// later duplicate row without notice. A zero block count means no configuration bank is added.
constexpr ReaderType kReaderTypes[] = {
    {11, 9, 0, 16, kNone, kStd, "HF Function Unit", ""},
    {12, 9, 0, 16, kNone, kStd, "UHF Function Unit", ""},
    {13, 9, 2, 16, kNone, kStd, "", ""},
    {14, 9, 2, 16, kNone, kStd, "", ""},
    {15, 9, 4, 16, kNone, kStd, "", ""},
    {31, 7, 16, 16, kNone, kStd, "t-line", ""},
    {32, 7, 0, 16, kNone, kStd, "t-line", ""},
    {33, 7, 8, 16, kNone, kStd, "t-line", ""},
    {41, 1, 16, 16, kNone, kStd, "", ""},
    {42, 1, 64, 16, kFpga | kAcc, kStd, "", ""},
    {43, 1, 91, 32, kNone, kAdv, "", ""},
    {44, 1, 87, 32, kFpga | kAcc, kAdv, "", ""},
    {45, 1, 64, 16, kNone, kStd, "", ""},
    {46, 7, 64, 16, kNone, kStd, "", ""},
    {50, 3, 64, 16, kNone, kStd, "", ""},
    {51, 3, 64, 16, kNone, kStd, "", "RV VRX.DW98"},
    {52, 3, 64, 16, kNone, kStd, "", "RV VRX.DW97"},
    {54, 3, 64, 16, kNone, kStd, "", ""},
    {55, 3, 64, 16, kNone, kStd, "", ""},
    {60, 6, 64, 16, kNone, kStd, "", ""},
    {61, 6, 64, 16, kNone, kStd, "", ""},
    {62, 6, 64, 16, kNone, kStd, "", ""},
    {63, 6, 64, 16, kNone, kStd, "", ""},
    {64, 6, 64, 16, kNone, kStd, "", ""},
    {71, 6, 16, 16, kNone, kStd, "", ""},
    {72, 6, 16, 16, kNone, kStd, "", ""},
    {73, 3, 16, 16, kNone, kStd, "", ""},
    {74, 3, 16, 16, kNone, kStd, "", ""},
    {75, 3, 64, 16, kNone, kStd, "", ""},
    {76, 3, 64, 16, kNone, kStd, "", ""},
    {77, 3, 64, 16, kNone, kStd, "", ""},
    {78, 3, 64, 16, kNone, kStd, "", ""},
    {80, 5, 16, 16, kNone, kStd, "", ""},
    {81, 5, 16, 16, kNone, kStd, "", ""},
    {82, 5, 16, 16, kNone, kStd, "", ""},
    {83, 5, 16, 16, kNone, kStd, "", ""},
    {84, 5, 64, 16, kNone, kStd, "", ""},
    {85, 5, 16, 16, kNone, kStd, "", ""},
    {86, 5, 64, 16, kNone, kStd, "", ""},
    {87, 5, 16, 16, kNone, kStd, "", "RV KDR19.xx"},
    {88, 5, 16, 16, kNone, kStd, "", ""},
    {89, 5, 16, 16, kNone, kStd, "", ""},
    {91, 2, 64, 16, kNone, kStd, "", ""},
    {92, 2, 64, 16, kAcc, kStd, "", ""},
    {93, 2, 64, 16, kFpga | kAcc, kStd, "", ""},
    {94, 2, 88, 32, kFpga | kAcc, kAdv, "", ""},
    {100, 5, 64, 16, kNone, kStd, "", ""},
    {101, 4, 64, 16, kNone, kStd, "", ""},
    {102, 8, 64, 16, kAcc, kStd, "", ""},
    {103, 8, 64, 16, kAcc, kStd, "", ""},
    {110, 5, 16, 16, kNone, kStd, "", ""},
    {111, 5, 16, 16, kNone, kStd, "", ""},
    {112, 8, 64, 16, kAcc, kStd, "", ""},
    {113, 5, 16, 16, kNone, kStd, "", "RV KDR21.xx"},
    {114, 5, 64, 16, kNone, kStd, "", ""},
    {115, 5, 64, 16, kNone, kStd, "", ""},
    {120, 8, 8, 16, kNone, kStd, "", ""},
    {121, 8, 0, 16, kNone, kStd, "", ""},
    {130, 2, 64, 16, kNone, kStd, "", ""},
    {131, 2, 64, 16, kNone, kStd, "", ""},
    {140, 6, 64, 64, kNone, kAdv, "", ""},
    {351, 2, 64, 16, kNone, kAdv, "", ""},
    {607, 2, 64, 16, kNone, kAdv, "", ""},
    {863, 4, 64, 16, kNone, kAdv, "", ""},
};

// Linear search; an unknown class number yields the first row (class 1) instead of a failure,
// while the entry still records the number given.
const ReaderClass& ClassOf(std::uint32_t number) {
    for (const ReaderClass& readerClass : kClasses) {
        if (readerClass.number == number) {
            return readerClass;
        }
    }
    return kClasses[0];
}

// The model name without the maker's prefix: "RV VRX.GH420" is "VRX.GH420".
std::string ShortName(std::string_view name) {
    // Prefixes are tried in order and only the first match is stripped; a name without either
    // prefix, such as "HF Function Unit", comes back unchanged.
    for (const std::string_view prefix : {"RV ", "VORN "}) {
        if (name.starts_with(prefix)) {
            return std::string(name.substr(prefix.size()));
        }
    }
    return std::string(name);
}

// A controller of that type with no memory banks yet.
MasterDbController Controller(std::uint32_t type) {
    return MasterDbController{type, {}};
}

}  // namespace

// Every class entry gets supportQsw and only the RF controller, with no memory bank; entries are
// keyed by class number.
MasterDbMap ShippedReaderClasses() {
    MasterDbMap classes;
    for (const ReaderClass& row : kClasses) {
        MasterDbEntry entry;
        entry.name = row.name;
        entry.shortName = row.shortName;
        entry.classNumber = row.number;
        entry.family = row.family;
        entry.member = row.member;
        entry.hasUsb = row.hasUsb;
        entry.hasTcp = row.hasTcp;
        entry.hasSerial = row.hasSerial;
        entry.preferredInterface = row.preferredInterface;
        entry.supportQsw = true;
        entry.controllers.emplace(kMasterDbControllerRfc, Controller(kMasterDbControllerRfc));
        classes.emplace(row.number, std::move(entry));
    }
    return classes;
}

MasterDbMap ShippedReaderTypes() {
    MasterDbMap readers;
    for (const ReaderType& row : kReaderTypes) {
        const ReaderClass& readerClass = ClassOf(row.classNumber);
        MasterDbEntry entry;
        // An empty row name is replaced by the name QSDM_Base::ReaderTypeName gives for the type
        // number. Type 51 keeps "RV VRX.DW98", so its short name becomes "VRX.DW98" and its manual
        // "VRX.DW98 Manual".
        entry.name =
            row.name.empty() ? QSDM_Base::ReaderTypeName(static_cast<int>(row.type)) : row.name;
        entry.shortName = ShortName(entry.name);
        entry.classNumber = row.classNumber;
        entry.typeNumber = row.type;
        // Types 31 to 33 get the family "t-line" instead of class 7's "Reader Module"; all other
        // rows inherit the class family.
        entry.family = row.family.empty() ? readerClass.family : row.family;
        entry.member = readerClass.member;
        entry.manual = entry.shortName + " Manual";
        entry.hasUsb = readerClass.hasUsb;
        entry.hasTcp = readerClass.hasTcp;
        entry.hasSerial = readerClass.hasSerial;
        entry.preferredInterface = readerClass.preferredInterface;
        // The "-U" and "USB" models carry a USB port besides their class's interfaces.
        if (entry.name.find("-U") != std::string::npos ||
            entry.name.find("USB") != std::string::npos) {
            // The test runs on the final name, including one from ReaderTypeName, and matches the
            // text anywhere in it. A match also replaces a class preference for TCP or serial.
            entry.hasUsb = true;
            entry.preferredInterface = kMasterDbPreferUsb;
        }
        entry.frameSupport = row.frameSupport;
        entry.status = kMasterDbPublicFinal;
        // Types of class 9 are marked without QSW support, although the class 9 entry itself is
        // marked with it.
        entry.supportQsw = row.classNumber != 9;

        MasterDbController rfc = Controller(kMasterDbControllerRfc);
        // The guard also keeps configBlocks - 1 from wrapping as an unsigned value. With 64 blocks
        // the bank spans blocks 0 to 63 of 16 bytes; type 43 spans 0 to 90 of 32 bytes.
        if (row.configBlocks > 0) {
            rfc.banks.emplace(kMasterDbBankMainConfiguration,
                              MasterDbMemoryBank{kMasterDbBankMainConfiguration, 0,
                                                 row.configBlocks - 1, row.configBlockSize});
        }
        // The bank must be added before the controller is moved into the entry.
        entry.controllers.emplace(kMasterDbControllerRfc, std::move(rfc));
        if ((row.extras & kFpga) != 0) {
            entry.controllers.emplace(kMasterDbControllerFpga, Controller(kMasterDbControllerFpga));
        }
        if ((row.extras & kAcc) != 0) {
            entry.controllers.emplace(kMasterDbControllerAcc, Controller(kMasterDbControllerAcc));
        }
        readers.emplace(row.type, std::move(entry));
    }
    return readers;
}
