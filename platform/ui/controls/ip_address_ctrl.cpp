#include "platform/ui/controls/ip_address_ctrl.h"

#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <array>
#include <string>

#include "platform/ui/control_factory.h"

namespace ui::detail {
namespace {

constexpr int kFieldCount = 4;

}  // namespace

class IpAddressPeer : public WindowPeer {
public:
    IpAddressPeer(wxWindow* panel, std::array<wxTextCtrl*, kFieldCount> fields)
        : WindowPeer(panel), fields_(fields) {}
    bool IsControl(ControlKind kind) const override { return kind == ControlKind::IpAddress; }

    std::string GetText() const override {
        std::array<BYTE, kFieldCount> bytes{};
        Read(bytes);
        return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
               std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
    }
    void SetText(const std::string&) override {}

    void Write(const std::array<BYTE, kFieldCount>& bytes) {
        for (int i = 0; i < kFieldCount; ++i) {
            fields_[i]->ChangeValue(wxString::Format("%u", static_cast<unsigned>(bytes[i])));
        }
    }
    int Read(std::array<BYTE, kFieldCount>& bytes) const {
        int filled = 0;
        for (int i = 0; i < kFieldCount; ++i) {
            unsigned long value = 0;
            const wxString text = fields_[i]->GetValue();
            if (!text.empty() && text.ToULong(&value)) {
                ++filled;
            }
            bytes[i] = static_cast<BYTE>(value > 255 ? 255 : value);
        }
        return filled;
    }
    void Clear() {
        for (wxTextCtrl* field : fields_) {
            field->ChangeValue(wxString());
        }
    }

private:
    std::array<wxTextCtrl*, kFieldCount> fields_;
};

CreatedControl CreateIpAddressControl(const ControlRequest& request) {
    const wxSize size(request.pixels.width, request.pixels.height);
    auto* panel = new wxPanel(request.parent, wxID_ANY, wxPoint(request.pixels.x, request.pixels.y),
                              size, wxTAB_TRAVERSAL | wxBORDER_SUNKEN);
    // Four equal fields with a dot between each two.
    const int dotWidth = 4;
    const int fieldWidth = (size.x - 4 - 3 * dotWidth) / kFieldCount;
    const int height = panel->GetClientSize().y;
    std::array<wxTextCtrl*, kFieldCount> fields{};
    wxTextValidator digits(wxFILTER_DIGITS);
    int x = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        fields[i] = new wxTextCtrl(panel, wxID_ANY, wxString(), wxPoint(x, 0),
                                   wxSize(fieldWidth, height), wxTE_CENTRE | wxBORDER_NONE, digits);
        fields[i]->SetMaxLength(3);
        x += fieldWidth;
        if (i + 1 < kFieldCount) {
            new wxStaticText(panel, wxID_ANY, ".", wxPoint(x, 0), wxSize(dotWidth, height),
                             wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
            x += dotWidth;
        }
    }
    return CreatedControl{std::make_unique<IpAddressPeer>(panel, fields),
                          std::make_unique<CIPAddressCtrl>()};
}

}  // namespace ui::detail

using ui::detail::IpAddressPeer;
using ui::detail::PeerOf;

void CIPAddressCtrl::SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3) {
    if (auto* peer = PeerOf<IpAddressPeer>(GetSafeHwnd())) {
        peer->Write({field0, field1, field2, field3});
    }
}

int CIPAddressCtrl::GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const {
    std::array<BYTE, 4> bytes{};
    int filled = 0;
    if (auto* peer = PeerOf<IpAddressPeer>(GetSafeHwnd())) {
        filled = peer->Read(bytes);
    }
    field0 = bytes[0];
    field1 = bytes[1];
    field2 = bytes[2];
    field3 = bytes[3];
    return filled;
}

void CIPAddressCtrl::ClearAddress() {
    if (auto* peer = PeerOf<IpAddressPeer>(GetSafeHwnd())) {
        peer->Clear();
    }
}

BOOL CIPAddressCtrl::IsBlank() const {
    BYTE b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    return GetAddress(b0, b1, b2, b3) == 0 ? TRUE : FALSE;
}
