// The master-database family's facade with empty document operations, to exercise the
// framework itself.
#pragma once

#include "xml/qsrd_xml_parser_base.h"

namespace xml_test {

class FrameworkDatabase : public QSRD_XmlParser_Base {
public:
    int ReadDocument(std::string_view, std::string_view, std::string_view,
                     std::string_view) override {
        return 0;
    }
    int WriteDocument(std::string_view, std::string_view, std::string_view,
                      std::string_view) override {
        return 0;
    }
    void SetMode(XmlDocumentMode mode) { mode_ = mode; }
};

}  // namespace xml_test
