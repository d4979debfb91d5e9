// Reading the reader master database.
//
// The reader walks the document forward only (tiny_reader_cursor.h): each child is searched
// among the siblings behind the one found before it, so the children of an element are read
// in the file's fixed order and an optional element that is missing leaves the position where
// it was. Containers stay in the caller's hands while their children are read and are handed
// back (AddTagItem) once complete.
#include <array>
#include <optional>
#include <span>

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/decimal_text.h"
#include "xml/master_database.h"
#include "xml/master_database_names.h"

namespace {

constexpr int kListLevel = 1;
constexpr int kEntryLevel = 2;
// Longest texts of the numbers and flags.
constexpr std::size_t kNumberLimit = 3;
constexpr std::size_t kBlockSizeLimit = 2;
constexpr std::size_t kFlagLimit = 1;

std::uint32_t DecimalValue(std::string_view text) {
    std::array<std::uint32_t, 1> number{};
    ScanDottedNumbers(text, number);
    return number[0];
}

// Reads one leaf element below `parent` and hands it over once its text is taken. -203 (or
// another search error) when it is missing, -107 when its text is longer than `limit`.
int ReadLeaf(QSRD_XmlParser_Base& document, XmlTreeItem& parent, std::u16string_view name,
             int level, std::size_t limit, std::string& text, bool next = true) {
    std::unique_ptr<XmlTreeItem> item = document.ReadTag(name, level, next);
    if (!item) {
        return document.GetLastError();
    }
    if (item->value.size() > limit) {
        return kQsdmErrStringLength;
    }
    text = NarrowLowBytes(item->value);
    document.AddTagItem(&parent, std::move(item));
    return kQsdmOk;
}

int ReadNumber(QSRD_XmlParser_Base& document, XmlTreeItem& parent, std::u16string_view name,
               int level, std::size_t limit, std::uint32_t& number, bool next = true) {
    std::string text;
    const int code = ReadLeaf(document, parent, name, level, limit, text, next);
    if (code == kQsdmOk) {
        number = DecimalValue(text);
    }
    return code;
}

// A flag is one character; any number other than 0 is true.
int ReadFlag(QSRD_XmlParser_Base& document, XmlTreeItem& parent, std::u16string_view name,
             int level, bool& flag) {
    std::uint32_t number = 0;
    const int code = ReadNumber(document, parent, name, level, kFlagLimit, number);
    if (code == kQsdmOk) {
        flag = number != 0;
    }
    return code;
}

// An optional element that is missing is no error.
int Optional(int code) {
    return code == kXmlErrElementMissing ? kQsdmOk : code;
}

// The names and numbers of an entry, from `name` to `manual`.
struct EntryField {
    std::u16string_view name;
    bool required;
    std::size_t limit;
    std::string MasterDbEntry::*text;      // either a text ...
    std::uint32_t MasterDbEntry::*number;  // ... or a number
};

constexpr std::array<EntryField, 7> kClassFields{{
    {u"name", true, kMaxMasterDbText, &MasterDbEntry::name, nullptr},
    {u"short-name", true, kMaxMasterDbText, &MasterDbEntry::shortName, nullptr},
    {u"class-number", true, kNumberLimit, nullptr, &MasterDbEntry::classNumber},
    {u"family", true, kMaxMasterDbText, &MasterDbEntry::family, nullptr},
    {u"member", true, kMaxMasterDbText, &MasterDbEntry::member, nullptr},
    {u"sub-member", true, kMaxMasterDbText, &MasterDbEntry::subMember, nullptr},
    {u"manual", true, kMaxMasterDbText, &MasterDbEntry::manual, nullptr},
}};

constexpr std::array<EntryField, 8> kReaderFields{{
    {u"name", true, kMaxMasterDbText, &MasterDbEntry::name, nullptr},
    {u"short-name", true, kMaxMasterDbText, &MasterDbEntry::shortName, nullptr},
    {u"class-number", false, kNumberLimit, nullptr, &MasterDbEntry::classNumber},
    {u"type-number", true, kNumberLimit, nullptr, &MasterDbEntry::typeNumber},
    {u"family", true, kMaxMasterDbText, &MasterDbEntry::family, nullptr},
    {u"member", true, kMaxMasterDbText, &MasterDbEntry::member, nullptr},
    {u"sub-member", true, kMaxMasterDbText, &MasterDbEntry::subMember, nullptr},
    {u"manual", true, kMaxMasterDbText, &MasterDbEntry::manual, nullptr},
}};

int ReadEntryFields(QSRD_XmlParser_Base& document, XmlTreeItem& parent, int level,
                    std::span<const EntryField> fields, MasterDbEntry& entry) {
    for (const EntryField& field : fields) {
        int code = kQsdmOk;
        if (field.text != nullptr) {
            code = ReadLeaf(document, parent, field.name, level, field.limit, entry.*field.text);
        } else {
            code =
                ReadNumber(document, parent, field.name, level, field.limit, entry.*field.number);
        }
        code = field.required ? code : Optional(code);
        if (code != kQsdmOk) {
            return code;
        }
    }
    return kQsdmOk;
}

// The first attribute of a controller or memory bank must be `type`; its value is returned.
// The attribute's own error, or -206 for another name.
int ReadTypeAttribute(QSRD_XmlParser_Base& document, const XmlTreeItem& item, std::string& value) {
    std::string name;
    const int code = document.GetTagAttribute(&item, 0, name, value);
    if (code != kQsdmOk) {
        return code;
    }
    return name == "type" ? int{kQsdmOk} : int{kXmlErrNoAttribute};
}

}  // namespace

int QSRD_XmlParser_ReaderMasterDatabase::ReadDocument(std::string_view fileName,
                                                      std::string_view vendor,
                                                      std::string_view rootName,
                                                      std::string_view key) {
    if (fileName.empty()) {
        return kQsdmErrStringLength;
    }
    header_.Reset();
    ClearDatabase();
    int code = OpenDoc(fileName, "r");
    if (code == kQsdmOk) {
        code = ReadDoc(rootName);
    }
    if (code != kQsdmOk) {
        return Record(code);
    }
    mode_ = XmlDocumentMode::kRead;

    if (rootName.size() > kMaxMasterDbText) {
        return Record(kQsdmErrStringLength);
    }
    std::unique_ptr<XmlTreeItem> root =
        ReadTag(rootName.empty() ? std::u16string(u"VORN") : WidenBytes(rootName), 0, false);
    if (!root) {
        return Record(GetLastError());
    }
    code = ReadFileHeader(root.get(), vendor);
    if (code < 0) {
        return Record(code);
    }
    if (header_.DocumentType() != kDocumentType) {
        DeleteAllTagItems();
        return Record(kXmlErrFileType);
    }
    code = ReadClassList(*root);
    if (code == kQsdmOk) {
        code = ReadReaderList(*root, vendor);
    }
    if (code != kQsdmOk) {
        DeleteAllTagItems();
        return Record(code);
    }
    AddTagItem(nullptr, std::move(root));
    DeleteAllTagItems();

    if (KeyedDocumentChecksum(vendor, key) != header_.checksum) {
        return Record(kQsdmErrChecksum);
    }
    return Record(kQsdmOk);
}

// A list ends where its next element is not found; any other failure of that search is the
// result. `list` (when given) goes to `parent` once it is complete.
int QSRD_XmlParser_ReaderMasterDatabase::EndOfList(XmlTreeItem* parent,
                                                   std::unique_ptr<XmlTreeItem> list) {
    if (GetLastError() != kXmlErrElementMissing) {
        return GetLastError();
    }
    if (list) {
        AddTagItem(parent, std::move(list));
    }
    return kQsdmOk;
}

int QSRD_XmlParser_ReaderMasterDatabase::ReadClassList(XmlTreeItem& root) {
    std::unique_ptr<XmlTreeItem> list = ReadTag(u"class-type-list", kListLevel, true);
    if (!list) {
        return kQsdmOk;  // optional
    }
    while (std::unique_ptr<XmlTreeItem> classItem = ReadTag(u"class", kEntryLevel, true)) {
        const int code = ReadClass(*classItem);
        if (code != kQsdmOk) {
            return code;
        }
        AddTagItem(list.get(), std::move(classItem));
    }
    return EndOfList(&root, std::move(list));
}

int QSRD_XmlParser_ReaderMasterDatabase::ReadReaderList(XmlTreeItem& root,
                                                        std::string_view vendor) {
    std::unique_ptr<XmlTreeItem> list = ReadTag(u"reader-type-list", kListLevel, true);
    if (!list) {
        return GetLastError();
    }
    while (std::unique_ptr<XmlTreeItem> readerItem = ReadTag(u"reader", kEntryLevel, true)) {
        const int code = ReadReader(*readerItem, vendor);
        if (code != kQsdmOk) {
            return code;
        }
        AddTagItem(list.get(), std::move(readerItem));
    }
    return EndOfList(&root, std::move(list));
}

// An entry whose names and numbers are incomplete is dropped and the entries before it stay;
// once an entry has been taken, any later failure empties the whole database.
int QSRD_XmlParser_ReaderMasterDatabase::ReadClass(XmlTreeItem& classItem) {
    constexpr int kFieldLevel = kEntryLevel + 1;
    MasterDbEntry entry;
    int code = ReadEntryFields(*this, classItem, kFieldLevel, kClassFields, entry);
    if (code != kQsdmOk) {
        return code;
    }
    const auto [taken, inserted] = ClassMap.try_emplace(entry.classNumber, std::move(entry));
    // A second class of the same number is read to its end and then dropped.
    MasterDbEntry duplicate;
    MasterDbEntry& target = inserted ? taken->second : duplicate;
    code = ReadEntryTail(target, classItem, kFieldLevel, false);
    if (code != kQsdmOk) {
        ClearDatabase();
    }
    return code;
}

int QSRD_XmlParser_ReaderMasterDatabase::ReadReader(XmlTreeItem& readerItem,
                                                    std::string_view vendor) {
    constexpr int kWrapperLevel = kEntryLevel + 1;
    constexpr int kFieldLevel = kWrapperLevel + 1;
    std::unique_ptr<XmlTreeItem> wrapper =
        ReadTag(vendor.empty() ? u"orvi" : u"vendor", kWrapperLevel, true);
    if (!wrapper) {
        return GetLastError();
    }
    MasterDbEntry entry;
    int code = ReadEntryFields(*this, *wrapper, kFieldLevel, kReaderFields, entry);
    if (code != kQsdmOk) {
        return code;
    }
    const auto [taken, inserted] = ReaderMap.try_emplace(entry.typeNumber, std::move(entry));
    // A second reader of the same type number is read to its end and then dropped.
    MasterDbEntry duplicate;
    MasterDbEntry& target = inserted ? taken->second : duplicate;
    code = ReadEntryTail(target, *wrapper, kFieldLevel, true);
    if (code != kQsdmOk) {
        ClearDatabase();
        return code;
    }
    AddTagItem(&readerItem, std::move(wrapper));
    return kQsdmOk;
}

// Everything of an entry after `manual`: its controllers (at least one), the interfaces,
// `frame-support`, `status` and `miscellaneous`.
int QSRD_XmlParser_ReaderMasterDatabase::ReadEntryTail(MasterDbEntry& entry, XmlTreeItem& parent,
                                                       int level, bool interfacesRequired) {
    const int kind = interfacesRequired ? kMasterDbReaderEntry : kMasterDbClassEntry;
    int code = ReadControllers(entry, kind, &parent, level);
    if (code != kQsdmOk) {
        return code;
    }
    if (entry.controllers.empty()) {
        return kXmlErrElementMissing;
    }
    code = ReadInterfaces(entry, parent, level, interfacesRequired);
    if (code == kQsdmOk) {
        code = ReadNumber(*this, parent, u"frame-support", level, kNumberLimit, entry.frameSupport);
    }
    if (code != kQsdmOk) {
        return code;
    }
    std::string status;
    code = ReadLeaf(*this, parent, u"status", level, kMaxMasterDbText, status);
    if (code == kQsdmOk) {
        entry.status = StatusFromName(status);
    } else if (Optional(code) != kQsdmOk) {
        return code;
    }
    std::unique_ptr<XmlTreeItem> miscellaneous = ReadTag(u"miscellaneous", level, true);
    if (!miscellaneous) {
        return Optional(GetLastError());
    }
    code = ReadFlag(*this, *miscellaneous, u"support-qsw", level + 1, entry.supportQsw);
    if (code == kQsdmOk) {
        AddTagItem(&parent, std::move(miscellaneous));
    }
    return code;
}

int QSRD_XmlParser_ReaderMasterDatabase::ReadInterfaces(MasterDbEntry& entry, XmlTreeItem& parent,
                                                        int level, bool required) {
    std::unique_ptr<XmlTreeItem> interfaces = ReadTag(u"comm-interfaces", level, true);
    if (!interfaces) {
        return required ? GetLastError() : Optional(GetLastError());
    }
    const int childLevel = level + 1;
    int code = ReadFlag(*this, *interfaces, u"has-usb", childLevel, entry.hasUsb);
    if (code == kQsdmOk) {
        code = ReadFlag(*this, *interfaces, u"has-tcp", childLevel, entry.hasTcp);
    }
    if (code == kQsdmOk) {
        code = ReadFlag(*this, *interfaces, u"has-serial", childLevel, entry.hasSerial);
    }
    if (code != kQsdmOk) {
        return code;
    }
    std::string preferred;
    code = ReadLeaf(*this, *interfaces, u"pref-comm-interface", childLevel, kMaxMasterDbText,
                    preferred);
    if (code == kQsdmOk) {
        entry.preferredInterface = PreferredInterfaceFromName(preferred);
    } else if (Optional(code) != kQsdmOk) {
        return code;
    }
    AddTagItem(&parent, std::move(interfaces));
    return kQsdmOk;
}

int QSRD_XmlParser_ReaderMasterDatabase::ReadControllers(MasterDbEntry& entry, int kind,
                                                         XmlTreeItem* parent, int level) {
    if (kind != kMasterDbClassEntry && kind != kMasterDbReaderEntry) {
        return Record(kQsdmErrNullPointer);
    }
    const int bankLevel = level + 1;
    const int blockLevel = level + 2;
    while (std::unique_ptr<XmlTreeItem> controllerItem = ReadTag(u"controller", level, true)) {
        std::string typeName;
        int code = ReadTypeAttribute(*this, *controllerItem, typeName);
        if (code != kQsdmOk) {
            return Record(code);
        }
        const std::optional<std::uint32_t> controllerType = ControllerTypeFromName(typeName);
        if (!controllerType) {
            return Record(kXmlErrNoAttribute);
        }
        MasterDbController controller{*controllerType, {}};
        while (std::unique_ptr<XmlTreeItem> bankItem = ReadTag(u"memory-bank", bankLevel, true)) {
            code = ReadTypeAttribute(*this, *bankItem, typeName);
            if (code != kQsdmOk) {
                return Record(code);
            }
            const std::optional<std::uint32_t> bankType = BankTypeFromName(typeName);
            if (!bankType) {
                return Record(kXmlErrNoAttribute);
            }
            MasterDbMemoryBank bank{*bankType, 0, 0, 0};
            code = ReadNumber(*this, *bankItem, u"first-cfg-block", blockLevel, kNumberLimit,
                              bank.firstBlock, false);
            if (code == kQsdmOk) {
                code = ReadNumber(*this, *bankItem, u"last-cfg-block", blockLevel, kNumberLimit,
                                  bank.lastBlock);
            }
            if (code == kQsdmOk) {
                code = ReadNumber(*this, *bankItem, u"cfg-blocksize", blockLevel, kBlockSizeLimit,
                                  bank.blockSize);
            }
            if (code != kQsdmOk) {
                return Record(code);
            }
            controller.banks.try_emplace(bank.bankType, bank);
            AddTagItem(controllerItem.get(), std::move(bankItem));
        }
        // The first controller of a type stays.
        entry.controllers.try_emplace(controller.controllerType, std::move(controller));
        code = EndOfList(controllerItem.get(), nullptr);
        if (code != kQsdmOk) {
            return code;
        }
        AddTagItem(parent, std::move(controllerItem));
    }
    return Record(EndOfList(parent, nullptr));
}
