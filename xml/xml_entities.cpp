/*
 * Converts between the five predefined entities and their characters in both directions from one
 * table of pairs. Decoding jumps from one ampersand to the next, copies the text in between, and
 * replaces an ampersand by a character only when a whole entity name starts there. Escaping
 * replaces each of the five characters by its entity name. One template serves both 16-bit texts
 * and byte texts, with bytes widened by value.
 */
#include "xml/xml_entities.h"

#include <algorithm>
#include <array>

#include "xml/text_search.h"

namespace {

struct Entity {
    std::u16string_view text;
    char16_t character;
};

// Escaping looks up characters in this table and decoding looks up names, so one entry serves both
// directions.
constexpr std::array<Entity, 5> kEntities{{
    {u"&amp;", u'&'},
    {u"&lt;", u'<'},
    {u"&gt;", u'>'},
    {u"&quot;", u'"'},
    {u"&apos;", u'\''},
}};

}  // namespace

namespace {

// Appends the characters of `part`, each byte of a text of bytes as the character of its value.
void AppendWide(std::u16string& out, std::u16string_view part) {
    out.append(part);
}

// Bytes above 0x7F become the characters U+0080 to U+00FF, so 0xE9 becomes U+00E9.
void AppendWide(std::u16string& out, std::string_view part) {
    const std::size_t start = out.size();
    out.resize(start + part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        out[start + i] = static_cast<unsigned char>(part[i]);
    }
}

template <typename Char>
bool EntityAt(std::basic_string_view<Char> value, std::size_t position,
              std::u16string_view entity) {
    // position is a found ampersand and so lies below the size, and the subtraction cannot wrap;
    // too few characters left means no match.
    if (value.size() - position < entity.size()) {
        return false;
    }
    for (std::size_t i = 0; i < entity.size(); ++i) {
        if (static_cast<char16_t>(value[position + i]) != entity[i]) {
            return false;
        }
    }
    return true;
}

template <typename Char>
std::u16string Decode(std::basic_string_view<Char> value) {
    constexpr std::size_t kNone = std::basic_string_view<Char>::npos;
    std::u16string decoded;
    decoded.reserve(value.size());
    std::size_t copied = 0;
    std::size_t ampersand = FindChar(value, u'&', 0);
    while (ampersand != kNone) {
        AppendWide(decoded, value.substr(copied, ampersand - copied));
        // Not one of the five: the ampersand stays as written.
        copied = ampersand + 1;
        char16_t replacement = u'&';
        for (const Entity& entity : kEntities) {
            if (EntityAt(value, ampersand, entity.text)) {
                replacement = entity.character;
                // For "a&lt;b": the ampersand is at 1 and copied becomes 5, so decoded holds "a<";
                // no further ampersand is found, and "b" is appended to give "a<b".
                copied = ampersand + entity.text.size();
                break;
            }
        }
        decoded.push_back(replacement);
        // The search resumes behind the replaced entity, so a decoded "&" never starts a second
        // entity.
        ampersand = FindChar(value, u'&', copied);
    }
    AppendWide(decoded, value.substr(copied));
    return decoded;
}

}  // namespace

std::u16string DecodeEntities(std::u16string_view value) {
    return Decode(value);
}

std::u16string DecodeEntities(std::string_view value) {
    return Decode(value);
}

void AppendEscaped(std::u16string_view value, std::u16string& out) {
    // Reserves at least the unescaped size; each entity grows the text further.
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
