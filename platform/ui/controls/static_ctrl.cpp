#include "platform/ui/controls/static_ctrl.h"

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <optional>

#include "platform/ui/control_factory.h"
#include "platform/ui/dialog_peer.h"
#include "platform/ui/picture_render.h"
#include "platform/ui/picture_table.h"

namespace ui::detail {
namespace {

// A black or sunken frame. It is a panel, so that windows can be placed inside it.
class FramePanel : public wxPanel {
public:
    FramePanel(wxWindow* parent, const wxPoint& position, const wxSize& size, bool sunken)
        : wxPanel(parent, wxID_ANY, position, size, wxTAB_TRAVERSAL | wxBORDER_NONE),
          sunken_(sunken) {
        Bind(wxEVT_PAINT, &FramePanel::OnPaint, this);
    }

    // A frame is no stop of the Tab key, as no static control is; the pages inside one take
    // the focus as their controls do.
    bool AcceptsFocus() const override { return !GetChildren().empty() && wxPanel::AcceptsFocus(); }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        if (sunken_) {
            dc.SetPen(wxPen(wxColour(128, 128, 128)));
            dc.DrawLine(0, 0, size.x, 0);
            dc.DrawLine(0, 0, 0, size.y);
            dc.SetPen(*wxWHITE_PEN);
            dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
            dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
        } else {
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawRectangle(0, 0, size.x, size.y);
        }
    }

    bool sunken_;
};

// A frame that holds pages must be as large as the largest of them.
wxSize LargestDialogInside(HWND frame) {
    wxSize largest(0, 0);
    if (WindowRecord* record = FindWindow(frame)) {
        for (HWND child : record->children) {
            if (auto* page = PeerOf<DialogPeer>(child)) {
                largest.IncTo(page->FittedSize());
            }
        }
    }
    return largest;
}

class StaticPeer : public WindowPeer {
public:
    StaticPeer(wxWindow* window, ControlKind kind) : WindowPeer(window), kind_(kind) {}
    bool IsControl(ControlKind kind) const override { return kind == kind_; }

    wxSize ContentMinSize(const wxSize& planned) const override {
        switch (kind_) {
            case ControlKind::Static: {
                // A text planned for one line must show that line whole; a text planned for
                // more lines wraps within its width, as the original platform's did.
                const wxString text = window_->GetLabel();
                const int line = window_->GetCharHeight();
                if (text.empty() || text.Contains('\n') || planned.y >= 2 * line) {
                    return wxSize(0, line);
                }
                return window_->GetBestSize();
            }
            case ControlKind::Frame:
                return LargestDialogInside(Self());
            default:
                return wxSize(0, 0);
        }
    }

private:
    ControlKind kind_;
};

// A picture of the picture table, drawn for the size the window has (again whenever that
// changes).
class PictureWindow : public wxWindow {
public:
    PictureWindow(wxWindow* parent, const wxPoint& position, const wxSize& size,
                  std::optional<Picture> picture)
        : wxWindow(parent, wxID_ANY, position, size, wxBORDER_NONE), picture_(std::move(picture)) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &PictureWindow::OnPaint, this);
    }

    // A picture is no stop of the Tab key, as no static control is.
    bool AcceptsFocus() const override { return false; }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        if (!picture_) {
            dc.SetBackground(GetParent()->GetBackgroundColour());
            dc.Clear();
            return;
        }
        const wxSize size = GetClientSize();
        if (!drawn_.IsOk() || drawn_.GetSize() != size) {
            drawn_ = RenderPicture(*picture_, size);
        }
        dc.DrawBitmap(drawn_, 0, 0);
    }

    std::optional<Picture> picture_;
    wxBitmap drawn_;
};

long TextAlignment(std::uint32_t style) {
    if ((style & kAlignCenter) != 0) {
        return wxALIGN_CENTRE_HORIZONTAL;
    }
    if ((style & kAlignRight) != 0) {
        return wxALIGN_RIGHT;
    }
    return wxALIGN_LEFT;
}

}  // namespace

CreatedControl CreateStaticControl(const ControlRequest& request) {
    const ControlTemplate& control = request.control;
    const wxPoint position(request.pixels.x, request.pixels.y);
    const wxSize size(request.pixels.width, request.pixels.height);
    wxWindow* window = nullptr;
    switch (control.kind) {
        case ControlKind::Frame:
            window =
                new FramePanel(request.parent, position, size, (control.style & kSunkenFrame) != 0);
            break;
        case ControlKind::Bitmap:
        case ControlKind::Icon:
            window =
                new PictureWindow(request.parent, position, size, FindPicture(control.imageId));
            break;
        default:
            window = new wxStaticText(request.parent, wxID_ANY, FromUtf8(control.text), position,
                                      size, TextAlignment(control.style) | wxST_NO_AUTORESIZE);
            break;
    }
    return CreatedControl{std::make_unique<StaticPeer>(window, control.kind),
                          std::make_unique<CStatic>()};
}

}  // namespace ui::detail
