// QSRD_XMLBase: the engine under the name of the master-database document family.
//
// The same engine as QSDM_XMLBase, except that OpenDoc only prepares writing: it opens the
// file and, for mode "w", puts the declaration and the comment into the document text, but
// reserves nothing for reading.
//
// Thread-safety: as QSDM_XMLBase.
#pragma once

#include "xml/xml_base.h"

class QSRD_XMLBase : public QSDM_XMLBase {
public:
    // -121 empty name or mode, -129 the file cannot be opened.
    int OpenDoc(std::string_view fileName, std::string_view mode, bool withComment) {
        return OpenDocument(fileName, mode, withComment, false);
    }
};
