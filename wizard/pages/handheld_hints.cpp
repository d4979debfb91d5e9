/*
 * Builds the hint texts for handheld readers from one shared greeting and picks one by reader type
 * and by which updates are planned. The first case that matches wins. Every other combination
 * yields an empty string, meaning no hint.
 */
#include "wizard/pages/handheld_hints.h"

#include "platform/ascii.h"

namespace {

constexpr std::uint32_t kTypeTbjs63 = 62;
constexpr std::uint32_t kTypeTbj63 = 63;
constexpr std::uint32_t kTypeTbj71 = 64;
constexpr std::uint8_t kBluetoothInterface = 0x20;

// Every hint starts with this text, and the model name runs straight on into each caller's own
// continuation.
std::string Greeting(const std::string& model) {
    return "For your Information:\n\nThe Handheld-Reader " + model;
}

std::string FinishingGreeting(const std::string& model) {
    return Greeting(model) + " needs\na special action to finish the update process:\n\n";
}

// Appends "-B" to the model, so the text names the Bluetooth variant of the reader.
std::string BluetoothButtonHint(const std::string& model) {
    return Greeting(model) +
           "-B with Bluetooth interface\n"
           "needs a special action to start the update process:\n\n"
           "You have to press the button at the Reader and hold it until\n"
           "you have started the update process by klick on 'Start Update'.\n"
           "After this you can loose the button.";
}

std::string InternalUpdateHint(const std::string& model) {
    return FinishingGreeting(model) +
           "When all data packets have been transfered to the Reader\n"
           "you have to press the Power-On button at the Reader\n"
           "and hold it until the internal Update has started.\n\n"
           "After the internal Update is finished you have to press\n"
           "the Power-On button at the Reader again.";
}

std::string PowerOnHint(const std::string& model) {
    return FinishingGreeting(model) +
           "After the update is finished you have to press the\n"
           "Power-On button at the Reader.";
}

}  // namespace

// Checks the labels one by one and stops at the first match; an empty span yields false.
bool IsUpdatePlanned(std::span<const std::string> plannedLabels, const char* label) {
    for (const std::string& planned : plannedLabels) {
        if (platform::EqualsIgnoringCase(planned, label)) {
            return true;
        }
    }
    return false;
}

std::string HandheldHint(const HandheldHintFacts& facts) {
    switch (facts.readerType) {
        // Both types share one rule and all three conditions must hold; an unread page 0x10 counts
        // as no Bluetooth, whatever page10Byte7 holds.
        case kTypeTbjs63:
        case kTypeTbj63:
            if (facts.page10Read && (facts.page10Byte7 & kBluetoothInterface) != 0 &&
                facts.rfcPlanned) {
                return BluetoothButtonHint(facts.modelName);
            }
            return {};
        case kTypeTbj71:
            // An RF-controller update comes first, so with both RFC and BL planned only the
            // internal-update hint is shown.
            if (facts.rfcPlanned) {
                return InternalUpdateHint(facts.modelName);
            }
            if (facts.blPlanned) {
                return PowerOnHint(facts.modelName);
            }
            return {};
        // Any other reader type gets no hint.
        default:
            return {};
    }
}
