/*
 * Builds a dialog's windows from its template. It makes a wx dialog, or a hidden panel for a child
 * template, gives it the scaled desktop font, measures the base units from that font and sizes the
 * client area from the template's dialog units. The dialog and every control are entered in the
 * window table with their peers, and each control's wrapper is attached to its handle. Controls
 * are made in two passes so that group boxes come first, yet the dialog's child list keeps
 * template order. The dialog peer records each control's planned place and then fits the layout.
 */
#include "platform/ui/dialog_builder.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <algorithm>

#include <vector>

#include "platform/ui/control_factory.h"
#include "platform/ui/dialog_peer.h"
#include "platform/ui/picture_table.h"
#include "platform/ui/window.h"
#include "platform/ui/window_table.h"

namespace ui::detail {
namespace {

// The templates name the original platform's dialog font at 8 points: here that is the
// desktop's own dialog font, so that the dialogs read like every other window; other sizes
// scale from it. The layout follows the font through its base units.
wxFont FontOf(const TemplateFont& font) {
    constexpr int kDialogFontPoints = 8;
    wxFont desktop = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The desktop size is scaled by size/8. A 9-point desktop font and a 10-point template give 9
    // × 10 / 8 = 11.25 points, while a size of 0 or less keeps the desktop size.
    const double points = font.pointSize > 0 ? font.pointSize : kDialogFontPoints;
    desktop.SetFractionalPointSize(desktop.GetFractionalPointSize() * points / kDialogFontPoints);
    desktop.SetWeight(font.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    return desktop;
}

// The base units of the font that the window shows, measured as the original platform does.
BaseUnits MeasuredBaseUnits(const wxWindow& window) {
    const wxSize alphabet = window.GetTextExtent(kBaseUnitAlphabet);
    return BaseUnitsFromMeasures(alphabet.x, window.GetCharHeight());
}

// Where the template plans the control. A drop-down list's planned height includes its
// list; on the screen only the closed box counts, one field high. A picture that keeps its
// own size has the size that the picture gives in dialog units.
PixelRect PlannedRect(const ControlTemplate& control, const BaseUnits& units) {
    // A combo box planned 100 units high is placed min(100, 12) = 12 units high.
    constexpr int kClosedListHeight = 12;  // dialog units
    DluRect rect = control.rect;
    if (control.kind == ControlKind::ComboBox) {
        rect.cy = std::min(rect.cy, kClosedListHeight);
    }
    const bool picture = control.kind == ControlKind::Bitmap || control.kind == ControlKind::Icon;
    // The picture's size replaces the template's only when kRealSize is set and the picture is
    // found.
    if (picture && (control.style & kRealSize) != 0) {
        if (const std::optional<Picture> own = FindPicture(control.imageId)) {
            rect.cx = own->cx;
            rect.cy = own->cy;
        }
    }
    return DluToPixels(rect, units);
}

// Whether the controls planned inside it belong to it.
bool Frames(const ControlTemplate& control) {
    return control.kind == ControlKind::GroupBox || control.kind == ControlKind::Frame;
}

// Whether the control shows one line, which it keeps on its neighbours' line as it grows.
bool OnLine(const ControlTemplate& control) {
    switch (control.kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::ComboBox:
        case ControlKind::IpAddress:
        case ControlKind::Static:
            return true;
        // A multi-line edit is not kept on one line; a single-line edit is.
        case ControlKind::Edit:
            return (control.style & kMultiLine) == 0;
        default:
            return false;
    }
}

CreatedControl CreateControl(const ControlRequest& request) {
    // Each kind has its own factory. The static kinds break out to the static factory, and so does
    // any kind not listed.
    switch (request.control.kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::GroupBox:
            return CreateButtonControl(request);
        case ControlKind::Edit:
            return CreateEditControl(request);
        case ControlKind::ComboBox:
            return CreateComboBoxControl(request);
        case ControlKind::ListView:
            return CreateListControl(request);
        case ControlKind::ProgressBar:
            return CreateProgressControl(request);
        case ControlKind::IpAddress:
            return CreateIpAddressControl(request);
        case ControlKind::RichEdit:
            return CreateRichEditControl(request);
        case ControlKind::Static:
        case ControlKind::Frame:
        case ControlKind::Bitmap:
        case ControlKind::Icon:
            break;
    }
    return CreateStaticControl(request);
}

wxWindow* MakeDialogWindow(const DialogTemplate& dialogTemplate, wxWindow* parent) {
    const std::uint32_t style = dialogTemplate.style;
    // A child template becomes a panel with Tab traversal and, with the thin-border style, a
    // simple border.
    if ((style & kChild) != 0) {
        auto* panel = new wxPanel;
        panel->Hide();  // a page appears when the program shows it
        panel->Create(
            parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
            wxTAB_TRAVERSAL | ((style & kThinBorder) != 0 ? wxBORDER_SIMPLE : wxBORDER_NONE));
        return panel;
    }
    // The frame bits come only from the template's style. With none of them set, the wx dialog has
    // no caption and no close box.
    long frame = 0;
    if ((style & kCaption) != 0) {
        frame |= wxCAPTION;
    }
    if ((style & kSystemMenu) != 0) {
        frame |= wxSYSTEM_MENU | wxCLOSE_BOX;
    }
    if ((style & kSystemModal) != 0) {
        frame |= wxSTAY_ON_TOP;
    }
    // A pop-up is owned by the parent's top-level window, so a parent that is itself a page still
    // gives a dialog as owner.
    wxWindow* owner = parent != nullptr ? wxGetTopLevelParent(parent) : nullptr;
    return new wxDialog(owner, wxID_ANY, FromUtf8(dialogTemplate.caption), wxDefaultPosition,
                        wxDefaultSize, frame);
}

}  // namespace

HWND BuildDialog(CWnd& dialog, const DialogTemplate& dialogTemplate, CWnd* parent, bool) {
    // A null or unregistered parent gives no parent record. A child template then answers null
    // before any window is made.
    WindowRecord* parentRecord = FindWindow(parent != nullptr ? parent->GetSafeHwnd() : nullptr);
    wxWindow* parentWindow = parentRecord != nullptr ? parentRecord->window : nullptr;
    const bool child = (dialogTemplate.style & kChild) != 0;
    if (child && parentWindow == nullptr) {
        return nullptr;
    }
    wxWindow* window = MakeDialogWindow(dialogTemplate, parentWindow);
    // The font is set before measuring because the base units come from the font the window shows.
    window->SetFont(FontOf(dialogTemplate.font));
    const BaseUnits units = MeasuredBaseUnits(*window);
    const wxSize clientSize(DluToPixelsX(dialogTemplate.cx, units),
                            DluToPixelsY(dialogTemplate.cy, units));
    window->SetClientSize(clientSize);

    // The dialog's record owns its peer and keeps only a pointer to the dialog object.
    auto record = std::make_unique<WindowRecord>();
    record->window = window;
    auto peer = std::make_unique<DialogPeer>(window, (dialogTemplate.style & kSystemMenu) != 0);
    DialogPeer* dialogPeer = peer.get();
    dialogPeer->SetPlan(units, clientSize);
    record->peer = std::move(peer);
    record->object = &dialog;
    record->parent = parentRecord != nullptr ? parentRecord->handle : nullptr;
    const HWND handle = RegisterWindow(std::move(record));
    dialogPeer->SetHandles(handle, parentRecord != nullptr ? parentRecord->handle : nullptr, 0);
    // A page's handle joins its parent's children, so the key handling that walks the children
    // reaches the page's controls.
    if (child) {
        parentRecord->children.push_back(handle);
    }
    CWndAccess::Attach(dialog, handle);

    // Group boxes are made first so that they lie beneath the controls they frame; the
    // dialog keeps its controls in template order all the same.
    const std::vector<ControlTemplate>& controls = dialogTemplate.controls;
    // Indexed by template position, so both passes together fill it in template order.
    std::vector<HWND> handles(controls.size(), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        // Radio grouping is worked out for every control in both passes, so a button's group start
        // is the same whichever pass makes it. A radio starts a group when it has kGroup or
        // follows a non-radio. For radio, radio, edit, radio, the first and the fourth start
        // groups.
        bool previousWasRadio = false;
        for (std::size_t index = 0; index < controls.size(); ++index) {
            const ControlTemplate& control = controls[index];
            const bool isRadio = control.kind == ControlKind::RadioButton;
            const bool startsGroup =
                isRadio && ((control.style & kGroup) != 0 || !previousWasRadio);
            previousWasRadio = isRadio;
            // Pass 0 makes only group boxes and pass 1 makes everything else.
            if ((control.kind == ControlKind::GroupBox) != (pass == 0)) {
                continue;
            }
            const PixelRect planned = PlannedRect(control, units);
            CreatedControl created =
                CreateControl(ControlRequest{window, control, planned, startsGroup});
            wxWindow* controlWindow = created.peer->Window();
            if ((control.style & kDisabled) != 0) {
                controlWindow->Disable();
            }
            if ((control.style & kHidden) != 0) {
                controlWindow->Hide();
            }
            // Only the first default push button in template order becomes the default id; later
            // ones are ignored once it is set.
            if (control.kind == ControlKind::PushButton && (control.style & kDefault) != 0 &&
                dialogPeer->DefaultId() == 0) {
                dialogPeer->SetDefaultId(control.id);
            }
            // The control's record owns both the peer and the wrapper the factory made. The
            // wrapper is attached to the handle before the peer connects.
            auto controlRecord = std::make_unique<WindowRecord>();
            controlRecord->window = controlWindow;
            WindowPeer* controlPeer = created.peer.get();
            controlRecord->peer = std::move(created.peer);
            CWnd* wrapper = created.wrapper.get();
            controlRecord->ownWrapper = std::move(created.wrapper);
            controlRecord->parent = handle;
            controlRecord->id = control.id;
            controlRecord->style = control.style;
            const HWND controlHandle = RegisterWindow(std::move(controlRecord));
            controlPeer->SetHandles(controlHandle, handle, control.id);
            CWndAccess::Attach(*wrapper, controlHandle);
            controlPeer->Connect();
            handles[index] = controlHandle;
            // FitLayout later uses the planned rectangle and whether the control frames others or
            // keeps to its line.
            dialogPeer->PlanControl(controlHandle, planned, Frames(control), OnLine(control));
        }
    }
    // FindWindow is called again because the record was moved into the table at registration.
    FindWindow(handle)->children.insert(FindWindow(handle)->children.end(), handles.begin(),
                                        handles.end());
    // The peer connects and fits the layout only after every control has been planned.
    dialogPeer->Connect();
    dialogPeer->FitLayout();
    if (!child) {
        // A pop-up is centred on the screen when its template is centred or it has no parent, and
        // otherwise on its parent. A page is left where its panel was made.
        if ((dialogTemplate.style & kCentered) != 0 || parentWindow == nullptr) {
            window->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
        } else {
            window->CentreOnParent();
        }
    }
    return handle;
}

}  // namespace ui::detail
