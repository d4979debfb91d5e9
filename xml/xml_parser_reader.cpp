/*
 * Default lending for readers without a text to lend: reads the tag, shows its value to `use`,
 * then empties the item's value.
 */
#include "xml/xml_parser_reader.h"

std::unique_ptr<XmlTreeItem> QSDM_XmlParser_Reader::ReadTagLendingValue(std::u16string_view name,
                                                                        int level, bool next,
                                                                        const XmlValueUse& use) {
    std::unique_ptr<XmlTreeItem> item = ReadTag(name, level, next);
    if (item) {
        use(std::u16string_view(item->value));
        item->value.clear();
    }
    return item;
}
