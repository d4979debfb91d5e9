// Dialog templates as data: the dialog's frame, font and size, and per control its ID,
// kind, style, text and rectangle in dialog units. A template is registered once under its
// numeric ID and looked up when a dialog is created from it. Dialog units become pixels
// through the base units of the font that the dialog really shows, measured as the original
// platform measured them, so that a layout scales with that font. The registry is guarded:
// register and look up from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/win_types.h"

namespace ui {

enum class ControlKind {
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Static,  // static text
    Frame,   // black or sunken frame; may host child windows (a page area)
    Bitmap,  // picture from the image table
    Icon,    // icon from the image table
    Edit,
    ComboBox,  // drop-down list
    ListView,  // report view
    ProgressBar,
    IpAddress,
    RichEdit,  // multi-line text view
};

// Control styles; which of them apply depends on the kind.
enum ControlStyle : std::uint32_t {
    kNoStyle = 0,
    kGroup = 1u << 0,  // starts a group (radio groups)
    kTabStop = 1u << 1,
    kDisabled = 1u << 2,
    kHidden = 1u << 3,
    kBorder = 1u << 4,
    kDefault = 1u << 5,  // default push button
    kReadOnly = 1u << 6,
    kNumber = 1u << 7,  // edit accepts digits only
    kAlignRight = 1u << 8,
    kAlignCenter = 1u << 9,
    kUpperCase = 1u << 10,
    kAutoHScroll = 1u << 11,
    kAutoVScroll = 1u << 12,
    kMultiLine = 1u << 13,
    kHScroll = 1u << 14,
    kVScroll = 1u << 15,
    kCenterVertically = 1u << 16,
    kRealSize = 1u << 17,  // picture keeps its own size
    kSingleSelection = 1u << 18,
    kShowSelectionAlways = 1u << 19,
    kNoSortHeader = 1u << 20,
    kSmooth = 1u << 21,
    kBlackFrame = 1u << 22,
    kSunkenFrame = 1u << 23,
    kTransparent = 1u << 24,
    kStaticEdge = 1u << 25,
    kWantReturn = 1u << 26,
    kAutoButton = 1u << 27,  // check box or radio button that toggles itself
    kPassword = 1u << 28,    // edit shows a mask character in place of what is typed
};

constexpr ControlStyle operator|(ControlStyle a, ControlStyle b) {
    return static_cast<ControlStyle>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// Dialog frame styles.
enum DialogStyle : std::uint32_t {
    kPopup = 1u << 0,
    kChild = 1u << 1,
    kCaption = 1u << 2,
    kSystemMenu = 1u << 3,
    kModalFrame = 1u << 4,
    kThinBorder = 1u << 5,
    kCentered = 1u << 6,
    kSystemModal = 1u << 7,  // kept above the other windows
    kVisible = 1u << 8,      // shown as soon as it is created
    kClientEdge = 1u << 9,
};

constexpr DialogStyle operator|(DialogStyle a, DialogStyle b) {
    return static_cast<DialogStyle>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// A rectangle in dialog units: origin and size, as templates write them.
struct DluRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

// A rectangle in pixels: origin and size.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct TemplateFont {
    std::string face = "MS Sans Serif";
    int pointSize = 8;
    bool bold = false;
};

// Horizontal and vertical base units of a font: the average character width and the
// character height in pixels. A dialog unit is a quarter of the first, an eighth of the
// second. The default is the original platform's dialog font at 96 pixels per inch.
struct BaseUnits {
    int x = 6;
    int y = 13;
    friend bool operator==(const BaseUnits&, const BaseUnits&) = default;
};

struct ControlTemplate {
    ControlTemplate() = default;
    ControlTemplate(int id, ControlKind kind, std::string text, std::uint32_t style, DluRect rect,
                    std::vector<std::string> items = {}, int imageId = 0)
        : id(id),
          kind(kind),
          text(std::move(text)),
          style(style),
          rect(rect),
          items(std::move(items)),
          imageId(imageId) {}

    int id = IDC_STATIC;
    ControlKind kind = ControlKind::Static;
    std::string text;
    std::uint32_t style = kNoStyle;
    DluRect rect;
    std::vector<std::string> items;  // initial entries of a combo box
    int imageId = 0;                 // bitmap or icon of the image table
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    std::uint32_t style = kPopup | kCaption | kModalFrame;
    int cx = 0;  // client size in dialog units
    int cy = 0;
    TemplateFont font;
    std::vector<ControlTemplate> controls;
};

// Base units from a font's measures: the width in pixels of the 52 letters "A" to "Z" and "a"
// to "z" written in a row, and the height of a line. The average width is rounded as the
// original platform rounds it.
BaseUnits BaseUnitsFromMeasures(int alphabetWidth, int lineHeight);
inline constexpr char kBaseUnitAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Dialog units to pixels, each value rounded to the nearest pixel (halves away from zero).
int DluToPixelsX(int dlu, const BaseUnits& units);
int DluToPixelsY(int dlu, const BaseUnits& units);
PixelRect DluToPixels(const DluRect& rect, const BaseUnits& units);
// A width that the program gives in pixels of the original platform's dialog font (a list
// column's), in pixels of a dialog with these base units, so that it keeps its share of the
// dialog.
int OriginalPixelsToPixelsX(int pixels, const BaseUnits& units);

// Registers a template under its ID, replacing an earlier one with the same ID.
void RegisterTemplate(DialogTemplate dialogTemplate);
// The registered template of that ID, or nothing.
std::optional<DialogTemplate> FindTemplate(int templateId);

}  // namespace ui
