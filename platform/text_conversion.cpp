/*
 * Decodes UTF-8 one character at a time. The lead byte picks how many continuation bytes follow
 * and the range the first of them may take. Each code point is then written as one or two UTF-16
 * units.
 */
#include "platform/text_conversion.h"

#include <cstddef>

namespace platform {
namespace {

struct SequenceRule {
    int continuations;                  // bytes after the lead byte
    unsigned char firstLow, firstHigh;  // allowed range of the first continuation byte
};

// The well-formed UTF-8 sequences by their lead byte (Unicode, table 3-7). The narrow first
// ranges shut out overlong forms, surrogates and code points above U+10FFFF.
bool RuleFor(unsigned char lead, SequenceRule& rule) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        rule = {1, 0x80, 0xBF};
    } else if (lead == 0xE0) {
        rule = {2, 0xA0, 0xBF};
    } else if (lead == 0xED) {
        rule = {2, 0x80, 0x9F};
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        rule = {2, 0x80, 0xBF};
    } else if (lead == 0xF0) {
        rule = {3, 0x90, 0xBF};
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        rule = {3, 0x80, 0xBF};
    } else if (lead == 0xF4) {
        rule = {3, 0x80, 0x8F};
    } else {
        return false;
    }
    return true;
}

void Append(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
        return;
    }
    // U+1F600 becomes 0xF600, which splits into 0xD83D and 0xDE00.
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

}  // namespace

Utf8Character ReadUtf8Character(std::string_view text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    SequenceRule rule{};
    if (!RuleFor(lead, rule)) {
        // A lone continuation byte, 0xC0, 0xC1 or 0xF5 and above each use up one byte.
        return {kReplacementCharacter, 1};
    }
    // The lead byte keeps 5, 4 or 3 bits for 1, 2 or 3 continuations. Lead 0xC3 keeps 0x03, and
    // then 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    const int payloadBits = 6 - rule.continuations;
    char32_t codePoint = lead & ((1u << payloadBits) - 1);
    std::size_t next = offset + 1;
    for (int taken = 0; taken < rule.continuations; ++taken, ++next) {
        // Only the first continuation has the narrow range; every later one may be 0x80 to 0xBF.
        const unsigned char low = taken == 0 ? rule.firstLow : 0x80;
        const unsigned char high = taken == 0 ? rule.firstHigh : 0xBF;
        if (next >= text.size() || static_cast<unsigned char>(text[next]) < low ||
            static_cast<unsigned char>(text[next]) > high) {
            // The breaking byte is not used up. E2 82 41 reads as U+FFFD over two bytes, then 'A'.
            return {kReplacementCharacter, next - offset};
        }
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
    }
    return {codePoint, next - offset};
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    // No character gives more UTF-16 units than it took bytes, so this reserve is never outgrown.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = ReadUtf8Character(text, i);
        Append(out, character.codePoint);
        // Each character takes at least one byte, so the loop always moves on.
        i += character.bytes;
    }
    return out;
}

}  // namespace platform
