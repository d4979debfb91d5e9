/*
 * Copies a text into a field only when it fits the given maximum length; otherwise the field keeps
 * its old value.
 */
#include "xml/bounded_text.h"

#include "datamodel/error_codes.h"

int AssignBounded(std::string& field, std::string_view text, std::size_t maxLength) {
    if (text.size() > maxLength) {
        return kQsdmErrStringLength;
    }
    field = text;
    return kQsdmOk;
}
