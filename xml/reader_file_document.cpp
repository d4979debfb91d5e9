/*
 * Carries out the steps both reader files share: ReadFile opens, checks and reads the whole file,
 * then closes it, and only after that lets the subclass's ReadElements pull values with FindValue,
 * KeepValue and ReadDocumentKind. StoreFile is the common last step of a subclass's WriteFile.
 * Each failure goes through Fail, which empties the engine's tree and keeps the code as the last
 * error.
 */
#include "xml/reader_file_document.h"

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/xml_image_document.h"

int ReaderFileDocument::Fail(int code) {
    // The tree is emptied before the code is kept, so nothing the failed call built stays in the
    // document.
    DeleteAllTagItems();
    SetLastError(code);
    return code;
}

int ReaderFileDocument::ReadFile(QSDM_DataBase* reader, const char* fileName) {
    if (reader == nullptr || fileName == nullptr || *fileName == '\0') {
        return Fail(kQsdmErrNullPointer);
    }
    int result = OpenDoc(fileName, "r", false);
    // Each step runs only while every earlier one answered 0; the first failure stops the chain,
    // and CloseDoc still runs after the loop.
    for (auto step : {&QSDM_XMLBase::CheckXmlDeclaration, &QSDM_XMLBase::CheckRootTag,
                      &QSDM_XMLBase::ReadDoc}) {
        if (result != kQsdmOk) {
            break;
        }
        result = (this->*step)();
    }
    CloseDoc();
    if (result != kQsdmOk) {
        return Fail(result);
    }
    XmlTreeItem holder;
    result = ReadElements(reader, &holder);
    if (result != kQsdmOk) {
        return Fail(result);
    }
    SetLastError(kQsdmOk);
    return kQsdmOk;
}

std::optional<std::string> ReaderFileDocument::KeepValue(std::unique_ptr<XmlTreeItem> item,
                                                         XmlTreeItem* holder) {
    if (!item) {
        return std::nullopt;
    }
    // The text is taken before the item is moved into `holder`, since `item` is empty after the
    // move.
    std::string value = NarrowLowBytes(item->value);
    AddTagItem(holder, std::move(item));
    return value;
}

std::optional<std::string> ReaderFileDocument::FindValue(std::u16string_view name,
                                                         XmlTreeItem* holder) {
    return KeepValue(ReadTag(name, false, false, false), holder);
}

int ReaderFileDocument::ReadDocumentKind(XmlTreeItem* holder, std::string_view documentType) {
    if (!FindValue(u"VORN", holder) || !FindValue(u"file-header", holder)) {
        return GetLastError();
    }
    const std::optional<std::string> type = FindValue(u"document-type", holder);
    if (!type) {
        return GetLastError();
    }
    // The type is compared before the version is looked for, so a file of the other kind answers
    // -209 whatever its version; documentType_ changes only on a match.
    if (*type != documentType) {
        return kXmlErrFileType;
    }
    documentType_ = *type;
    const std::optional<std::string> version = FindValue(u"document-version", holder);
    if (!version) {
        return GetLastError();
    }
    if (*version != kReaderFileDocumentVersion) {
        return kXmlErrDocumentVersion;
    }
    documentVersion_ = *version;
    return kQsdmOk;
}

int ReaderFileDocument::StoreFile(QSDM_DataBase* reader, XmlTreeItem* root,
                                  int (QSDM_DataBase::*storeImages)(ImageDocument*),
                                  const char* fileName) {
    XmlImageDocument images(*this, root);
    if (const int result = (reader->*storeImages)(&images); result != kQsdmOk) {
        return Fail(result);
    }
    return WriteDocReplacing(fileName, false);
}
