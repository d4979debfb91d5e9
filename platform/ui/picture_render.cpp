/*
 * Renders a picture into a 24-bit bitmap: the bitmap is cleared to the picture's ground colour, a
 * vector graphics context is opened over it, scaled evenly to fit and centred, and the picture's
 * draw function then draws through a GraphicsCanvas that turns each canvas call into calls on that
 * context. Every canvas call sets its own pen, brush or font, since the context keeps whatever the
 * previous call left.
 */
#include "platform/ui/picture_render.h"

#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/ui/window_peer.h"

namespace ui::detail {
namespace {

wxColour ToWx(Colour colour) {
    return wxColour(colour.r, colour.g, colour.b);
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

class GraphicsCanvas : public Canvas {
public:
    explicit GraphicsCanvas(wxGraphicsContext& context) : context_(context) {
        context_.SetAntialiasMode(wxANTIALIAS_DEFAULT);
    }

    void FillRect(double x, double y, double width, double height, Colour colour) override {
        // No outline, so the rectangle covers exactly its area.
        context_.SetPen(*wxTRANSPARENT_PEN);
        context_.SetBrush(wxBrush(ToWx(colour)));
        context_.DrawRectangle(x, y, width, height);
    }
    void FillCircle(double cx, double cy, double radius, Colour colour) override {
        context_.SetPen(*wxTRANSPARENT_PEN);
        context_.SetBrush(wxBrush(ToWx(colour)));
        context_.DrawEllipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
    }
    void StrokeArc(double cx, double cy, double radius, double thickness, double fromDegrees,
                   double toDegrees, Colour colour) override {
        wxGraphicsPath path = context_.CreatePath();
        // The context counts angles clockwise, as its y axis points down.
        path.AddArc(cx, cy, radius, Radians(-toDegrees), Radians(-fromDegrees), true);
        context_.SetBrush(*wxTRANSPARENT_BRUSH);
        context_.SetPen(
            context_.CreatePen(wxGraphicsPenInfo(ToWx(colour)).Width(thickness).Cap(wxCAP_BUTT)));
        context_.StrokePath(path);
    }
    void Text(double x, double y, std::string_view text, double size, Colour colour,
              bool bold) override {
        context_.SetFont(FontOf(size, bold, colour));
        context_.DrawText(FromUtf8(std::string(text)), x, y);
    }
    double TextWidth(std::string_view text, double size, bool bold) override {
        // The colour plays no part in measuring.
        context_.SetFont(FontOf(size, bold, Colour{}));
        double width = 0;
        double height = 0;
        context_.GetTextExtent(FromUtf8(std::string(text)), &width, &height);
        return width;
    }

private:
    // The desktop's sans-serif face, `size` drawing units high (the context scales it).
    wxGraphicsFont FontOf(double size, bool bold, Colour colour) const {
        // Looked up once, on the first call.
        static const wxString face = wxFont(wxFontInfo().Family(wxFONTFAMILY_SWISS)).GetFaceName();
        return context_.CreateFont(size, face, bold ? wxFONTFLAG_BOLD : wxFONTFLAG_DEFAULT,
                                   ToWx(colour));
    }

    wxGraphicsContext& context_;
};

}  // namespace

wxBitmap RenderPicture(const Picture& picture, const wxSize& size) {
    // A zero or negative side becomes one pixel, so the bitmap is never empty.
    const wxSize area(std::max(1, size.x), std::max(1, size.y));
    wxBitmap bitmap(area, 24);
    wxMemoryDC memory(bitmap);
    memory.SetBackground(wxBrush(ToWx(picture.ground)));
    memory.Clear();
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(memory));
    if (context != nullptr && picture.draw) {
        // The smaller ratio fits both sides: a 100 by 50 drawing in 300 by 100 pixels gets scale
        // 2, is then 200 by 100, and moves 50 pixels right to stand in the middle.
        const double scale = std::min(area.x / picture.width, area.y / picture.height);
        context->Translate((area.x - picture.width * scale) / 2,
                           (area.y - picture.height * scale) / 2);
        context->Scale(scale, scale);
        GraphicsCanvas canvas(*context);
        picture.draw(canvas);
    }
    // The context is released before the bitmap leaves the memory DC, so that its drawing reaches
    // the bitmap.
    context.reset();
    memory.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace ui::detail
