// The configuration parameter names of the reader class library as constants: the complete
// vocabulary of the parameter tables (every row's name is one of them, and each of them stands
// in at least one table). Callers that read or write a configuration value by name pass one of
// these, e.g. QsdmParameterNameConstants::AirInterface_TimeLimit ("AirInterface.TimeLimit");
// an identifier is the name with its dots turned into underscores.
//
// Compile-time constants: safe to use from any thread, during static initialisation included.
#pragma once

#include <span>
#include <string_view>

namespace QsdmParameterNameConstants {

#define VORN_PARAMETER_NAME(identifier, text) inline constexpr char identifier[] = text;
#include "namespace/parameter_name_list.inc"
#undef VORN_PARAMETER_NAME

// All names, in ascending byte-wise order.
std::span<const std::string_view> AllParameterNames();

}  // namespace QsdmParameterNameConstants
