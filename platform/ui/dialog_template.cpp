/*
 * Turns template dialog units into pixels through a font's base units, rounding each value to the
 * nearest pixel, and keeps registered templates in a map keyed by ID behind one mutex. A lookup
 * hands back a copy, so the caller keeps its template after the lock is released.
 */
#include "platform/ui/dialog_template.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace ui {
namespace {

// Multiplies in 64 bits before dividing, then rounds halves away from zero: 7 × 6 / 4 is 42 / 4 =
// 10.5, giving 11, and −7 gives −11.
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

BaseUnits BaseUnitsFromMeasures(int alphabetWidth, int lineHeight) {
    constexpr int kLetters = 26;  // the alphabet is measured twice, in capitals and small
    // Halves the per-letter average of the 52 letters with rounding: a width of 312 gives 312 / 26
    // = 12, then (12 + 1) / 2 = 6.
    return BaseUnits{std::max(1, (alphabetWidth / kLetters + 1) / 2), std::max(1, lineHeight)};
}

int DluToPixelsX(int dlu, const BaseUnits& units) {
    return MulDivRounded(dlu, units.x, 4);
}

int DluToPixelsY(int dlu, const BaseUnits& units) {
    return MulDivRounded(dlu, units.y, 8);
}

int OriginalPixelsToPixelsX(int pixels, const BaseUnits& units) {
    return MulDivRounded(pixels, units.x, BaseUnits{}.x);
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
