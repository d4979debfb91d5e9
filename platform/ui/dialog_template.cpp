#include "platform/ui/dialog_template.h"

#include <strings.h>
#include <cstdlib>
#include <map>
#include <mutex>

namespace ui {
namespace {

struct KnownFont {
    const char* face;
    int pointSize;
    BaseUnits units;
};

// The base units that these fonts have on the screens the dialogs were laid out for
// (96 pixels per inch).
constexpr KnownFont kKnownFonts[] = {
    {"MS Sans Serif", 8, {6, 13}},
    {"Microsoft Sans Serif", 8, {6, 13}},
    {"MS Shell Dlg", 8, {6, 13}},
    {"System", 10, {8, 16}},
};

int MulDivRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    const long long rounded =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(rounded);
}

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<int, DialogTemplate>& Registry() {
    static std::map<int, DialogTemplate> templates;
    return templates;
}

}  // namespace

BaseUnits BaseUnitsOf(const TemplateFont& font) {
    for (const KnownFont& known : kKnownFonts) {
        if (strcasecmp(known.face, font.face.c_str()) == 0 && known.pointSize == font.pointSize) {
            return known.units;
        }
    }
    const int size = font.pointSize > 0 ? font.pointSize : 8;
    return BaseUnits{MulDivRounded(6, size, 8), MulDivRounded(13, size, 8)};
}

int DluToPixelsX(int dlu, const BaseUnits& units) {
    return MulDivRounded(dlu, units.x, 4);
}

int DluToPixelsY(int dlu, const BaseUnits& units) {
    return MulDivRounded(dlu, units.y, 8);
}

PixelRect DluToPixels(const DluRect& rect, const BaseUnits& units) {
    // Origin and size are converted each on its own, as the dialog manager did.
    return PixelRect{DluToPixelsX(rect.x, units), DluToPixelsY(rect.y, units),
                     DluToPixelsX(rect.cx, units), DluToPixelsY(rect.cy, units)};
}

void RegisterTemplate(DialogTemplate dialogTemplate) {
    std::lock_guard lock(RegistryMutex());
    const int id = dialogTemplate.id;
    Registry().insert_or_assign(id, std::move(dialogTemplate));
}

std::optional<DialogTemplate> FindTemplate(int templateId) {
    std::lock_guard lock(RegistryMutex());
    const auto found = Registry().find(templateId);
    if (found == Registry().end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace ui
