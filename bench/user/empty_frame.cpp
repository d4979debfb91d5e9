// vorn-bench-empty-frame: the toolkit's own start-up as the floor of the wizard's: a program
// that shows one empty top-level window titled "Empty frame" and waits to be ended.
#include <wx/app.h>
#include <wx/frame.h>

namespace {

class EmptyFrameApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Empty frame");
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(EmptyFrameApp);
