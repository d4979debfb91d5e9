#include "tests/ui/desktop_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

#include "platform/ui/test_actions.h"
#include "platform/ui/window.h"

namespace desktop {
namespace {

// The toolkit's own functions, looked up where it is loaded: the tests need none of its
// headers. The test extension's library is loaded with the toolkit's.
template <class Function>
Function Loaded(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

Display* ToolkitDisplay() {
    static const auto get = Loaded<Display* (*)()>("gdk_x11_get_default_xdisplay");
    return get != nullptr ? get() : nullptr;
}

wxTopLevelWindow* TopLevelOf(CWnd& window) {
    wxWindow* own = window.GetWxWindow();
    return own != nullptr ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(own)) : nullptr;
}

Window XWindowOf(wxTopLevelWindow& top) {
    static const auto windowOfWidget = Loaded<void* (*)(void*)>("gtk_widget_get_window");
    static const auto xidOf = Loaded<Window (*)(void*)>("gdk_x11_window_get_xid");
    if (windowOfWidget == nullptr || xidOf == nullptr) {
        return 0;
    }
    void* gdkWindow = windowOfWidget(top.GetHandle());
    return gdkWindow != nullptr ? xidOf(gdkWindow) : 0;
}

// Waits until the X server has handled every request so far (its events for this program
// are then queued here), and lets the toolkit handle those events.
void HandleEverythingSent(Display* display) {
    XSync(display, False);
    ui::testing::PumpUntil([display] { return XEventsQueued(display, QueuedAlready) == 0; });
}

// A key code that the keyboard map leaves without a key, for a key that it lacks.
KeyCode FreeKeyCode(Display* display) {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perCode = 0;
    KeySym* map =
        XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (map == nullptr) {
        return 0;
    }
    KeyCode free = 0;
    for (int code = last; code >= first && free == 0; --code) {
        const KeySym* syms = map + static_cast<std::ptrdiff_t>(code - first) * perCode;
        if (std::all_of(syms, syms + perCode, [](KeySym sym) { return sym == NoSymbol; })) {
            free = static_cast<KeyCode>(code);
        }
    }
    XFree(map);
    return free;
}

// Puts the key on a key code for as long as it lives, when the keyboard map lacks it.
class KeyOnCode {
public:
    KeyOnCode(Display* display, KeySym sym) : display_(display) {
        code_ = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
        if (code_ != 0 || sym == NoSymbol) {
            return;
        }
        code_ = FreeKeyCode(display);
        if (code_ != 0) {
            borrowed_ = true;
            XChangeKeyboardMapping(display, code_, 1, &sym, 1);
            HandleEverythingSent(display);
        }
    }
    ~KeyOnCode() {
        if (borrowed_) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display_, code_, 1, &none, 1);
            HandleEverythingSent(display_);
        }
    }
    KeyOnCode(const KeyOnCode&) = delete;
    KeyOnCode& operator=(const KeyOnCode&) = delete;
    KeyCode code() const { return code_; }

private:
    Display* display_;
    KeyCode code_ = 0;
    bool borrowed_ = false;
};

bool Type(Display* display, const Key& key) {
    using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
    static const auto fakeKey = Loaded<FakeKey>("XTestFakeKeyEvent");
    const KeyOnCode onCode(display, XStringToKeysym(key.name.c_str()));
    const KeyCode code = onCode.code();
    if (fakeKey == nullptr || code == 0) {
        return false;
    }
    std::vector<KeyCode> held;
    for (const auto& [wanted, name] :
         {std::pair{key.control, XK_Control_L}, {key.alt, XK_Alt_L}, {key.shift, XK_Shift_L}}) {
        if (wanted) {
            held.push_back(XKeysymToKeycode(display, name));
        }
    }
    for (KeyCode modifier : held) {
        fakeKey(display, modifier, True, CurrentTime);
    }
    fakeKey(display, code, True, CurrentTime);
    fakeKey(display, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        fakeKey(display, *it, False, CurrentTime);
    }
    HandleEverythingSent(display);
    return true;
}

// Without a window manager the X server sends keys to the window that has its input focus.
void Activate(Display* display, wxTopLevelWindow& top) {
    top.Raise();
    HandleEverythingSent(display);
}

}  // namespace

bool TypeKey(CWnd& focus, const Key& key) {
    Display* display = ToolkitDisplay();
    wxTopLevelWindow* top = TopLevelOf(focus);
    if (display == nullptr || top == nullptr) {
        return false;
    }
    Activate(display, *top);
    focus.SetFocus();
    HandleEverythingSent(display);
    return Type(display, key);
}

bool TypeKeyHere(CWnd& window, const Key& key) {
    wxTopLevelWindow* top = TopLevelOf(window);
    return top != nullptr && TypeKeyHere(*top, key);
}

bool TypeKeyHere(wxWindow& topLevel, const Key& key) {
    Display* display = ToolkitDisplay();
    auto* top = dynamic_cast<wxTopLevelWindow*>(&topLevel);
    if (display == nullptr || top == nullptr) {
        return false;
    }
    Activate(display, *top);
    return Type(display, key);
}

bool TypeTextHere(CWnd& window, const std::string& text) {
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        Key key;
        if (std::isalnum(byte) != 0) {
            key.name = std::string(1, static_cast<char>(std::tolower(byte)));
            key.shift = std::isupper(byte) != 0;
        } else if (character == '.') {
            key.name = "period";
        } else if (character == ' ') {
            key.name = "space";
        } else {
            return false;
        }
        if (!TypeKeyHere(window, key)) {
            return false;
        }
    }
    return true;
}

bool ClickMouse(wxWindow& window, int button, std::optional<Spot> where) {
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
    static const auto fakeMotion = Loaded<FakeMotion>("XTestFakeMotionEvent");
    static const auto fakeButton = Loaded<FakeButton>("XTestFakeButtonEvent");
    Display* display = ToolkitDisplay();
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&window));
    if (display == nullptr || top == nullptr || fakeMotion == nullptr || fakeButton == nullptr) {
        return false;
    }
    Activate(display, *top);
    const wxRect onScreen = window.GetScreenRect();
    const Spot spot = where.value_or(Spot{onScreen.width / 2, onScreen.height / 2});
    constexpr int kScreenOfPointer = -1;
    fakeMotion(display, kScreenOfPointer, onScreen.x + spot.x, onScreen.y + spot.y, CurrentTime);
    fakeButton(display, static_cast<unsigned>(button), True, CurrentTime);
    fakeButton(display, static_cast<unsigned>(button), False, CurrentTime);
    HandleEverythingSent(display);
    return true;
}

bool OfferText(const std::string& text, bool primarySelection) {
    wxTheClipboard->UsePrimarySelection(primarySelection);
    bool offered = false;
    {
        wxClipboardLocker lock;
        offered = !!lock && wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    }
    wxTheClipboard->UsePrimarySelection(false);
    return offered;
}

bool RequestClose(CWnd& window) {
    Display* display = ToolkitDisplay();
    wxTopLevelWindow* top = TopLevelOf(window);
    const Window target = top != nullptr ? XWindowOf(*top) : 0;
    if (display == nullptr || target == 0) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(display, target, False, NoEventMask, &event) == 0) {
        return false;
    }
    HandleEverythingSent(display);
    return true;
}

WindowOffer OfferOf(CWnd& window) {
    WindowOffer offer;
    Display* display = ToolkitDisplay();
    wxTopLevelWindow* top = TopLevelOf(window);
    const Window target = top != nullptr ? XWindowOf(*top) : 0;
    if (display == nullptr || target == 0) {
        return offer;
    }
    XSync(display, False);
    // The Motif hints: flags, functions, decorations, input mode, status.
    constexpr long kFunctionsGiven = 1;
    constexpr long kAllBut = 1, kResize = 2, kMinimize = 8, kMaximize = 16, kClose = 32;
    const Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, target, hintsAtom, 0, 5, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 2) {
        const auto* hints = reinterpret_cast<const long*>(data);
        long functions = -1;  // a window without them offers everything
        if ((hints[0] & kFunctionsGiven) != 0) {
            functions = (hints[1] & kAllBut) != 0 ? ~hints[1] : hints[1];
        }
        offer.hintsRead = true;
        offer.close = (functions & kClose) != 0;
        offer.maximize = (functions & kMaximize) != 0;
        offer.minimize = (functions & kMinimize) != 0;
        offer.resize = (functions & kResize) != 0;
    }
    if (data != nullptr) {
        XFree(data);
    }
    XSizeHints sizes{};
    long supplied = 0;
    if (XGetWMNormalHints(display, target, &sizes, &supplied) != 0) {
        offer.fixedSize = (sizes.flags & PMinSize) != 0 && (sizes.flags & PMaxSize) != 0 &&
                          sizes.min_width == sizes.max_width &&
                          sizes.min_height == sizes.max_height;
    }
    return offer;
}

}  // namespace desktop
