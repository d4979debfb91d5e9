#include "xml/xml_entities.h"

#include <algorithm>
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
        const auto entity = std::find_if(kEntities.begin(), kEntities.end(),
                                         [c](const Entity& e) { return e.character == c; });
        if (entity == kEntities.end()) {
            out.push_back(c);
        } else {
            out.append(entity->text);
        }
    }
}
