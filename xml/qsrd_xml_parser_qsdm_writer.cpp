/*
 * Puts the writer interface on a QSRD_XMLBase engine, passing each call through and copying the
 * engine's result into the owner's last error. Callers can therefore check either the returned
 * code or the owner after each step.
 */
#include "xml/qsrd_xml_parser_qsdm_writer.h"

#include "datamodel/error_codes.h"
#include "xml/qsrd_xml_parser_base.h"

int QSRD_XmlParser_QsdmWriter::Record(int code) {
    Owner().SetLastError(code);
    return code;
}

void QSRD_XmlParser_QsdmWriter::SetComment(std::u16string_view comment) {
    engine_.SetComment(comment);
}

int QSRD_XmlParser_QsdmWriter::OpenDoc(std::string_view fileName) {
    // Mode "w" with the comment enabled, so the declaration and the comment text start the file.
    return Record(engine_.OpenDoc(fileName, "w", true));
}

int QSRD_XmlParser_QsdmWriter::CloseDoc() {
    // The engine's close result is read from its last error rather than from a return value.
    engine_.CloseDoc();
    return Record(engine_.GetLastError());
}

int QSRD_XmlParser_QsdmWriter::WriteDoc() {
    return Record(engine_.WriteDoc());
}

std::u16string QSRD_XmlParser_QsdmWriter::WriteDocToString() {
    // Success is recorded before the text is produced; a failure inside the engine is not
    // reflected in the owner.
    Owner().SetLastError(kQsdmOk);
    return engine_.WriteDocToString();
}

void QSRD_XmlParser_QsdmWriter::DeleteAllTagItems() {
    engine_.DeleteAllTagItems();
}

std::unique_ptr<XmlTreeItem> QSRD_XmlParser_QsdmWriter::BuildTag(std::u16string_view name,
                                                                 bool newLineAfterStartTag,
                                                                 bool emptyTag) {
    auto item = engine_.BuildTag(name, newLineAfterStartTag, emptyTag);
    // BuildTag returns an item, not a code, so the engine's last error tells the owner whether it
    // was built.
    Record(engine_.GetLastError());
    return item;
}

int QSRD_XmlParser_QsdmWriter::SetTagValue(XmlTreeItem* item, std::u16string_view value) {
    return Record(engine_.SetTagValue(item, value));
}

int QSRD_XmlParser_QsdmWriter::AddTagAttribute(XmlTreeItem* item, std::u16string_view name,
                                               std::u16string_view value) {
    return Record(engine_.AddTagAttribute(item, name, value));
}

int QSRD_XmlParser_QsdmWriter::AddTagItem(XmlTreeItem* parent,
                                          std::unique_ptr<XmlTreeItem>&& item) {
    return Record(engine_.AddTagItem(parent, std::move(item)));
}
