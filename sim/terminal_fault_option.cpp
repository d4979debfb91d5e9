// The --terminal-fault option of vorn-reader-sim.
#include <charconv>
#include <utility>

#include "sim/command_line.h"

namespace sim {
namespace {

// Each kind name of the option and its fault; a name must match the whole kind text, so "nak"
// matches but "naks" matches nothing.
constexpr std::pair<const char*, TerminalFaultKind> kKinds[] = {
    {"no-prompt", TerminalFaultKind::kNoPrompt},
    {"no-ncg", TerminalFaultKind::kNoNcg},
    {"error", TerminalFaultKind::kError},
    {"nak", TerminalFaultKind::kNak},
    {"can", TerminalFaultKind::kCan},
    {"garbage", TerminalFaultKind::kGarbage},
    {"eot-unanswered", TerminalFaultKind::kEotUnanswered},
    {"lost-echo", TerminalFaultKind::kLostEcho},
};

// Succeeds only when from_chars consumes all of the text and the number lies in [min, max]; on
// failure *value keeps its old value, so "12x", "" and a value above max all return false.
bool ReadInt(const std::string& text, int min, int max, int* value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < min || parsed > max) {
        return false;
    }
    *value = parsed;
    return true;
}

}  // namespace

bool ParseTerminalFault(const std::string& text, TerminalFault* fault) {
    // The text runs to the end, so that it may hold ':'.
    std::string rest = text;
    // Everything after the first ":text=" becomes the text and the rest is cut there, so
    // "garbage:count=2:text=a:b" stores text "a:b" and goes on parsing "garbage:count=2".
    const std::size_t textAt = rest.find(":text=");
    if (textAt != std::string::npos) {
        fault->text = rest.substr(textAt + 6);
        rest.resize(textAt);
    }
    // Without a ':' the whole rest is the kind and the loop below never runs.
    std::size_t at = rest.find(':');
    const std::string kind = rest.substr(0, at);
    bool known = false;
    for (const auto& [name, value] : kKinds) {
        if (kind == name) {
            fault->kind = value;
            known = true;
        }
    }
    // Each pass takes the item between this ':' and the next; an item without '=' gets an empty
    // value, which ReadInt rejects, and any key other than package or count ends parsing with
    // false.
    while (known && at != std::string::npos) {
        const std::size_t next = rest.find(':', at + 1);
        const std::string item = rest.substr(at + 1, next - at - 1);
        const std::size_t equals = item.find('=');
        const std::string key = item.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
        // count accepts -1 up to 1000000 but not 0; fields set before a failing item stay set.
        known = key == "package" ? ReadInt(value, 1, 1000000, &fault->package)
                : key == "count" ? ReadInt(value, -1, 1000000, &fault->count) && fault->count != 0
                                 : false;
        at = next;
    }
    return known;
}

}  // namespace sim
