#include "platform/ui/dialog_builder.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <vector>

#include "platform/ui/control_factory.h"
#include "platform/ui/dialog_peer.h"
#include "platform/ui/window.h"
#include "platform/ui/window_table.h"

namespace ui::detail {
namespace {

// The dialog fonts of the templates are drawn with a narrow sans-serif face, which comes
// closest to their widths; the layout itself does not depend on it (fixed base units).
wxFont FontOf(const TemplateFont& font) {
    return wxFont(wxFontInfo(font.pointSize > 0 ? font.pointSize : 8)
                      .FaceName("DejaVu Sans Condensed")
                      .Family(wxFONTFAMILY_SWISS)
                      .Bold(font.bold));
}

CreatedControl CreateControl(const ControlRequest& request) {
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

wxWindow* MakeDialogWindow(const DialogTemplate& dialogTemplate, wxWindow* parent,
                           const wxSize& clientSize) {
    const std::uint32_t style = dialogTemplate.style;
    if ((style & kChild) != 0) {
        auto* panel = new wxPanel;
        panel->Hide();  // a page appears when the program shows it
        panel->Create(
            parent, wxID_ANY, wxDefaultPosition, clientSize,
            wxTAB_TRAVERSAL | ((style & kThinBorder) != 0 ? wxBORDER_SIMPLE : wxBORDER_NONE));
        return panel;
    }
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
    wxWindow* owner = parent != nullptr ? wxGetTopLevelParent(parent) : nullptr;
    auto* dialog = new wxDialog(owner, wxID_ANY, FromUtf8(dialogTemplate.caption),
                                wxDefaultPosition, wxDefaultSize, frame);
    dialog->SetClientSize(clientSize);
    return dialog;
}

}  // namespace

HWND BuildDialog(CWnd& dialog, const DialogTemplate& dialogTemplate, CWnd* parent, bool) {
    const BaseUnits units = BaseUnitsOf(dialogTemplate.font);
    const wxSize clientSize(DluToPixelsX(dialogTemplate.cx, units),
                            DluToPixelsY(dialogTemplate.cy, units));
    WindowRecord* parentRecord = FindWindow(parent != nullptr ? parent->GetSafeHwnd() : nullptr);
    wxWindow* parentWindow = parentRecord != nullptr ? parentRecord->window : nullptr;
    const bool child = (dialogTemplate.style & kChild) != 0;
    if (child && parentWindow == nullptr) {
        return nullptr;
    }
    wxWindow* window = MakeDialogWindow(dialogTemplate, parentWindow, clientSize);
    window->SetFont(FontOf(dialogTemplate.font));

    auto record = std::make_unique<WindowRecord>();
    record->window = window;
    auto peer = std::make_unique<DialogPeer>(window, (dialogTemplate.style & kSystemMenu) != 0);
    DialogPeer* dialogPeer = peer.get();
    record->peer = std::move(peer);
    record->object = &dialog;
    record->parent = parentRecord != nullptr ? parentRecord->handle : nullptr;
    const HWND handle = RegisterWindow(std::move(record));
    dialogPeer->SetHandles(handle, parentRecord != nullptr ? parentRecord->handle : nullptr, 0);
    if (child) {
        parentRecord->children.push_back(handle);
    }
    CWndAccess::Attach(dialog, handle);

    // Group boxes are made first so that they lie beneath the controls they frame; the
    // dialog keeps its controls in template order all the same.
    const std::vector<ControlTemplate>& controls = dialogTemplate.controls;
    std::vector<HWND> handles(controls.size(), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        bool previousWasRadio = false;
        for (std::size_t index = 0; index < controls.size(); ++index) {
            const ControlTemplate& control = controls[index];
            const bool isRadio = control.kind == ControlKind::RadioButton;
            const bool startsGroup =
                isRadio && ((control.style & kGroup) != 0 || !previousWasRadio);
            previousWasRadio = isRadio;
            if ((control.kind == ControlKind::GroupBox) != (pass == 0)) {
                continue;
            }
            CreatedControl created = CreateControl(
                ControlRequest{window, control, DluToPixels(control.rect, units), startsGroup});
            wxWindow* controlWindow = created.peer->Window();
            if ((control.style & kDisabled) != 0) {
                controlWindow->Disable();
            }
            if ((control.style & kHidden) != 0) {
                controlWindow->Hide();
            }
            if (control.kind == ControlKind::PushButton && (control.style & kDefault) != 0 &&
                dialogPeer->DefaultId() == 0) {
                dialogPeer->SetDefaultId(control.id);
            }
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
        }
    }
    FindWindow(handle)->children.insert(FindWindow(handle)->children.end(), handles.begin(),
                                        handles.end());
    dialogPeer->Connect();
    if (!child) {
        if ((dialogTemplate.style & kCentered) != 0 || parentWindow == nullptr) {
            window->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
        } else {
            window->CentreOnParent();
        }
    }
    return handle;
}

}  // namespace ui::detail
