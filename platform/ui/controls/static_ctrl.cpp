#include "platform/ui/controls/static_ctrl.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <cstring>

#include "platform/ui/control_factory.h"
#include "platform/ui/image_table.h"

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

class StaticPeer : public WindowPeer {
public:
    StaticPeer(wxWindow* window, ControlKind kind) : WindowPeer(window), kind_(kind) {}
    bool IsControl(ControlKind kind) const override { return kind == kind_; }

private:
    ControlKind kind_;
};

wxBitmap BitmapOf(const Image& image) {
    wxImage converted(image.width, image.height, false);
    std::memcpy(converted.GetData(), image.rgb.data(), image.rgb.size());
    return wxBitmap(converted);
}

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
    wxSize size(request.pixels.width, request.pixels.height);
    wxWindow* window = nullptr;
    switch (control.kind) {
        case ControlKind::Frame:
            window =
                new FramePanel(request.parent, position, size, (control.style & kSunkenFrame) != 0);
            break;
        case ControlKind::Bitmap:
        case ControlKind::Icon: {
            const std::optional<Image> image = FindImage(control.imageId);
            const wxBitmap bitmap = image ? BitmapOf(*image) : wxBitmap();
            if (image && (control.style & kRealSize) != 0) {
                size = wxSize(image->width, image->height);
            }
            window = new wxStaticBitmap(request.parent, wxID_ANY, bitmap, position, size);
            break;
        }
        default:
            window = new wxStaticText(request.parent, wxID_ANY, FromUtf8(control.text), position,
                                      size, TextAlignment(control.style) | wxST_NO_AUTORESIZE);
            break;
    }
    return CreatedControl{std::make_unique<StaticPeer>(window, control.kind),
                          std::make_unique<CStatic>()};
}

}  // namespace ui::detail
