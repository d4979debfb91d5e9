// The program's own letter rules: settings keys and file names compared without regard to
// case, command and option names, hex digits, blanks, upper-case fields and mnemonics. They
// know ASCII only and follow no locale. The C library's <cctype> functions follow the locale
// that the program takes from the user (for the input method's sake): under tr_TR
// toupper('i') is 'i' and tolower('I') is 'I', and in a locale with a single-byte encoding
// they take the bytes of UTF-8 characters for letters and change them. Here every byte
// outside ASCII is no letter, digit or blank, and compares and stays as it is.
//
// Every library may use this header (it needs nothing but the standard library), the maker's
// stand-ins and the simulated reader included.
//
// Thread-safe: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr bool IsAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

constexpr bool IsAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}

constexpr bool IsAsciiLetter(char c) {
    return IsAsciiUpper(c) || IsAsciiLower(c);
}

constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsAsciiLetterOrDigit(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// Blank, tab, line feed, vertical tab, form feed and carriage return: the white space of the C
// locale.
constexpr bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a hexadecimal digit (either case); -1 for any other character.
constexpr int HexDigitValue(char c) {
    return IsAsciiDigit(c)        ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

constexpr bool IsAsciiHexDigit(char c) {
    return HexDigitValue(c) >= 0;
}

constexpr char ToLowerAscii(char c) {
    return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ToUpperAscii(char c) {
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

inline std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = ToLowerAscii(c);
    }
    return lower;
}

inline std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = ToUpperAscii(c);
    }
    return upper;
}

// The text without the ASCII white space at either end.
constexpr std::string_view TrimmedAsciiSpace(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace platform
