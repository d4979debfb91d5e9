/*
 * Forwards the reader interface to its own QSDM_XMLBase engine: a file is opened, checked for the
 * declaration and root, loaded whole and closed, and tag reads then work on the loaded text, each
 * recording its outcome in the owner's last error.
 */
#include "xml/xml_parser_qsdm_reader.h"

#include "datamodel/error_codes.h"
#include "xml/xml_parser_base.h"

int QSDM_XmlParser_QsdmReader::OpenDoc(std::string_view fileName) {
    // Closing first drops any file still open from an earlier call.
    CloseDoc();
    return engine_.OpenDoc(fileName, "r", false);
}

int QSDM_XmlParser_QsdmReader::CloseDoc() {
    engine_.CloseDoc();
    return kQsdmOk;
}

int QSDM_XmlParser_QsdmReader::ReadDoc(std::string_view rootName) {
    // Each check runs only after the previous one returned 0; the first failure's code is
    // returned.
    int code = engine_.CheckXmlDeclaration();
    if (code == kQsdmOk) {
        code = rootName.empty() ? engine_.CheckRootTag() : engine_.CheckTag(rootName);
    }
    if (code == kQsdmOk) {
        code = engine_.ReadDoc();
    }
    // Runs on every path, so the file never stays open after ReadDoc.
    engine_.CloseDoc();
    return code;
}

int QSDM_XmlParser_QsdmReader::ReadDoc() {
    return ReadDoc(std::string_view());
}

int QSDM_XmlParser_QsdmReader::ReadDocFromString(std::u16string_view text) {
    return engine_.SetDocText(text);
}

void QSDM_XmlParser_QsdmReader::DeleteAllTagItems() {
    engine_.DeleteAllTagItems();
}

int QSDM_XmlParser_QsdmReader::AddTagItem(XmlTreeItem* parent,
                                          std::unique_ptr<XmlTreeItem>&& item) {
    return engine_.AddTagItem(parent, std::move(item));
}

std::unique_ptr<XmlTreeItem> QSDM_XmlParser_QsdmReader::RecordRead(
    std::unique_ptr<XmlTreeItem> item) {
    // A successful read records 0, clearing an earlier error.
    Owner().SetLastError(item ? kQsdmOk : engine_.GetLastError());
    return item;
}

std::unique_ptr<XmlTreeItem> QSDM_XmlParser_QsdmReader::FindTagByAttributeName(
    std::u16string_view name, std::u16string_view attributeName, int level, bool next) {
    return RecordRead(engine_.FindTagByAttributeName(name, attributeName, level, next));
}

std::unique_ptr<XmlTreeItem> QSDM_XmlParser_QsdmReader::ReadTag(std::u16string_view name, int level,
                                                                bool next) {
    return RecordRead(engine_.ReadTagAtLevel(name, level, next));
}

std::unique_ptr<XmlTreeItem> QSDM_XmlParser_QsdmReader::ReadTagLendingValue(
    std::u16string_view name, int level, bool next, const XmlValueUse& use) {
    // Uses the engine's lending overload instead of the base class's copy.
    return RecordRead(engine_.ReadTagAtLevel(name, level, next, use));
}
