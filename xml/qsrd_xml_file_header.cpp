/*
 * Each setter hands its text to AssignBounded with the field's capacity: 64 characters for
 * document type and vendor, 512 for the comment.
 */
#include "xml/qsrd_xml_file_header.h"

#include "xml/bounded_text.h"

int QsrdXmlFileHeader::SetDocumentType(std::string_view text) {
    return AssignBounded(documentType_, text, kMaxTextLength);
}

int QsrdXmlFileHeader::SetVendor(std::string_view text) {
    return AssignBounded(vendor_, text, kMaxTextLength);
}

int QsrdXmlFileHeader::SetComment(std::string_view text) {
    return AssignBounded(comment_, text, kMaxCommentLength);
}
