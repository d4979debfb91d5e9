/*
 * Maps each database code to its fixed text and back through four small constant tables, each
 * searched from the front by CodeOf or NameOf. The public functions only choose a table.
 * Controller and bank lookups report an unknown value as an empty optional. Interface and status
 * lookups put a default in its place.
 */
#include "xml/master_database_names.h"

#include <span>

#include "xml/master_database_entry.h"

namespace {

struct NamedCode {
    std::uint32_t code;
    std::string_view name;
};

constexpr NamedCode kControllerTypes[] = {
    {kMasterDbControllerFpga, "FPGA"},
    {kMasterDbControllerRfc, "RFC"},
    {kMasterDbControllerAcc, "ACC"},
};

constexpr NamedCode kBankTypes[] = {
    {kMasterDbBankUndefined, "Undefined"},
    {kMasterDbBankMainConfiguration, "Main Configuration"},
    {kMasterDbBankHwSettings, "HW-Settings"},
};

constexpr NamedCode kInterfaces[] = {
    {kMasterDbPreferSerial, "Serial"},
    {kMasterDbPreferUsb, "USB"},
    {kMasterDbPreferTcp, "TCP"},
};

constexpr NamedCode kStates[] = {
    {kMasterDbConfidential, "confidential"},
    {kMasterDbPublicPreliminary, "public (preliminary)"},
    {kMasterDbPublicFinal, "public (final)"},
};

// Matching is exact and case-sensitive, and the first row that matches wins, so "usb" finds
// nothing because the table holds "USB".
std::optional<std::uint32_t> CodeOf(std::span<const NamedCode> table, std::string_view name) {
    for (const NamedCode& entry : table) {
        if (entry.name == name) {
            return entry.code;
        }
    }
    return std::nullopt;
}

// The returned view points into a string literal of the constant table, so it stays valid after
// the call.
std::optional<std::string_view> NameOf(std::span<const NamedCode> table, std::uint32_t code) {
    for (const NamedCode& entry : table) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> ControllerTypeFromName(std::string_view name) {
    return CodeOf(kControllerTypes, name);
}

std::optional<std::string_view> ControllerTypeName(std::uint32_t controllerType) {
    return NameOf(kControllerTypes, controllerType);
}

std::optional<std::uint32_t> BankTypeFromName(std::string_view name) {
    return CodeOf(kBankTypes, name);
}

std::optional<std::string_view> BankTypeName(std::uint32_t bankType) {
    return NameOf(kBankTypes, bankType);
}

std::uint32_t PreferredInterfaceFromName(std::string_view name) {
    return CodeOf(kInterfaces, name).value_or(kMasterDbPreferUnknown);
}

std::string_view PreferredInterfaceName(std::uint32_t preferredInterface) {
    // An unknown code is written as "Serial", which reads back as kMasterDbPreferSerial, so
    // kMasterDbPreferUnknown does not survive a write followed by a read.
    return NameOf(kInterfaces, preferredInterface).value_or("Serial");
}

std::uint32_t StatusFromName(std::string_view name) {
    return CodeOf(kStates, name).value_or(kMasterDbConfidential);
}

std::string_view StatusName(std::uint32_t status) {
    // The default is the same in both directions, so an unknown code or text always ends up as
    // confidential after a round trip.
    return NameOf(kStates, status).value_or("confidential");
}
