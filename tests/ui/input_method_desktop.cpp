#include "tests/ui/input_method_desktop.h"

#include <dlfcn.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/ui/toolkit_calls.h"

// Xlib's macros (None) after every other header.
#include <X11/Xlib.h>

namespace desktop {
namespace {

template <class Function>
Function Loaded(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// The start of a key event, as the toolkit lays it out.
struct KeyEventStart {
    int type;
    void* window;
    signed char sendEvent;
    unsigned time;
    unsigned state;
    unsigned keyValue;
};

// The mark that IBus's and Fcitx's modules give a key they send back untaken (IBUS_IGNORED_MASK,
// and Fcitx's key state of the same value).
constexpr unsigned kSentBackUntaken = 1u << 25;

// How long a step may take before the program counts as stopped: far beyond any answer.
constexpr std::chrono::minutes kStopped{1};

}  // namespace

std::string InputMethodName() {
    const char* modifiers = std::getenv("XMODIFIERS");
    const std::string prefix = "@im=";
    const std::string given = modifiers != nullptr ? modifiers : "";
    return given.rfind(prefix, 0) == 0 ? given.substr(prefix.size()) : std::string();
}

bool XimServerRuns(const std::string& server) {
    static const auto displayOf = Loaded<Display* (*)()>("gdk_x11_get_default_xdisplay");
    Display* display = displayOf != nullptr ? displayOf() : nullptr;
    // A running server owns a selection by its name.
    return display != nullptr &&
           XGetSelectionOwner(display,
                              XInternAtom(display, ("@server=" + server).c_str(), False)) != None;
}

void UseInputMethod(wxTextCtrl& field, const std::string& module) {
    static const auto setProperty =
        Loaded<void (*)(void*, const char*, const char*, void*)>("g_object_set");
    setProperty(field.GetConnectWidget(), "im-module", module.c_str(), nullptr);
}

void ComposeInField(bool inField) {
    static const auto settings = Loaded<void* (*)()>("gtk_settings_get_default");
    static const auto setProperty =
        Loaded<void (*)(void*, const char*, int, void*)>("g_object_set");
    constexpr int kInWindowOfItsOwn = 0;  // GTK_IM_PREEDIT_NOTHING
    constexpr int kInField = 1;           // GTK_IM_PREEDIT_CALLBACK, the toolkit's default
    setProperty(settings(), "gtk-im-preedit-style", inField ? kInField : kInWindowOfItsOwn,
                nullptr);
}

KeyEventCount::KeyEventCount() {
    static const auto install =
        Loaded<unsigned (*)(int (*)(void*, void*, void*), void*)>("gtk_key_snooper_install");
    if (install != nullptr) {
        id_ = install(&Seen, &counts_);
    }
}

KeyEventCount::~KeyEventCount() {
    static const auto remove = Loaded<void (*)(unsigned)>("gtk_key_snooper_remove");
    if (id_ != 0 && remove != nullptr) {
        remove(id_);
    }
}

int KeyEventCount::Count(const std::map<unsigned, int>& counts, unsigned keyValue) {
    const auto found = counts.find(keyValue);
    return found != counts.end() ? found->second : 0;
}

int KeyEventCount::Seen(void* /*widget*/, void* event, void* counts) {
    constexpr int kKeyPress = 8;  // GDK_KEY_PRESS
    const auto& key = *static_cast<const KeyEventStart*>(event);
    auto& counted = *static_cast<Counts*>(counts);
    const bool press = key.type == kKeyPress;
    ++(press ? counted.presses : counted.releases)[key.keyValue];
    if (press && (key.state & kSentBackUntaken) != 0) {
        ++counted.sentBack[key.keyValue];
    }
    return 0;  // the key goes on as always
}

HandedTextCount::HandedTextCount() {
    static const auto lookup = Loaded<unsigned (*)(const char*, std::size_t)>("g_signal_lookup");
    static const auto contextType = Loaded<std::size_t (*)()>("gtk_im_context_get_type");
    static const auto addHook =
        Loaded<unsigned long (*)(unsigned, unsigned, int (*)(void*, unsigned, const void*, void*),
                                 void*, void (*)(void*))>("g_signal_add_emission_hook");
    static const auto classOf = Loaded<void* (*)(std::size_t)>("g_type_class_ref");
    if (lookup != nullptr && contextType != nullptr && addHook != nullptr && classOf != nullptr) {
        // The signal is there once the class is, which no field may have made yet; it stays.
        classOf(contextType());
        signal_ = lookup("commit", contextType());
        hook_ = signal_ != 0 ? addHook(signal_, 0, &Seen, this, nullptr) : 0;
    }
}

HandedTextCount::~HandedTextCount() {
    static const auto removeHook =
        Loaded<void (*)(unsigned, unsigned long)>("g_signal_remove_emission_hook");
    if (hook_ != 0 && removeHook != nullptr) {
        removeHook(signal_, hook_);
    }
}

int HandedTextCount::Seen(void* /*hint*/, unsigned /*count*/, const void* values, void* counted) {
    static const auto objectOf = Loaded<void* (*)(const void*)>("g_value_get_object");
    static const auto typeNameOf = Loaded<const char* (*)(void*)>("g_type_name_from_instance");
    // A field's own input method context hands on what the input method it chose hands it: each
    // text is counted once, as it reaches a field's context.
    if (std::strcmp(typeNameOf(objectOf(values)), "GtkIMMulticontext") == 0) {
        ++static_cast<HandedTextCount*>(counted)->count_;
    }
    return 1;  // the hook stays
}

HangGuard::HangGuard(std::string step)
    : watch_([this, step = std::move(step)] {
          std::unique_lock lock(mutex_);
          if (!ended_.wait_for(lock, kStopped, [this] { return done_; })) {
              std::fprintf(stderr,
                           "%s: the program stopped answering (it waits for the input method "
                           "for good)\n",
                           step.c_str());
              std::fflush(stderr);
              // The error output goes through the toolkit's watch, which copies it on: the line
              // is out once the watch has read it.
              ui::testing::ToolkitProblems();
              std::_Exit(EXIT_FAILURE);
          }
      }) {}

HangGuard::~HangGuard() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_all();
    watch_.join();
}

}  // namespace desktop
