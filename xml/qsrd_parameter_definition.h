// The records of one configuration parameter as the master-database family describes it: the
// parameter itself (QsrdParameterDefinition), the editor that presents it
// (QsrdEditorDescription), the entries of the editor's value list (QsrdEditorItem) and the
// rules that make the parameter depend on other parameters (QsrdDependencyRule).
//
// Every reader and writer of the family reads and writes them (ReadParameterDefinition and
// WriteParameterDefinition in qsrd_xml_parser_reader.h). The texts keep the capacities that
// the format fixes (kQsrdLongText / kQsrdShortText characters); the readers never store a
// longer text. A parameter refers to an editor record that its caller provides and owns; the
// editor owns its items and rules.
//
// Thread-safety: plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Capacities of the texts, in characters.
inline constexpr std::size_t kQsrdLongText = 512;
inline constexpr std::size_t kQsrdShortText = 64;

// Data types of a parameter (`data-type`); 0 for any other text.
enum QsrdDataType : std::uint32_t {
    kQsrdDataTypeUnknown = 0,
    kQsrdDataTypeBoolean = 1,
    kQsrdDataTypeUByte = 2,
    kQsrdDataTypeUInteger = 3,
    kQsrdDataTypeULongLong = 4,
    kQsrdDataTypeString = 5,
    kQsrdDataTypeBcdString = 6,
    kQsrdDataTypeAsciiString = 7,
};

// Formats of a value (the `format` attribute); items know only 1 to 3.
enum QsrdValueFormat : std::uint32_t {
    kQsrdFormatUnknown = 0,
    kQsrdFormatBinary = 1,
    kQsrdFormatHex = 2,
    kQsrdFormatDecimal = 3,
    kQsrdFormatString = 4,
};

// Editor kinds (the element inside `gui`); 0 when the `gui` names none.
enum QsrdEditorKind : std::uint32_t {
    kQsrdEditorNone = 0,
    kQsrdEditorCheckbox = 1,
    kQsrdEditorGroupedFlagField = 2,
    kQsrdEditorCombobox = 3,
    kQsrdEditorNumStringEdit = 4,
    kQsrdEditorHexStringEdit = 5,
    kQsrdEditorHexPasswordEdit = 6,
    kQsrdEditorStringEdit = 7,
    kQsrdEditorIpv4AddressEdit = 8,
    kQsrdEditorIpv6AddressEdit = 9,
    kQsrdEditorBcdStringEdit = 10,
    kQsrdEditorAsciiStringEdit = 11,
};

// One entry of an editor's value list.
struct QsrdEditorItem {
    bool hasFilter = false;
    std::uint32_t index = 0;
    std::uint32_t valueFormat = kQsrdFormatUnknown;
    std::uint32_t filterValueFormat = kQsrdFormatUnknown;
    std::string label;  // each at most kQsrdShortText
    std::string value;
    std::string filterLabel;
    std::string filterValue;

    void Reset() { *this = QsrdEditorItem(); }
    bool operator==(const QsrdEditorItem&) const = default;
};

// One `dependency`: the parameter it looks at and how.
struct QsrdDependencyRule {
    std::uint32_t ruleNumber = 0;
    std::string logicalName;                // at most kQsrdLongText
    std::uint32_t filterOperation = 0;      // one digit; written only as 1 or 2, else 0
    std::uint32_t comparisonOperation = 0;  // one digit; written only as 1 to 6, else 0
    std::string filterMask;                 // at most kQsrdLongText
    std::string comparisonValue;            // at most kQsrdLongText

    bool operator==(const QsrdDependencyRule&) const = default;
};

// The `gui` part of a parameter.
struct QsrdEditorDescription {
    bool enabled = false;
    std::uint32_t editorKind = kQsrdEditorNone;
    std::uint32_t minimumCharacters = 0;
    std::uint32_t maximumCharacters = 0;
    std::string mask;     // at most kQsrdShortText
    std::string literal;  // at most kQsrdShortText
    std::string postEditExpression;
    std::string dependencyExpression;
    std::vector<std::unique_ptr<QsrdEditorItem>> items;
    std::vector<std::unique_ptr<QsrdDependencyRule>> dependencyRules;
};

// One configuration parameter.
struct QsrdParameterDefinition {
    bool accReset = false;
    bool rfcReset = false;
    bool detection = false;
    bool lsbFirst = false;
    std::uint32_t uid = 0;
    std::uint32_t dataType = kQsrdDataTypeUnknown;
    std::uint32_t defaultValueFormat = kQsrdFormatUnknown;
    std::uint32_t lowerRangeFormat = kQsrdFormatUnknown;
    std::uint32_t upperRangeFormat = kQsrdFormatUnknown;
    std::uint32_t userLevel = 0;
    std::string profileFilter;
    // Provided (and owned) by the caller before a read or a write.
    QsrdEditorDescription* editor = nullptr;
    std::string logicalName;  // these six at most kQsrdLongText
    std::string physicalName;
    std::string supplementText;
    std::string abbreviation;
    std::string description;
    std::string helpLink;
    // The AccessConstant text of the value: seven two-digit decimal fields, "03 03 00 08 01 00
    // 00".
    std::string accessId;
    std::string defaultValue;  // these three at most kQsrdShortText
    std::string lowerRange;
    std::string upperRange;
};
