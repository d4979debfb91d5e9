// The texts with which the reader master database names its codes: controller types, memory
// bank types, preferred interfaces and release states.
//
// Thread-safety: pure functions over constant tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// "FPGA", "RFC", "ACC"; nothing for any other code or text.
std::optional<std::uint32_t> ControllerTypeFromName(std::string_view name);
std::optional<std::string_view> ControllerTypeName(std::uint32_t controllerType);

// "Undefined", "Main Configuration", "HW-Settings"; nothing for any other code or text.
std::optional<std::uint32_t> BankTypeFromName(std::string_view name);
std::optional<std::string_view> BankTypeName(std::uint32_t bankType);

// "Serial", "USB", "TCP". Reading gives kMasterDbPreferUnknown for any other text, writing
// "Serial" for any other code.
std::uint32_t PreferredInterfaceFromName(std::string_view name);
std::string_view PreferredInterfaceName(std::uint32_t preferredInterface);

// "confidential", "public (preliminary)", "public (final)". Any other text reads and any other
// code writes as confidential.
std::uint32_t StatusFromName(std::string_view name);
std::string_view StatusName(std::uint32_t status);
