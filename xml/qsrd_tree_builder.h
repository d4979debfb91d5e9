// Building an element tree through the master-database family's writer operations, with one
// error check at the end instead of one per element.
//
// `Target` is the facade (QSRD_XmlParser_Base) or a writer (QSRD_XmlParser_Writer): anything
// with BuildTag, SetTagValue, AddTagAttribute and AddTagItem. Their failures are read from
// the owner's last error. The first failure is kept, and every later call does nothing and
// returns null, so that a whole subtree can be described before one check.
//
// Thread-safety: one thread at a time, together with the target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/qsrd_xml_parser_base.h"
#include "xml/xml_tree_item.h"

// Numbers and flags are written as "%d" of the value.
inline std::u16string QsrdDecimalText(std::uint32_t number) {
    return WidenBytes(std::to_string(static_cast<std::int32_t>(number)));
}

template <class Target>
class QsrdTreeBuilder {
public:
    QsrdTreeBuilder(Target& target, const QSRD_XmlParser_Base& owner)
        : target_(target), owner_(owner) {}

    int Result() const { return result_; }

    // A container starts a new line after its start tag, unless `newLine` is false.
    XmlTreeItem* Container(XmlTreeItem* parent, std::u16string_view name, bool newLine = true) {
        return Attach(parent, Build(name, newLine));
    }
    // An empty value becomes an empty-element tag.
    XmlTreeItem* Leaf(XmlTreeItem* parent, std::u16string_view name, std::u16string_view value) {
        std::unique_ptr<XmlTreeItem> item = Build(name, false);
        if (item) {
            target_.SetTagValue(item.get(), value);
        }
        return Attach(parent, std::move(item));
    }
    XmlTreeItem* Leaf(XmlTreeItem* parent, std::u16string_view name, std::string_view value) {
        return Leaf(parent, name, WidenBytes(value));
    }
    XmlTreeItem* Number(XmlTreeItem* parent, std::u16string_view name, std::uint32_t value) {
        return Leaf(parent, name, QsrdDecimalText(value));
    }
    XmlTreeItem* Flag(XmlTreeItem* parent, std::u16string_view name, bool value) {
        return Leaf(parent, name, std::u16string_view(value ? u"1" : u"0"));
    }
    void Attribute(XmlTreeItem* item, std::u16string_view name, std::string_view value) {
        if (item != nullptr && result_ == kQsdmOk) {
            Keep(target_.AddTagAttribute(item, name, WidenBytes(value)));
        }
    }

private:
    std::unique_ptr<XmlTreeItem> Build(std::u16string_view name, bool newLine) {
        if (result_ != kQsdmOk) {
            return nullptr;
        }
        std::unique_ptr<XmlTreeItem> item = target_.BuildTag(name, newLine, false);
        if (!item) {
            result_ = owner_.GetLastError();
        }
        return item;
    }
    XmlTreeItem* Attach(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem> item) {
        if (!item || parent == nullptr) {
            return nullptr;
        }
        XmlTreeItem* attached = item.get();
        return Keep(target_.AddTagItem(parent, std::move(item))) ? attached : nullptr;
    }
    bool Keep(int code) {
        if (code != kQsdmOk && result_ == kQsdmOk) {
            result_ = code;
        }
        return code == kQsdmOk;
    }

    Target& target_;
    const QSRD_XmlParser_Base& owner_;
    int result_ = kQsdmOk;
};
