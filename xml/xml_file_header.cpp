/*
 * Each setter passes its field, its text and the field's capacity, 63 or 511 characters, to
 * AssignBounded and returns its code.
 */
#include "xml/xml_file_header.h"

#include "xml/bounded_text.h"

int XmlFileHeader::SetDocumentType(std::string_view text) {
    return AssignBounded(documentType_, text, kMaxTextLength);
}

int XmlFileHeader::SetVendor(std::string_view text) {
    return AssignBounded(vendor_, text, kMaxTextLength);
}

int XmlFileHeader::SetComment(std::string_view text) {
    return AssignBounded(comment_, text, kMaxCommentLength);
}
