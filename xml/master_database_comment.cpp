// The block of comment lines that every written database carries after its XML declaration.
#include <algorithm>
#include <array>
#include <string>

#include "xml/master_database.h"

namespace {

constexpr std::u16string_view kRightsNotice = u"Copyright (c) ORVI RADIOTECH. All rights reserved.";

constexpr std::array<std::u16string_view, 9> kDefaultLines{
    u"ORVI RADIOTECH",
    u"Radio Lane 1, 12345 Sampletown",
    u"Phone: +00 123 4567-0",
    u"Fax: +00 123 4567-99",
    u"E-mail: info@orvi-radiotech.example",
    u"Internet: https://www.orvi-radiotech.example",
    u"VORN is a registered trademark of ORVI RADIOTECH.",
    u"",
    u"The known VORN reader classes and reader types, with their controllers and memory banks.",
};

// One comment line. "--" may not stand inside a comment, so a dash that would follow another
// gets a blank in front of it.
void AppendCommentLine(std::u16string_view text, std::u16string& block) {
    block.append(u"<!-- ");
    for (const char16_t c : text) {
        if (c == u'-' && block.back() == u'-') {
            block.push_back(u' ');
        }
        block.push_back(c);
    }
    block.append(u" -->\n");
}

}  // namespace

void QSRD_XmlParser_ReaderMasterDatabase::SetFileComment(std::u16string_view text) {
    std::u16string block = u"\n\n";
    AppendCommentLine(kRightsNotice, block);
    if (text.empty()) {
        for (const std::u16string_view line : kDefaultLines) {
            AppendCommentLine(line, block);
        }
    } else {
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find(u'\n', start), text.size());
            AppendCommentLine(text.substr(start, end - start), block);
            start = end + 1;
        }
    }
    block.append(u"\n\n");
    SetComment(block);
}
