/*
 * Expands the shared name list again, each entry to its constant, into one static array that
 * AllParameterNames returns.
 */
#include "namespace/parameter_names.h"

namespace QsdmParameterNameConstants {
namespace {

constexpr std::string_view kAllNames[] = {
#define VORN_PARAMETER_NAME(identifier, text) identifier,
#include "namespace/parameter_name_list.inc"
#undef VORN_PARAMETER_NAME
};

}  // namespace

std::span<const std::string_view> AllParameterNames() {
    return kAllNames;
}

}  // namespace QsdmParameterNameConstants
