/*
 * Plays a second X client dragging text onto a window by the XDND protocol. DropFromAnotherClient
 * opens its own display connection and has a DragSource, on a 1×1 window of that connection, send
 * the target's top-level window Enter and Position. Once the target's status arrives and accepts,
 * it sends Drop and waits for Finished, answering selection requests for the text and for DELETE
 * in between. The target lives in this process, so each wait pumps the toolkit's events while
 * Serve drains the source's connection. ExpectDropEnd checks the resulting ForeignDropEnd.
 */
#include "tests/ui/foreign_drop.h"

// Before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <wx/window.h>

#include <algorithm>

#include "platform/ui/test_actions.h"

namespace desktop {
namespace {

// The other application's end of the drag: it owns the drag's selection, answers the target's
// requests for the text (and for its deletion) and keeps what the target said.
class DragSource {
public:
    // The window is never mapped. It only gives the source an identity for owning the selection
    // and receiving replies.
    explicit DragSource(Display* display)
        : display_(display),
          window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)) {}
    ~DragSource() {
        XDestroyWindow(display_, window_);
        // XSync waits until the server has processed the destruction.
        XSync(display_, False);
    }
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    ForeignDropEnd Drop(Window target, int x, int y, const std::string& text, bool move) {
        text_ = text;
        const int version = VersionOf(target);
        // A target without XdndAware gets no messages, and the default, unanswered end is
        // returned.
        if (version == 0) {
            return end_;
        }
        // Owning XdndSelection is how the target asks this window for the dropped text.
        XSetSelectionOwner(display_, Named("XdndSelection"), window_, CurrentTime);
        const long action = static_cast<long>(Named(move ? "XdndActionMove" : "XdndActionCopy"));
        // The version sits in the top byte of the second field; version 5 gives 0x05000000. Bit 0
        // is left clear, so UTF8_STRING in the third field is the only type offered.
        Send(target, "XdndEnter", static_cast<long>(version) << 24,
             static_cast<long>(Named("UTF8_STRING")));
        // The root coordinates are packed x high, y low. For example, x 300 and y 40 give (300 <<
        // 16) | 40.
        Send(target, "XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime, action);
        // Serve sits left of && so that it drains the connection on every poll. If the wait gives
        // up or the status refuses, Leave ends the drag without a drop and `end_` stays
        // unanswered.
        if (!ui::testing::PumpUntil([this] { return Serve() && statusHeard_; }) || !accepted_) {
            Send(target, "XdndLeave");
            return end_;
        }
        Send(target, "XdndDrop", 0, CurrentTime);
        // The end is returned whether or not Finished arrived.
        ui::testing::PumpUntil([this] { return Serve() && end_.answered; });
        return end_;
    }

private:
    static constexpr long kHighestVersion = 5;

    ::Atom Named(const char* name) const { return XInternAtom(display_, name, False); }

    // The version of the protocol that the window takes drops by; 0 for a window that takes
    // none.
    int VersionOf(Window window) {
        ::Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        int version = 0;
        // Xlib hands back format-32 data as longs. A target announcing 4 is used at 4, and one
        // announcing 7 is capped at kHighestVersion, 5.
        if (XGetWindowProperty(display_, window, Named("XdndAware"), 0, 1, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr && count == 1) {
            version =
                static_cast<int>(std::min(*reinterpret_cast<const long*>(data), kHighestVersion));
        }
        if (data != nullptr) {
            XFree(data);
        }
        return version;
    }

    void Send(Window target, const char* message, long second = 0, long third = 0, long fourth = 0,
              long fifth = 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = Named(message);
        event.xclient.format = 32;
        // Every XDND message names the source window in its first field.
        event.xclient.data.l[0] = static_cast<long>(window_);
        event.xclient.data.l[1] = second;
        event.xclient.data.l[2] = third;
        event.xclient.data.l[3] = fourth;
        event.xclient.data.l[4] = fifth;
        // With an empty event mask, the event goes only to the client that created the target
        // window.
        XSendEvent(display_, target, False, NoEventMask, &event);
        XFlush(display_);
    }

    // Handles what the X server has for the source; answers true, for use in a wait.
    bool Serve() {
        // The loop drains only what is already pending and never blocks. Bit 0 of the second field
        // means an accepted status or a taken drop. The function returns true in every case so
        // that a wait depends only on the flags.
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            if (event.type == SelectionRequest) {
                Answer(event.xselectionrequest);
            } else if (event.type == ClientMessage &&
                       event.xclient.message_type == Named("XdndStatus")) {
                statusHeard_ = true;
                accepted_ = (event.xclient.data.l[1] & 1) != 0;
            } else if (event.type == ClientMessage &&
                       event.xclient.message_type == Named("XdndFinished")) {
                end_.answered = true;
                end_.taken = (event.xclient.data.l[1] & 1) != 0;
            }
        }
        return true;
    }

    // The text for a request of it as UTF-8; for a request to delete it, an empty answer of
    // the type that says the request was carried out; nothing for anything else.
    void Answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // A requestor that names no property gets the answer in a property named after the target.
        const ::Atom property = request.property != None ? request.property : request.target;
        if (request.target == Named("UTF8_STRING")) {
            XChangeProperty(display_, request.requestor, property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text_.data()),
                            static_cast<int>(text_.size()));
            reply.property = property;
        } else if (request.target == Named("DELETE")) {
            end_.deleteAsked = true;
            XChangeProperty(display_, request.requestor, property, Named("NULL"), 32,
                            PropModeReplace, nullptr, 0);
            reply.property = property;
        }
        // Targets other than UTF8_STRING and DELETE get a reply whose property is None, which
        // refuses them.
        XSendEvent(display_, request.requestor, False, NoEventMask,
                   reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    Display* display_;
    Window window_;
    std::string text_;
    bool statusHeard_ = false;
    bool accepted_ = false;
    ForeignDropEnd end_;
};

}  // namespace

ForeignDropEnd DropFromAnotherClient(wxWindow& onto, Spot at, const std::string& text, bool move) {
    Display* display = XOpenDisplay(nullptr);
    // Without a display, the default end is returned: unanswered, not taken, no delete asked.
    if (display == nullptr) {
        return {};
    }
    ForeignDropEnd end;
    {
        DragSource source(display);
        // XDND takes screen coordinates. A window at (200, 100) with `at` (5, 8) gives (205, 108).
        const wxPoint point = onto.GetScreenPosition() + wxPoint(at.x, at.y);
        end = source.Drop(TopLevelXWindow(onto), point.x, point.y, text, move);
    }
    // The inner scope destroys the source's window before the connection closes.
    XCloseDisplay(display);
    return end;
}

std::string FieldDrop::Name() const {
    // For example, dropped "ab" onto text "xy" as a move gives "ab" onto "xy", moved, each name in
    // double quotes.
    return std::string("\"") + dropped + "\" onto \"" + text + "\"" +
           (move ? ", moved" : ", copied");
}

void ExpectDropEnd(const ForeignDropEnd& end, bool taken, bool move) {
    EXPECT_TRUE(end.answered);
    EXPECT_EQ(taken, end.taken);
    // A delete request is expected only for a drop that was both taken and a move.
    EXPECT_EQ(taken && move, end.deleteAsked);
}

}  // namespace desktop
