/*
 * Translates between stored codes and the names a definition is written with, using constant
 * tables indexed by code, where index 0 is the code without a name. Name lookups index a table and
 * give an empty text outside it. Code lookups search a table from index 1 and give 0 when nothing
 * matches. Editor kinds are found by a linear search over an entry table, and the order of that
 * table is also the order in which the reader tries kind elements.
 */
#include "xml/qsrd_parameter_names.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 8> kDataTypeNames{
    "", "Boolean", "UByte", "UInteger", "ULongLong", "String", "BCD-String", "ASCII-String"};

constexpr std::array<std::string_view, 5> kFormatNames{"", "bin", "hex", "dez", "string"};

constexpr std::array<QsrdEditorKindEntry, 11> kSearchOrder{{
    {kQsrdEditorCheckbox, u"checkbox"},
    {kQsrdEditorGroupedFlagField, u"grouped-flag-field"},
    {kQsrdEditorCombobox, u"combobox"},
    {kQsrdEditorNumStringEdit, u"num-string-edit"},
    {kQsrdEditorHexStringEdit, u"hex-string-edit"},
    {kQsrdEditorHexPasswordEdit, u"hex-password-edit"},
    {kQsrdEditorIpv4AddressEdit, u"ipv4-address-edit"},
    {kQsrdEditorIpv6AddressEdit, u"ipv6-address-edit"},
    {kQsrdEditorStringEdit, u"string-edit"},
    {kQsrdEditorBcdStringEdit, u"bcd-string-edit"},
    {kQsrdEditorAsciiStringEdit, u"ascii-string-edit"},
}};

template <std::size_t N>
std::uint32_t CodeOf(const std::array<std::string_view, N>& names, std::string_view name,
                     std::size_t count) {
    // Starting at 1 keeps 0 as the answer for not found; `count` can end the search early, as it
    // does for format codes without "string".
    for (std::size_t code = 1; code < count; ++code) {
        if (names[code] == name) {
            return static_cast<std::uint32_t>(code);
        }
    }
    return 0;
}

}  // namespace

std::string_view QsrdDataTypeName(std::uint32_t dataType) {
    return dataType < kDataTypeNames.size() ? kDataTypeNames[dataType] : std::string_view();
}

std::uint32_t QsrdDataTypeCode(std::string_view name) {
    return CodeOf(kDataTypeNames, name, kDataTypeNames.size());
}

std::string_view QsrdValueFormatName(std::uint32_t format) {
    return format < kFormatNames.size() ? kFormatNames[format] : std::string_view();
}

std::uint32_t QsrdValueFormatCode(std::string_view name, bool withString) {
    // Without withString, only codes below kQsrdFormatString are searched.
    return CodeOf(kFormatNames, name, withString ? kFormatNames.size() : std::size_t{kQsrdFormatString});
}

std::u16string_view QsrdEditorKindName(std::uint32_t kind) {
    const auto found = std::ranges::find(kSearchOrder, kind, &QsrdEditorKindEntry::kind);
    // An unknown kind gives an empty name, and the writer then writes no kind element.
    return found != kSearchOrder.end() ? found->name : std::u16string_view();
}

std::span<const QsrdEditorKindEntry> QsrdEditorKindSearchOrder() {
    return kSearchOrder;
}
