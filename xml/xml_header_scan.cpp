// QSDM_XmlParser_Base::ScanXmlFileHeader: tells whether a file is a given kind of document by
// reading its first lines as plain text, without parsing it.
#include <array>
#include <optional>

#include "datamodel/error_codes.h"
#include "xml/decimal_text.h"
#include "xml/file_handle.h"
#include "xml/line_reader.h"
#include "xml/xml_parser_base.h"

namespace {

// Blank and comment lines count toward this limit too, because `continue` still advances the loop
// counter.
constexpr int kMaxLines = 150;
// The declaration and the root tag must stand within a line's first characters.
constexpr std::size_t kLineHead = 16;

// Only the first 16 characters are searched: "<?xml" (5 characters) must start at index 11 or
// earlier, and a pattern longer than 16 characters never matches.
bool HeadContains(std::string_view line, std::string_view pattern) {
    return line.substr(0, kLineHead).find(pattern) != std::string_view::npos;
}

// The rest of the line behind `tag`, when the line holds it.
std::optional<std::string_view> TextAfter(std::string_view line, std::string_view tag) {
    const std::size_t at = line.find(tag);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return line.substr(at + tag.size());
}

}  // namespace

int QSDM_XmlParser_Base::ScanXmlFileHeader(std::string_view fileName, std::string_view rootName,
                                           std::string_view documentType,
                                           std::uint32_t documentVersion) {
    if (fileName.empty()) {
        return kQsdmErrNullPointer;
    }
    const FileHandle file = OpenFileHandle(fileName, "rb");
    if (!file) {
        return kQsdmErrFileOpen;
    }
    // Each stage is passed once, in this order; a line that settles a stage moves to the next, and
    // only the version stage ends the scan with a verdict.
    enum class Expect { kDeclaration, kRoot, kDocumentType, kDocumentVersion };
    Expect expect = Expect::kDeclaration;
    LineReader reader(file.get());
    std::string line;
    for (int lines = 0; lines < kMaxLines; ++lines) {
        if (!reader.ReadLine(line)) {
            // End of file before a verdict counts as success; a read error counts as not a
            // document.
            return reader.Failed() ? int{kXmlErrNotXmlDocument} : int{kQsdmOk};
        }
        if (line.front() == '\n') {
            continue;
        }
        // The declaration must be the first non-blank line and is checked before comments are
        // skipped, so a comment above it fails.
        if (expect == Expect::kDeclaration) {
            if (!HeadContains(line, "<?xml")) {
                return kXmlErrNotXmlDocument;
            }
            expect = Expect::kRoot;
            continue;
        }
        // Only a comment that starts the line at column 0 is skipped.
        if (line.starts_with("<!--")) {
            continue;
        }
        switch (expect) {
            case Expect::kRoot:
                if (!HeadContains(line, rootName)) {
                    return kXmlErrNoRootElement;
                }
                expect = Expect::kDocumentType;
                break;
            case Expect::kDocumentType:
                // Lines without the tag are passed over; the type only has to appear somewhere
                // after the tag.
                if (const auto rest = TextAfter(line, "<document-type>")) {
                    if (rest->find(documentType) == std::string_view::npos) {
                        return kXmlErrFileType;
                    }
                    expect = Expect::kDocumentVersion;
                }
                break;
            case Expect::kDocumentVersion:
                if (const auto rest = TextAfter(line, "<document-version>")) {
                    std::array<std::uint32_t, 2> parts{};
                    const bool readable = ScanDottedNumbers(*rest, parts) == 2;
                    // Major and minor each keep their low 8 bits: "2.0" gives 0x0200 and "1.3"
                    // gives 0x0103, which is then compared exactly with documentVersion.
                    const std::uint32_t found = (parts[0] & 0xFF) << 8 | (parts[1] & 0xFF);
                    return readable && found == documentVersion ? int{kQsdmOk}
                                                                : int{kXmlErrDocumentVersion};
                }
                break;
            case Expect::kDeclaration:
                break;
        }
    }
    return kXmlErrNotXmlDocument;
}
