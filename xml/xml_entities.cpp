#include "xml/xml_entities.h"

#include <array>

#include "xml/text_search.h"

namespace {

struct Entity {
    std::u16string_view text;
    char16_t character;
};

constexpr std::array<Entity, 5> kEntities{{
    {u"&amp;", u'&'},
    {u"&lt;", u'<'},
    {u"&gt;", u'>'},
    {u"&quot;", u'"'},
    {u"&apos;", u'\''},
}};

}  // namespace

std::u16string DecodeEntities(std::u16string_view value) {
    std::size_t ampersand = FindChar(value, u'&', 0);
    if (ampersand == std::u16string_view::npos) {
        return std::u16string(value);
    }
    std::u16string decoded;
    decoded.reserve(value.size());
    std::size_t copied = 0;
    while (ampersand != std::u16string_view::npos) {
        decoded.append(value, copied, ampersand - copied);
        // Not one of the five: the ampersand stays as written.
        copied = ampersand + 1;
        char16_t replacement = u'&';
        for (const Entity& entity : kEntities) {
            if (value.substr(ampersand, entity.text.size()) == entity.text) {
                replacement = entity.character;
                copied = ampersand + entity.text.size();
                break;
            }
        }
        decoded.push_back(replacement);
        ampersand = FindChar(value, u'&', copied);
    }
    decoded.append(value, copied);
    return decoded;
}

void AppendEscaped(std::u16string_view value, std::u16string& out) {
    out.reserve(out.size() + value.size());
    for (const char16_t c : value) {
        switch (c) {
            case u'&':
                out.append(u"&amp;");
                break;
            case u'<':
                out.append(u"&lt;");
                break;
            case u'>':
                out.append(u"&gt;");
                break;
            case u'"':
                out.append(u"&quot;");
                break;
            case u'\'':
                out.append(u"&apos;");
                break;
            default:
                out.push_back(c);
        }
    }
}
