// QSDM_XmlParser_QsdmReader: the framework's reader on the library's own XML engine.
//
// ReadDoc checks the declaration and the root element, loads the whole file into the engine
// and closes it; ReadTag walks the loaded text by nesting level (levels 0 to 14).
//
// Thread-safety: one thread at a time, together with its owner; tag reads use the calling
// thread's search state.
#pragma once

#include "xml/xml_base.h"
#include "xml/xml_parser_reader.h"

class QSDM_XmlParser_QsdmReader : public QSDM_XmlParser_Reader {
public:
    explicit QSDM_XmlParser_QsdmReader(QSDM_XmlParser_Base& owner) : QSDM_XmlParser_Reader(owner) {}

    int OpenDoc(std::string_view fileName) override;
    int CloseDoc() override;
    int ReadDoc(std::string_view rootName) override;
    int ReadDoc() override;
    int ReadDocFromString(std::u16string_view text) override;
    void DeleteAllTagItems() override;
    int AddTagItem(XmlTreeItem* parent, std::unique_ptr<XmlTreeItem>&& item) override;
    std::unique_ptr<XmlTreeItem> FindTagByAttributeName(std::u16string_view name,
                                                        std::u16string_view attributeName,
                                                        int level, bool next) override;
    std::unique_ptr<XmlTreeItem> ReadTag(std::u16string_view name, int level, bool next) override;
    std::unique_ptr<XmlTreeItem> ReadTagLendingValue(std::u16string_view name, int level, bool next,
                                                     const XmlValueUse& use) override;

private:
    // Records the outcome of a tag read in the owner: 0 with an item, else the engine's error.
    std::unique_ptr<XmlTreeItem> RecordRead(std::unique_ptr<XmlTreeItem> item);

    QSDM_XMLBase engine_;
};
