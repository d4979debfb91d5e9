#include "xml/xml_file_header.h"

#include "datamodel/error_codes.h"

namespace {

int AssignBounded(std::string& field, std::string_view text, std::size_t maxLength) {
    if (text.size() > maxLength) {
        return kQsdmErrStringLength;
    }
    field = text;
    return kQsdmOk;
}

}  // namespace

int XmlFileHeader::SetDocumentType(std::string_view text) {
    return AssignBounded(documentType_, text, kMaxTextLength);
}

int XmlFileHeader::SetVendor(std::string_view text) {
    return AssignBounded(vendor_, text, kMaxTextLength);
}

int XmlFileHeader::SetComment(std::string_view text) {
    return AssignBounded(comment_, text, kMaxCommentLength);
}
