/*
 * Forwards each reader call to one TinyReaderCursor and decides, call by call, whether the result
 * is stored as the owner's last error through Record.
 */
#include "xml/tiny_reader.h"

#include "datamodel/error_codes.h"
#include "xml/qsrd_xml_parser_base.h"
#include "xml/xml_parser_base.h"

template <class ReaderInterface>
int TinyXmlReader<ReaderInterface>::Record(int code) {
    this->Owner().SetLastError(code);
    return code;
}

template <class ReaderInterface>
int TinyXmlReader<ReaderInterface>::OpenDoc(std::string_view fileName) {
    // Unlike the other calls, the open result is not recorded in the owner.
    return cursor_.Open(fileName);
}

template <class ReaderInterface>
int TinyXmlReader<ReaderInterface>::CloseDoc() {
    cursor_.Close();
    return Record(kQsdmOk);
}

template <class ReaderInterface>
int TinyXmlReader<ReaderInterface>::ReadDoc(std::string_view rootName) {
    // Success is recorded before loading, and the cursor's failure code is only returned, so after
    // a failed load the owner's last error stays 0.
    Record(kQsdmOk);
    return cursor_.Load(rootName);
}

template <class ReaderInterface>
int TinyXmlReader<ReaderInterface>::ReadDocFromString(std::u16string_view text) {
    const int code = cursor_.Parse(text);
    // Only success reaches the owner; a parse error is returned without being recorded.
    return code == kQsdmOk ? Record(kQsdmOk) : code;
}

template <class ReaderInterface>
int TinyXmlReader<ReaderInterface>::AddTagItem(XmlTreeItem*, std::unique_ptr<XmlTreeItem>&& item) {
    item.reset();
    return Record(kQsdmOk);
}

template <class ReaderInterface>
std::unique_ptr<XmlTreeItem> TinyXmlReader<ReaderInterface>::FindTagByAttributeName(
    std::u16string_view name, std::u16string_view attributeName, int level, bool next) {
    int code = kQsdmOk;
    auto item = cursor_.FindTagByAttributeName(name, attributeName, level, next, code);
    Record(code);
    return item;
}

template <class ReaderInterface>
std::unique_ptr<XmlTreeItem> TinyXmlReader<ReaderInterface>::ReadTag(std::u16string_view name,
                                                                     int level, bool next) {
    int code = kQsdmOk;
    auto item = cursor_.ReadTag(name, level, next, code);
    if (!item) {
        Record(code);
    }
    return item;
}

// Both instantiations are compiled here, matching the extern template declarations of the header.
template class TinyXmlReader<QSDM_XmlParser_Reader>;
template class TinyXmlReader<QSRD_XmlParser_Reader>;
