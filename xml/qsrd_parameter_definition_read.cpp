// Reading parameter definitions, editor descriptions and dependency rules through the
// family's reader.
//
// The reader walks the document forward only (tiny_reader_cursor.h): the children of an
// element are read in the format's fixed order, each searched among the siblings behind the
// one found before, so an optional element that is missing leaves the position where it was.
// Only the children of a `dependency` may stand in any order: each is searched from the first
// child. Every element read is handed back to the reader (AddTagItem) once its text is taken.
#include <array>
#include <cstdio>
#include <memory>

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/decimal_text.h"
#include "xml/qsrd_parameter_names.h"
#include "xml/qsrd_xml_parser_base.h"
#include "xml/qsrd_xml_parser_reader.h"

namespace {

// Each limit is compared with the length of the element's text before it is narrowed; a uid of up
// to ten characters still has to pass the 32-bit scan in Number.
constexpr std::size_t kUidLimit = 10;
// Each access-id number may have up to three characters, e.g. "255"; these are read with
// OverLimit::kFails, so "1234" fails the whole definition.
constexpr std::size_t kAccessIdNumberLimit = 3;
// Used for min-chars and max-chars, which are read under OverLimit::kPassedOver: "123" leaves the
// field with its previous value.
constexpr std::size_t kCharCountLimit = 2;
constexpr std::size_t kRuleNumberLimit = 3;
// Shared by flags, the user level and the two rule operations, so each of them takes one character
// such as "1".
constexpr std::size_t kOneCharacter = 1;
// No limit of its own: the number must only fit 32 bits.
constexpr std::size_t kAnyLength = SIZE_MAX;

// What a text longer than its limit does: the parameter's own values fail, the editor's and
// the rules' values are passed over (the field keeps its value).
enum class OverLimit { kFails, kPassedOver };

// Keeps the returned code and the owner's last error equal; each public reader ends through it, so
// a success also overwrites an element-missing error left by an optional search.
int Recorded(QSRD_XmlParser_Base& owner, int code) {
    owner.SetLastError(code);
    return code;
}

// A missing optional element is no error.
int Optional(int code) {
    // Only kXmlErrElementMissing is mapped to success; -107 and every other code pass through
    // unchanged.
    return code == kXmlErrElementMissing ? int{kQsdmOk} : code;
}

// Reads the children of one element at one level.
class ChildReader {
public:
    // The reading position is held by the reader and not here, so several ChildReaders over the
    // same tree continue from one another. parent_ is where found elements are handed back. level_
    // is the depth given to every search. A nested element gets its own ChildReader at Level() +
    // 1.
    ChildReader(QSRD_XmlParser_Reader& reader, QSRD_XmlParser_Base& owner, XmlTreeItem* parent,
                int level, OverLimit overLimit)
        : reader_(reader), owner_(owner), parent_(parent), level_(level), overLimit_(overLimit) {}

    int Level() const { return level_; }

    // The element itself, or null with the owner's last error set.
    std::unique_ptr<XmlTreeItem> Element(std::u16string_view name, bool next) {
        // On null the reader has already set the owner's last error, which callers return as their
        // result.
        return reader_.ReadTag(name, level_, next);
    }
    // An element found by its `format` attribute, which must stand first; `format` becomes
    // its code, 0 for another first attribute.
    std::unique_ptr<XmlTreeItem> FormattedElement(std::u16string_view name, bool next,
                                                  bool withString, std::uint32_t& format) {
        // When no element carries the attribute, `format` is left untouched and null is returned.
        std::unique_ptr<XmlTreeItem> item =
            reader_.FindTagByAttributeName(name, u"format", level_, next);
        if (item) {
            format = FirstFormatAttribute(*item, withString);
        }
        return item;
    }
    std::uint32_t FirstFormatAttribute(const XmlTreeItem& item, bool withString) {
        std::string attributeName;
        std::string attributeValue;
        const int code = reader_.GetTagAttribute(&item, 0, attributeName, attributeValue);
        // Whatever GetTagAttribute recorded is cleared, because a missing or different first
        // attribute only makes the format unknown; a caller reading GetLastError afterwards must
        // not see that stale code.
        owner_.SetLastError(kQsdmOk);
        if (code != kQsdmOk || attributeName != "format") {
            return kQsrdFormatUnknown;
        }
        return QsrdValueFormatCode(attributeValue, withString);
    }
    void HandBack(std::unique_ptr<XmlTreeItem> item) {
        // The element goes back to the reader under parent_, so every path that takes an element
        // must reach this call, including failure paths.
        reader_.AddTagItem(parent_, std::move(item));
    }

    // The text of an element: the search error when it is missing, -107 when it is over
    // `limit` and such texts fail.
    int Text(std::u16string_view name, bool next, std::size_t limit, std::string& field) {
        std::unique_ptr<XmlTreeItem> item = Element(name, next);
        return item ? Take(std::move(item), limit, field) : owner_.GetLastError();
    }
    int Take(std::unique_ptr<XmlTreeItem> item, std::size_t limit, std::string& field) {
        int code = kQsdmOk;
        // Example with limit 1: "2" is taken; "12" gives -107 under kFails, and under kPassedOver
        // it gives success with the field unchanged. In every case the element is handed back
        // before returning.
        if (item->value.size() <= limit) {
            field = NarrowLowBytes(item->value);
        } else if (overLimit_ == OverLimit::kFails) {
            code = kQsdmErrStringLength;
        }
        HandBack(std::move(item));
        return code;
    }
    // A decimal number that must fit 32 bits (-107 otherwise); a text without a number is 0.
    int Number(std::u16string_view name, bool next, std::size_t limit, std::uint32_t& field) {
        std::string text;
        const bool hadText = ReadNumberText(name, next, limit, text);
        if (!hadText) {
            // lastCode_ carries the reason set by ReadNumberText; it is success when an over-limit
            // text was passed over, so the field keeps its value without an error.
            return lastCode_;
        }
        std::uint32_t value = 0;
        if (!ScanCheckedDecimal(text, value)) {
            return kQsdmErrStringLength;
        }
        field = value;
        return kQsdmOk;
    }
    // A flag is one character; any number other than 0 is true. A longer text is -107.
    int Flag(std::u16string_view name, bool next, bool& field) {
        std::uint32_t number = 0;
        const int code = FlagNumber(name, next, number);
        if (code == kQsdmOk) {
            field = number != 0;
        }
        return code;
    }

private:
    bool ReadNumberText(std::u16string_view name, bool next, std::size_t limit, std::string& text) {
        std::unique_ptr<XmlTreeItem> item = Element(name, next);
        if (!item) {
            lastCode_ = owner_.GetLastError();
            return false;
        }
        // The element is handed back before the early return, so the reader regains it on both
        // outcomes.
        if (item->value.size() > limit) {
            HandBack(std::move(item));
            lastCode_ = overLimit_ == OverLimit::kFails ? int{kQsdmErrStringLength} : int{kQsdmOk};
            return false;
        }
        text = NarrowLowBytes(item->value);
        HandBack(std::move(item));
        return true;
    }
    int FlagNumber(std::u16string_view name, bool next, std::uint32_t& number) {
        std::unique_ptr<XmlTreeItem> item = Element(name, next);
        if (!item) {
            return owner_.GetLastError();
        }
        // The length is taken before the element is handed back; the text is narrowed even when it
        // will be rejected.
        const bool tooLong = item->value.size() > kOneCharacter;
        const std::string text = NarrowLowBytes(item->value);
        HandBack(std::move(item));
        if (tooLong) {
            return kQsdmErrStringLength;
        }
        ScanCheckedDecimal(text, number);
        return kQsdmOk;
    }

    QSRD_XmlParser_Reader& reader_;
    QSRD_XmlParser_Base& owner_;
    XmlTreeItem* parent_;
    int level_;
    OverLimit overLimit_;
    // Meaningful only right after ReadNumberText has returned false.
    int lastCode_ = kQsdmOk;
};

// Runs the reads in order and stops at the first error.
class ReadSequence {
public:
    // Once a step fails, later lambdas are never called. Their elements are therefore not
    // searched, and the reader's position stays behind the last element that was found.
    explicit ReadSequence(int code = kQsdmOk) : code_(code) {}
    int Result() const { return code_; }
    bool Ok() const { return code_ == kQsdmOk; }
    template <class Read>
    ReadSequence& Then(Read&& read) {
        if (code_ == kQsdmOk) {
            code_ = read();
        }
        return *this;
    }

private:
    int code_;
};

// The seven numbers of `access-id`, as the access constant text "%02d %02d ...".
int ReadAccessId(ChildReader& fields, std::string& accessId) {
    // The order must match the document, because after the first name each search goes forward;
    // `family` alone is searched from the first child of access-id.
    constexpr std::array<std::u16string_view, 7> kNames{
        u"family",          u"memory",     u"block-number",  u"byte-number",
        u"number-of-bytes", u"bit-number", u"number-of-bits"};
    std::array<std::uint32_t, 7> numbers{};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const int code = fields.Number(kNames[i], i > 0, kAccessIdNumberLimit, numbers[i]);
        if (code != kQsdmOk) {
            return code;
        }
    }
    // Each number has at most three characters, so seven of them with six spaces (27 characters)
    // fit easily. %02u pads: 3, 3, 0, 8, 1, 0, 0 become "03 03 00 08 01 00 00".
    std::array<char, 64> text{};
    const int length =
        std::snprintf(text.data(), text.size(), "%02u %02u %02u %02u %02u %02u %02u", numbers[0],
                      numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], numbers[6]);
    accessId.assign(text.data(), static_cast<std::size_t>(length));
    return kQsdmOk;
}

// One digit; an empty text counts as 2.
int ReadUserLevel(ChildReader& fields, std::uint32_t& userLevel) {
    std::string text;
    // The limit acts through the caller's ChildReader; in ReadParameterDefinition that reader
    // fails on over-limit texts, so "12" gives -107. Examples: "1" gives 1, "x" gives -107 from
    // the scan below.
    int code = fields.Text(u"user-level-filter", true, kOneCharacter, text);
    if (code != kQsdmOk) {
        return code;
    }
    if (text.empty()) {
        userLevel = 2;
        return kQsdmOk;
    }
    return ScanCheckedDecimal(text, userLevel) ? int{kQsdmOk} : int{kQsdmErrStringLength};
}

// `label` and `index` of a grouped-flag-field item, or `label`, `value` and an optional
// `filter` of a combobox item.
int ReadItemFields(ChildReader& fields, bool combobox, QsrdEditorItem& item,
                   QSRD_XmlParser_Reader& reader, QSRD_XmlParser_Base& owner) {
    // The label is searched from the item's first child; the children that follow are read forward
    // from it.
    int code = fields.Text(u"label", false, kQsrdShortText, item.label);
    if (code != kQsdmOk) {
        return code;
    }
    if (!combobox) {
        // A grouped-flag-field index has no length limit and only needs to fit 32 bits.
        return fields.Number(u"index", true, kAnyLength, item.index);
    }
    std::unique_ptr<XmlTreeItem> value = fields.Element(u"value", true);
    if (!value) {
        return owner.GetLastError();
    }
    // The format is read before Take, because Take hands the element back. Value texts over the
    // limit are passed over, so Take gives success here.
    item.valueFormat = fields.FirstFormatAttribute(*value, false);
    fields.Take(std::move(value), kQsrdShortText, item.value);

    std::unique_ptr<XmlTreeItem> filter = fields.Element(u"filter", true);
    if (!filter) {
        // A missing filter returns success and leaves hasFilter untouched.
        return Optional(owner.GetLastError());
    }
    ChildReader filterFields(reader, owner, filter.get(), fields.Level() + 1,
                             OverLimit::kPassedOver);
    code = filterFields.Text(u"label", false, kQsrdShortText, item.filterLabel);
    if (code == kQsdmOk) {
        std::unique_ptr<XmlTreeItem> filterValue = filterFields.Element(u"value", true);
        if (!filterValue) {
            code = owner.GetLastError();
        } else {
            item.filterValueFormat = filterFields.FirstFormatAttribute(*filterValue, false);
            filterFields.Take(std::move(filterValue), kQsrdShortText, item.filterValue);
        }
    }
    // hasFilter becomes true only when the filter's label and value were both read. A missing
    // filter value returns its error, and ReadValueList then drops the item.
    item.hasFilter = code == kQsdmOk;
    // The filter is handed back on success and on failure.
    fields.HandBack(std::move(filter));
    return code;
}

// `value-list` and its items.
int ReadValueList(ChildReader& kindFields, bool combobox, QsrdEditorDescription& editor,
                  QSRD_XmlParser_Reader& reader, QSRD_XmlParser_Base& owner) {
    std::unique_ptr<XmlTreeItem> list = kindFields.Element(u"value-list", false);
    if (!list) {
        return owner.GetLastError();
    }
    ChildReader items(reader, owner, list.get(), kindFields.Level() + 1, OverLimit::kPassedOver);
    int code = kQsdmOk;
    // The first item is searched from the first child of value-list, each later one behind the
    // previous. The loop ends when a search finds nothing, and that search's error is not
    // returned.
    for (bool next = false;; next = true) {
        std::unique_ptr<XmlTreeItem> itemElement = items.Element(u"item", next);
        if (!itemElement) {
            break;
        }
        auto item = std::make_unique<QsrdEditorItem>();
        ChildReader itemFields(reader, owner, itemElement.get(), items.Level() + 1,
                               OverLimit::kPassedOver);
        code = ReadItemFields(itemFields, combobox, *item, reader, owner);
        // The item element is handed back before the check. A failed item is discarded, while the
        // items already pushed stay in editor.items.
        items.HandBack(std::move(itemElement));
        if (code != kQsdmOk) {
            break;
        }
        editor.items.push_back(std::move(item));
    }
    kindFields.HandBack(std::move(list));
    return code;
}

// The children of the editor element of `kind`.
int ReadKindChildren(ChildReader& kindFields, QsrdEditorDescription& editor,
                     QSRD_XmlParser_Reader& reader, QSRD_XmlParser_Base& owner) {
    // editorKind was set by ReadEditorDescription from the kind element that was found.
    switch (editor.editorKind) {
        case kQsrdEditorGroupedFlagField:
        case kQsrdEditorCombobox:
            return ReadValueList(kindFields, editor.editorKind == kQsrdEditorCombobox, editor,
                                 reader, owner);
        case kQsrdEditorNumStringEdit:
        case kQsrdEditorHexStringEdit:
        case kQsrdEditorHexPasswordEdit:
        case kQsrdEditorBcdStringEdit:
        case kQsrdEditorAsciiStringEdit:
        case kQsrdEditorStringEdit: {
            ReadSequence reads;
            reads
                .Then([&] {
                    return kindFields.Number(u"min-chars", false, kCharCountLimit,
                                             editor.minimumCharacters);
                })
                .Then([&] {
                    return kindFields.Number(u"max-chars", true, kCharCountLimit,
                                             editor.maximumCharacters);
                });
            // string-edit stops after max-chars; the other string edits also read mask and
            // literal, passing over texts that are too long.
            if (editor.editorKind != kQsrdEditorStringEdit) {
                reads
                    .Then(
                        [&] { return kindFields.Text(u"mask", true, kQsrdShortText, editor.mask); })
                    .Then([&] {
                        return kindFields.Text(u"literal", true, kQsrdShortText, editor.literal);
                    });
            }
            return reads.Result();
        }
        default:
            return kQsdmOk;  // checkbox, IPv4 and IPv6 address edits have no children
    }
}

}  // namespace

// Fills `parameter` in the document's order. The first error stops the sequence, and fields read
// before it keep their new values. The editor must exist before anything is read, because the gui
// step writes into it.
int QSRD_XmlParser_Reader::ReadParameterDefinition(QsrdParameterDefinition& parameter,
                                                   XmlTreeItem* parent, int level) {
    QSRD_XmlParser_Base& owner = Owner();
    const auto done = [&owner](int code) { return Recorded(owner, code); };
    if (parameter.editor == nullptr) {
        return done(kQsdmErrNullPointer);
    }
    // OverLimit::kFails: the parameter's own texts that exceed their limit fail the definition.
    ChildReader fields(*this, owner, parent, level, OverLimit::kFails);
    // Each factory returns a lambda that refers to `fields` and the target field. Then calls it at
    // once within this statement, while both still exist.
    const auto text = [&](std::u16string_view name, std::string& field) {
        return [&fields, name, &field] { return fields.Text(name, true, kQsrdLongText, field); };
    };
    const auto optionalText = [&](std::u16string_view name, std::string& field) {
        return [&fields, name, &field] {
            // Missing, or longer than its limit: passed over.
            const int code = Optional(fields.Text(name, true, kQsrdLongText, field));
            // Over-limit is swallowed as well as a missing element, and in both cases the field
            // keeps its value.
            return code == kQsdmErrStringLength ? int{kQsdmOk} : code;
        };
    };
    const auto flag = [&](std::u16string_view name, bool& field) {
        return [&fields, name, &field] { return fields.Flag(name, true, field); };
    };
    // withString is true, so "string" is accepted as a format here, unlike for editor items.
    const auto value = [&](std::u16string_view name, std::string& field, std::uint32_t& format) {
        return [&, name] {
            std::unique_ptr<XmlTreeItem> item = fields.FormattedElement(name, true, true, format);
            return item ? fields.Take(std::move(item), kQsrdShortText, field)
                        : owner.GetLastError();
        };
    };

    ReadSequence reads;
    // uid is searched from the parent's first child; every later step searches forward from the
    // element before it.
    reads.Then([&] { return fields.Number(u"uid", false, kUidLimit, parameter.uid); })
        .Then(text(u"logical-name", parameter.logicalName))
        .Then(text(u"physical-name", parameter.physicalName))
        .Then(optionalText(u"supplement-text", parameter.supplementText))
        .Then(optionalText(u"abbreviation", parameter.abbreviation))
        .Then(text(u"description", parameter.description))
        .Then(text(u"help-link", parameter.helpLink))
        .Then([&] {
            std::string name;
            const int code = fields.Text(u"data-type", true, kQsrdLongText, name);
            // An unknown type name gives code 0; on error dataType keeps its previous value.
            parameter.dataType = code == kQsdmOk ? QsrdDataTypeCode(name) : parameter.dataType;
            return code;
        })
        .Then([&] { return Optional(fields.Flag(u"lsb-first", true, parameter.lsbFirst)); })
        .Then(value(u"default-value", parameter.defaultValue, parameter.defaultValueFormat))
        .Then(value(u"lower-range", parameter.lowerRange, parameter.lowerRangeFormat))
        .Then(value(u"upper-range", parameter.upperRange, parameter.upperRangeFormat))
        .Then(flag(u"acc-reset", parameter.accReset))
        .Then(flag(u"rfc-reset", parameter.rfcReset))
        .Then(flag(u"detection", parameter.detection))
        .Then([&] {
            std::unique_ptr<XmlTreeItem> gui = fields.Element(u"gui", true);
            if (!gui) {
                return owner.GetLastError();
            }
            // The editor reads gui's children from its first child. dependency-list is then
            // searched behind the last element the editor found, since the position lives in the
            // reader.
            int code = ReadEditorDescription(parameter, gui.get(), level + 1);
            if (code == kQsdmOk) {
                ChildReader guiFields(*this, owner, gui.get(), level + 1, OverLimit::kPassedOver);
                std::unique_ptr<XmlTreeItem> list = guiFields.Element(u"dependency-list", true);
                // A missing dependency-list leaves the gui step successful, with no rules read.
                if (list) {
                    ChildReader listFields(*this, owner, list.get(), level + 2,
                                           OverLimit::kPassedOver);
                    // The expression is optional: if it is missing or too long, the field keeps
                    // its value and the rules are read either way.
                    Optional(listFields.Text(u"expression", false, kQsrdLongText,
                                             parameter.editor->dependencyExpression));
                    // The result of the rule reading becomes the result of the whole gui step.
                    code = ReadFilterRule(*parameter.editor, list.get(), level + 2);
                    guiFields.HandBack(std::move(list));
                }
            }
            // gui is handed back only after all its children have been handed back, whatever the
            // code.
            fields.HandBack(std::move(gui));
            return code;
        })
        .Then([&] {
            std::unique_ptr<XmlTreeItem> accessId = fields.Element(u"access-id", true);
            if (!accessId) {
                return owner.GetLastError();
            }
            // Access-id numbers use kFails, so a number longer than three characters fails the
            // definition.
            ChildReader numbers(*this, owner, accessId.get(), level + 1, OverLimit::kFails);
            const int code = ReadAccessId(numbers, parameter.accessId);
            fields.HandBack(std::move(accessId));
            return code;
        })
        .Then([&] { return ReadUserLevel(fields, parameter.userLevel); })
        .Then(text(u"profile-filter", parameter.profileFilter));
    // On success this records success, overwriting any element-missing error that an optional
    // search left in the owner.
    return done(reads.Result());
}

// Reads `enabled` from gui's first child, then the first editor kind present in search order, then
// its children and an optional post-edit-expression. If no kind element is found, it returns
// success at once: the kind keeps its previous value and post-edit-expression is not read.
int QSRD_XmlParser_Reader::ReadEditorDescription(QsrdParameterDefinition& parameter,
                                                 XmlTreeItem* gui, int level) {
    QSRD_XmlParser_Base& owner = Owner();
    const auto done = [&owner](int code) { return Recorded(owner, code); };
    if (parameter.editor == nullptr) {
        return done(kQsdmErrNullPointer);
    }
    QsrdEditorDescription& editor = *parameter.editor;
    ChildReader fields(*this, owner, gui, level, OverLimit::kPassedOver);
    int code = fields.Flag(u"enabled", false, editor.enabled);
    if (code != kQsdmOk) {
        return done(code);
    }

    std::unique_ptr<XmlTreeItem> kindElement;
    // Each kind is searched forward from behind `enabled`. A kind that is missing leaves the
    // position in place, so the next kind is searched from the same point.
    for (const QsrdEditorKindEntry& entry : QsrdEditorKindSearchOrder()) {
        kindElement = fields.Element(entry.name, true);
        if (kindElement) {
            editor.editorKind = entry.kind;
            break;
        }
    }
    if (!kindElement) {
        return done(kQsdmOk);
    }
    ChildReader kindFields(*this, owner, kindElement.get(), level + 1, OverLimit::kPassedOver);
    code = ReadKindChildren(kindFields, editor, *this, owner);
    fields.HandBack(std::move(kindElement));
    if (code != kQsdmOk) {
        return done(code);
    }
    // post-edit-expression is searched behind the kind element; if it is missing or too long, the
    // field keeps its value.
    code = Optional(
        fields.Text(u"post-edit-expression", true, kQsrdLongText, editor.postEditExpression));
    return done(code);
}

// Appends one rule for each dependency found, searching forward through the list. A rule is added
// only when all six children were read. On failure that error is returned, and the rules already
// appended stay. A list without dependencies gives success and adds no rules.
int QSRD_XmlParser_Reader::ReadFilterRule(QsrdEditorDescription& editor,
                                          XmlTreeItem* dependencyList, int level) {
    QSRD_XmlParser_Base& owner = Owner();
    ChildReader rules(*this, owner, dependencyList, level, OverLimit::kPassedOver);
    for (bool next = false;; next = true) {
        std::unique_ptr<XmlTreeItem> dependency = rules.Element(u"dependency", next);
        if (!dependency) {
            break;
        }
        auto rule = std::make_unique<QsrdDependencyRule>();
        ChildReader fields(*this, owner, dependency.get(), level + 1, OverLimit::kPassedOver);
        ReadSequence reads;
        reads
            .Then([&] {
                // A value that is too long is passed over, so the rule keeps its initial value for
                // that field.
                return fields.Number(u"rule-number", false, kRuleNumberLimit, rule->ruleNumber);
            })
            .Then([&] {
                return fields.Text(u"logical-name", false, kQsrdLongText, rule->logicalName);
            })
            .Then([&] {
                // One character, e.g. "2" gives 2; "12" is passed over.
                return fields.Number(u"filter-op", false, kOneCharacter, rule->filterOperation);
            })
            .Then(
                [&] { return fields.Text(u"filter-mask", false, kQsrdLongText, rule->filterMask); })
            .Then([&] {
                return fields.Number(u"comparison-op", false, kOneCharacter,
                                     rule->comparisonOperation);
            })
            .Then([&] {
                return fields.Text(u"comparison-value", false, kQsrdLongText,
                                   rule->comparisonValue);
            });
        // Handed back before the check, so a failed rule still returns its element to the reader.
        rules.HandBack(std::move(dependency));
        if (!reads.Ok()) {
            return Recorded(owner, reads.Result());
        }
        editor.dependencyRules.push_back(std::move(rule));
    }
    // Reached when no further dependency is found; this replaces the element-missing error of that
    // last search with success.
    return Recorded(owner, kQsdmOk);
}
