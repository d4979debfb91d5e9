// A document class with empty document operations, to exercise the framework facade itself
// in tests and in the fuzz target.
#pragma once

#include "xml/xml_parser_base.h"

class FrameworkDocument : public QSDM_XmlParser_Base {
public:
    explicit FrameworkDocument(std::uint32_t version,
                               XmlReaderKind kind = XmlReaderKind::kOwnEngine)
        : QSDM_XmlParser_Base(version, kind) {}

    int ReadHeaderOnly(std::string_view, std::string_view, std::string_view, std::string_view,
                       bool) override {
        return 0;
    }
    int ReadDocument(std::string_view, std::string_view, std::string_view,
                     std::string_view) override {
        return 0;
    }
    int WriteDocument(std::string_view, std::string_view, std::string_view,
                      std::string_view) override {
        return 0;
    }
    std::uint32_t ComputeDocumentChecksum() override { return 0; }

    void SetMode(XmlDocumentMode mode) { mode_ = mode; }
};
