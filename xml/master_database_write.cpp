// Writing the reader master database.
//
// The tree is built completely below the root item before the file is opened, so that a
// database that cannot be described (a controller or bank type without a name) leaves no file
// behind. Containers start a new line after their start tag; leaves hold their value, and an
// empty value becomes an empty-element tag.
#include <optional>
#include <string>

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/master_database.h"
#include "xml/master_database_names.h"
#include "xml/qsrd_tree_builder.h"

namespace {

constexpr std::uint32_t kDocumentVersion = 0x0100;  // "1.0"

using TreeBuilder = QsrdTreeBuilder<QSRD_XmlParser_Base>;

// The flags and the preference are written in the order ReadInterfaces searches for them, because
// the reader only moves forward.
void WriteInterfaces(TreeBuilder& tree, XmlTreeItem* parent, const MasterDbEntry& entry) {
    XmlTreeItem* interfaces = tree.Container(parent, u"comm-interfaces", false);
    tree.Flag(interfaces, u"has-usb", entry.hasUsb);
    tree.Flag(interfaces, u"has-tcp", entry.hasTcp);
    tree.Flag(interfaces, u"has-serial", entry.hasSerial);
    tree.Leaf(interfaces, u"pref-comm-interface", PreferredInterfaceName(entry.preferredInterface));
}

void WriteMiscellaneous(TreeBuilder& tree, XmlTreeItem* parent, const MasterDbEntry& entry) {
    XmlTreeItem* miscellaneous = tree.Container(parent, u"miscellaneous", false);
    tree.Flag(miscellaneous, u"support-qsw", entry.supportQsw);
}

}  // namespace

// An empty file name is refused before the mode, the header or the tree is touched, and that
// result is not passed to Record.
int QSRD_XmlParser_ReaderMasterDatabase::WriteDocument(std::string_view fileName,
                                                       std::string_view vendor,
                                                       std::string_view rootName,
                                                       std::string_view key) {
    if (fileName.empty()) {
        return kQsdmErrStringLength;
    }
    mode_ = XmlDocumentMode::kWrite;
    DeleteAllTagItems();  // what an earlier, failed write may have left
    header_.SetDocumentType(kDocumentType);
    header_.documentVersion = kDocumentVersion;
    // The same keyed checksum is recomputed by ReadDocument and compared with the header value, so
    // the vendor and key of a write must match those of the later read.
    header_.checksum = KeyedDocumentChecksum(vendor, key);

    std::unique_ptr<XmlTreeItem> rootItem =
        BuildTag(rootName.empty() ? std::u16string(u"VORN") : WidenBytes(rootName), true, false);
    if (!rootItem) {
        return Record(GetLastError());
    }
    // The raw pointer is taken before the move, because rootItem is empty once AddTagItem has
    // taken it.
    XmlTreeItem* root = rootItem.get();
    int code = AddTagItem(nullptr, std::move(rootItem));
    if (code == kQsdmOk) {
        code = WriteFileHeader(root, vendor);
    }
    if (code == kQsdmOk) {
        code = WriteEntries(*root, vendor);
    }
    if (code == kQsdmOk) {
        // The file is opened only after the header and every entry have been built, so a failure
        // in building returns without opening a file.
        code = OpenDoc(fileName, "w");
    }
    if (code != kQsdmOk) {
        DeleteAllTagItems();
        return Record(code);
    }
    // The tree is deleted on both outcomes, and the result returned is that of WriteDoc, not of
    // CloseDoc.
    code = WriteDoc();
    CloseDoc();
    DeleteAllTagItems();
    return Record(code);
}

int QSRD_XmlParser_ReaderMasterDatabase::WriteEntries(XmlTreeItem& root, std::string_view vendor) {
    TreeBuilder tree(*this, *this);
    // Everything of an entry after `manual`. The checksum covers a class's interface flags,
    // so classes carry `comm-interfaces` too; only reader types carry a `status`.
    const auto writeTail = [&](XmlTreeItem* item, const MasterDbEntry& entry, int kind) {
        // Controllers are only added while the builder has no error yet. A controller or bank type
        // without a name stops the whole write at once through WriteControllers' own result.
        if (tree.Result() == kQsdmOk) {
            const int code = WriteControllers(entry, kind, item);
            if (code != kQsdmOk) {
                return code;
            }
        }
        // The order after the controllers matches ReadEntryTail: comm-interfaces, frame-support,
        // status and then miscellaneous.
        WriteInterfaces(tree, item, entry);
        tree.Number(item, u"frame-support", entry.frameSupport);
        if (kind == kMasterDbReaderEntry) {
            tree.Leaf(item, u"status", StatusName(entry.status));
        }
        WriteMiscellaneous(tree, item, entry);
        return int{kQsdmOk};
    };
    // The class list is always written. With a vendor it stays empty, because its classes are only
    // written when no vendor is given.
    XmlTreeItem* classList = tree.Container(&root, u"class-type-list");
    if (vendor.empty()) {
        for (const auto& [classNumber, entry] : ClassMap) {
            XmlTreeItem* classItem = tree.Container(classList, u"class");
            tree.Leaf(classItem, u"name", entry.name);
            tree.Leaf(classItem, u"short-name", entry.shortName);
            tree.Number(classItem, u"class-number", entry.classNumber);
            tree.Leaf(classItem, u"family", entry.family);
            tree.Leaf(classItem, u"member", entry.member);
            tree.Leaf(classItem, u"sub-member", entry.subMember);
            tree.Leaf(classItem, u"manual", entry.manual);
            const int code = writeTail(classItem, entry, kMasterDbClassEntry);
            if (code != kQsdmOk) {
                return code;
            }
        }
    }

    XmlTreeItem* readerList = tree.Container(&root, u"reader-type-list");
    for (const auto& [typeNumber, entry] : ReaderMap) {
        XmlTreeItem* readerItem = tree.Container(readerList, u"reader");
        // The wrapper name follows the same vendor test as ReadReader, so a file must be read with
        // the same vendor choice it was written with.
        XmlTreeItem* wrapper = tree.Container(readerItem, vendor.empty() ? u"orvi" : u"vendor");
        tree.Leaf(wrapper, u"name", entry.name);
        tree.Leaf(wrapper, u"short-name", entry.shortName);
        tree.Number(wrapper, u"class-number", entry.classNumber);
        tree.Number(wrapper, u"type-number", entry.typeNumber);
        // A vendor's file does not name the maker's families.
        tree.Leaf(wrapper, u"family", vendor.empty() ? entry.family : "");
        tree.Leaf(wrapper, u"member", vendor.empty() ? entry.member : "");
        tree.Leaf(wrapper, u"sub-member", vendor.empty() ? entry.subMember : "");
        tree.Leaf(wrapper, u"manual", entry.manual);
        const int code = writeTail(wrapper, entry, kMasterDbReaderEntry);
        if (code != kQsdmOk) {
            return code;
        }
    }
    if (tree.Result() != kQsdmOk) {
        DeleteAllTagItems();
    }
    return tree.Result();
}

// Each controller and bank type must have a name. The first one without a name deletes the whole
// tree, including the root, and returns its own error code.
int QSRD_XmlParser_ReaderMasterDatabase::WriteControllers(const MasterDbEntry& entry, int kind,
                                                          XmlTreeItem* parent) {
    if (kind != kMasterDbClassEntry && kind != kMasterDbReaderEntry) {
        return Record(kQsdmErrNullPointer);
    }
    TreeBuilder tree(*this, *this);
    for (const auto& [type, controller] : entry.controllers) {
        const std::optional<std::string_view> typeName = ControllerTypeName(type);
        if (!typeName) {
            DeleteAllTagItems();
            return Record(kXmlErrControllerType);
        }
        XmlTreeItem* controllerItem = tree.Container(parent, u"controller");
        // The type is the only attribute given here, which places it first, where
        // ReadTypeAttribute expects it.
        tree.Attribute(controllerItem, u"type", *typeName);
        for (const auto& [bankType, bank] : controller.banks) {
            const std::optional<std::string_view> bankName = BankTypeName(bankType);
            if (!bankName) {
                DeleteAllTagItems();
                return Record(kXmlErrMemoryBankType);
            }
            XmlTreeItem* bankItem = tree.Container(controllerItem, u"memory-bank");
            tree.Attribute(bankItem, u"type", *bankName);
            // First block, last block and block size follow the order in which ReadControllers
            // reads them.
            tree.Number(bankItem, u"first-cfg-block", bank.firstBlock);
            tree.Number(bankItem, u"last-cfg-block", bank.lastBlock);
            tree.Number(bankItem, u"cfg-blocksize", bank.blockSize);
        }
    }
    // Builder failures of this tree also delete the whole document tree, and the builder's result
    // is passed to Record.
    if (tree.Result() != kQsdmOk) {
        DeleteAllTagItems();
        return Record(tree.Result());
    }
    return Record(kQsdmOk);
}
