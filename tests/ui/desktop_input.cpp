#include "tests/ui/desktop_input.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/ascii.h"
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

// The key codes that the program put keys on that the keyboard map lacked. A key keeps its code
// while the program runs: an input method may look the code up after the program has handled
// the key (an XIM server does, when the key reaches it), and must find the key there. The codes
// are given back as the program ends, through a connection of their own (the toolkit's may be
// gone by then).
class BorrowedKeyCodes {
public:
    static BorrowedKeyCodes& Get() {
        static auto* codes = new BorrowedKeyCodes;  // lives until the program's last moment
        return *codes;
    }

    KeyCode CodeFor(Display* display, KeySym sym) {
        if (const auto found = codes_.find(sym); found != codes_.end()) {
            return found->second;
        }
        const KeyCode code = FreeKeyCode(display);
        if (code == 0) {
            return 0;
        }
        if (codes_.empty()) {
            displayName_ = DisplayString(display);
            std::atexit(&GiveBack);
        }
        KeySym onCode = sym;
        XChangeKeyboardMapping(display, code, 1, &onCode, 1);
        HandleEverythingSent(display);
        codes_[sym] = code;
        return code;
    }

private:
    static void GiveBack() {
        BorrowedKeyCodes& borrowed = Get();
        Display* display = XOpenDisplay(borrowed.displayName_.c_str());
        if (display == nullptr) {
            return;
        }
        for (const auto& [sym, code] : borrowed.codes_) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display, code, 1, &none, 1);
        }
        XCloseDisplay(display);
    }

    std::string displayName_;
    std::map<KeySym, KeyCode> codes_;
};

// Where a key is on the keyboard: its key code, and whether Shift reaches it there.
struct KeyPlace {
    KeyCode code = 0;
    bool shift = false;
};

// Where the keyboard map has the key in the group (layout) that the keyboard is in now: on the
// first level of a key, or on the second, which Shift reaches (as with a layout that has a dead
// key there); a key that it has nowhere else is put on a free key code.
KeyPlace PlaceOf(Display* display, KeySym sym) {
    if (sym == NoSymbol) {
        return {};
    }
    XkbStateRec state{};
    const unsigned group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    for (const bool shift : {false, true}) {
        for (int code = first; code <= last; ++code) {
            if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), static_cast<int>(group),
                                   shift ? 1 : 0) == sym) {
                return {static_cast<KeyCode>(code), shift};
            }
        }
    }
    return {BorrowedKeyCodes::Get().CodeFor(display, sym), false};
}

using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);

FakeKey FakeKeyCall() {
    static const auto fakeKey = Loaded<FakeKey>("XTestFakeKeyEvent");
    return fakeKey;
}

// Sends the key, with its modifiers, to the X server; the program handles it later.
void Send(Display* display, const Key& key, KeyPlace place) {
    const FakeKey fakeKey = FakeKeyCall();
    const bool shift = key.shift || place.shift;
    std::vector<KeyCode> held;
    for (const auto& [wanted, name] :
         {std::pair{key.control, XK_Control_L}, {key.alt, XK_Alt_L}, {shift, XK_Shift_L}}) {
        if (wanted) {
            held.push_back(XKeysymToKeycode(display, name));
        }
    }
    for (KeyCode modifier : held) {
        fakeKey(display, modifier, True, CurrentTime);
    }
    fakeKey(display, place.code, True, CurrentTime);
    fakeKey(display, place.code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        fakeKey(display, *it, False, CurrentTime);
    }
}

bool Type(Display* display, const Key& key) {
    const KeyPlace place = PlaceOf(display, XStringToKeysym(key.name.c_str()));
    if (FakeKeyCall() == nullptr || place.code == 0) {
        return false;
    }
    Send(display, key, place);
    HandleEverythingSent(display);
    return true;
}

// Without a window manager the X server sends keys to the window that has its input focus.
void Activate(Display* display, wxTopLevelWindow& top) {
    top.Raise();
    HandleEverythingSent(display);
}

// What a drag's source hears of it (that it began, that the drop failed or found no target,
// that it ended, that its context is gone), and where the target last saw it go, with the
// action offered there.
struct DragHeard {
    bool began = false;
    bool failed = false;
    bool ended = false;
    void* drag = nullptr;  // the drag's context, watched
    bool dragGone = false;
    Spot seen{-1, -1};
    int offered = 0;
};

using ObjectGone = void (*)(void* data, void* object);
void DragGone(void* heard, void* /*context*/) {
    static_cast<DragHeard*>(heard)->dragGone = true;
}
using WatchObjectCall = void (*)(void* object, ObjectGone gone, void* data);
WatchObjectCall WatchObject() {
    static const auto watch = Loaded<WatchObjectCall>("g_object_weak_ref");
    return watch;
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
        Key key;
        if (platform::IsAsciiLetterOrDigit(character)) {
            key.name = std::string(1, platform::ToLowerAscii(character));
            key.shift = platform::IsAsciiUpper(character);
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

bool TypeKeysTogether(CWnd& window, const std::vector<Key>& keys) {
    Display* display = ToolkitDisplay();
    wxTopLevelWindow* top = TopLevelOf(window);
    if (display == nullptr || top == nullptr || FakeKeyCall() == nullptr) {
        return false;
    }
    Activate(display, *top);
    // Every key is on a key code before the first goes down: a change of the keyboard map
    // would have to be handled between them.
    std::vector<KeyPlace> places;
    for (const Key& key : keys) {
        places.push_back(PlaceOf(display, XStringToKeysym(key.name.c_str())));
        if (places.back().code == 0) {
            return false;
        }
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Send(display, keys[i], places[i]);
    }
    HandleEverythingSent(display);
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

DragEnd DragMouse(wxWindow& from, Spot start, wxWindow& to, Spot end, bool shift) {
    using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
    using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
    using Handler = void (*)();
    using Connect = unsigned long (*)(void*, const char*, Handler, void*, void*, int);
    using Disconnect = void (*)(void*, unsigned long);
    static const auto fakeMotion = Loaded<FakeMotion>("XTestFakeMotionEvent");
    static const auto fakeButton = Loaded<FakeButton>("XTestFakeButtonEvent");
    static const auto connect = Loaded<Connect>("g_signal_connect_data");
    static const auto disconnect = Loaded<Disconnect>("g_signal_handler_disconnect");
    Display* display = ToolkitDisplay();
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&from));
    const FakeKey fakeKey = FakeKeyCall();
    if (display == nullptr || top == nullptr || fakeMotion == nullptr || fakeButton == nullptr ||
        fakeKey == nullptr || connect == nullptr || disconnect == nullptr) {
        return DragEnd::kNone;
    }
    DragHeard heard;
    void* source = from.GetConnectWidget();
    void* target = to.GetConnectWidget();
    const std::pair<void*, unsigned long> handlers[] = {
        {source, connect(source, "drag-begin",
                         reinterpret_cast<Handler>(+[](void*, void* context, DragHeard* seen) {
                             seen->began = true;
                             if (WatchObject() != nullptr) {
                                 seen->drag = context;
                                 WatchObject()(context, &DragGone, seen);
                             }
                         }),
                         &heard, nullptr, 0)},
        {source, connect(source, "drag-failed",
                         reinterpret_cast<Handler>(+[](void*, void*, int, DragHeard* seen) {
                             seen->failed = true;
                             return 0;  // the toolkit shows the text going back, as always
                         }),
                         &heard, nullptr, 0)},
        {source, connect(source, "drag-end",
                         reinterpret_cast<Handler>(+[](void*, void* context, DragHeard* seen) {
                             // The toolkit ends the drag as if the drop succeeded whatever
                             // the target answered; the answer stays in the drag.
                             static const auto succeeded =
                                 Loaded<int (*)(void*)>("gdk_drag_drop_succeeded");
                             seen->ended = true;
                             seen->failed =
                                 seen->failed || (succeeded != nullptr && succeeded(context) == 0);
                         }),
                         &heard, nullptr, 0)},
        {target, connect(target, "drag-motion",
                         reinterpret_cast<Handler>(+[](void*, void* context, int x, int y, unsigned,
                                                       DragHeard* seen) {
                             static const auto offered =
                                 Loaded<int (*)(void*)>("gdk_drag_context_get_suggested_action");
                             seen->seen = {x, y};
                             seen->offered = offered != nullptr ? offered(context) : 0;
                             return 0;  // the target goes on as always
                         }),
                         &heard, nullptr, 0)}};
    Activate(display, *top);
    constexpr int kScreenOfPointer = -1;
    const Window topX = XWindowOf(*top);
    const auto moveTo = [&](const wxPoint& point) {
        fakeMotion(display, kScreenOfPointer, point.x, point.y, CurrentTime);
        // The toolkit holds a move of the mouse back while no other event follows it, until a
        // frame of its own that need not come: a property of the window, changed once the X
        // server has made the move (the pointer is there), is one.
        ui::testing::PumpUntil([&] {
            Window root = 0;
            Window child = 0;
            int x = 0;
            int y = 0;
            int inX = 0;
            int inY = 0;
            unsigned int buttons = 0;
            return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &inX,
                                 &inY, &buttons) != 0 &&
                   x == point.x && y == point.y;
        });
        const long nothing = 0;
        XChangeProperty(display, topX, XInternAtom(display, "_VORN_TEST_MOUSE_MOVED", False),
                        XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&nothing), 1);
        HandleEverythingSent(display);
    };
    const wxPoint first = from.GetScreenPosition() + wxPoint(start.x, start.y);
    const wxPoint last = to.GetScreenPosition() + wxPoint(end.x, end.y);
    const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    // Each step waits for what it is to bring about: the drag's beginning, the target's word on
    // the last place. Shift goes down once the drag has begun (with the press it would extend
    // the selection instead).
    moveTo(first);
    fakeButton(display, 1, True, CurrentTime);
    HandleEverythingSent(display);
    moveTo(last);
    bool arrived = ui::testing::PumpUntil([&heard] { return heard.began; });
    if (arrived && shift) {
        fakeKey(display, shiftKey, True, CurrentTime);
        HandleEverythingSent(display);
    }
    if (arrived) {
        constexpr int kMove = 1 << 2;  // GDK_ACTION_MOVE
        // Off the last place and back, so that the target sees the drag there as it is now.
        moveTo(last + wxPoint(-1, 0));
        moveTo(last);
        arrived = ui::testing::PumpUntil([&heard, &end, shift] {
            return heard.seen.x == end.x && heard.seen.y == end.y &&
                   (!shift || heard.offered == kMove);
        });
    }
    fakeButton(display, 1, False, CurrentTime);
    HandleEverythingSent(display);
    if (heard.began && shift) {
        fakeKey(display, shiftKey, False, CurrentTime);
        HandleEverythingSent(display);
    }
    if (heard.began) {
        ui::testing::PumpUntil([&heard] { return heard.ended; });
    }
    for (const auto& [widget, handler] : handlers) {
        disconnect(widget, handler);
    }
    // The drag's context outlives the drag a little. Meanwhile the toolkit may take a target's
    // answers to the next drag from the same field for this one, which leaves that drag waiting
    // for ever, and the text of a failed drop slides back in a window above all others.
    if (heard.drag != nullptr && !ui::testing::PumpUntil([&heard] { return heard.dragGone; })) {
        static const auto unwatch =
            Loaded<void (*)(void*, ObjectGone, void*)>("g_object_weak_unref");
        if (unwatch != nullptr) {
            unwatch(heard.drag, &DragGone, &heard);
        }
    }
    if (!arrived || !heard.ended) {
        return DragEnd::kNone;
    }
    return heard.failed ? DragEnd::kFailed : DragEnd::kDropped;
}

Spot CharacterSpot(wxWindow& field, long position) {
    struct PangoRectangle {
        int x, y, width, height;
    };
    static const auto layoutOf = Loaded<void* (*)(void*)>("gtk_entry_get_layout");
    static const auto offsetsOf =
        Loaded<void (*)(void*, int*, int*)>("gtk_entry_get_layout_offsets");
    static const auto toLayoutIndex =
        Loaded<int (*)(void*, int)>("gtk_entry_text_index_to_layout_index");
    static const auto indexToPosition =
        Loaded<void (*)(void*, int, PangoRectangle*)>("pango_layout_index_to_pos");
    constexpr int kPangoUnitsPerPixel = 1024;  // PANGO_SCALE
    auto* text = dynamic_cast<wxTextCtrl*>(&field);
    if (text == nullptr || layoutOf == nullptr || offsetsOf == nullptr ||
        toLayoutIndex == nullptr || indexToPosition == nullptr) {
        return {};
    }
    void* entry = text->GetConnectWidget();
    int left = 0;
    int top = 0;
    offsetsOf(entry, &left, &top);
    // The entry counts in bytes of its text.
    const auto byte = static_cast<int>(
        std::strlen(text->GetValue().substr(0, static_cast<std::size_t>(position)).utf8_str()));
    PangoRectangle shape{};
    indexToPosition(layoutOf(entry), toLayoutIndex(entry, byte), &shape);
    // The layout's offsets count from the entry's corner, which is the field's.
    return {left + (shape.x + shape.width / 2) / kPangoUnitsPerPixel,
            top + (shape.y + shape.height / 2) / kPangoUnitsPerPixel};
}

std::string TextShown(wxWindow& field) {
    static const auto layoutOf = Loaded<void* (*)(void*)>("gtk_entry_get_layout");
    static const auto textOf = Loaded<const char* (*)(void*)>("pango_layout_get_text");
    auto* text = dynamic_cast<wxTextCtrl*>(&field);
    if (text == nullptr || layoutOf == nullptr || textOf == nullptr) {
        return {};
    }
    return textOf(layoutOf(text->GetConnectWidget()));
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

unsigned long TopLevelXWindow(wxWindow& window) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&window));
    return top != nullptr ? XWindowOf(*top) : 0;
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
