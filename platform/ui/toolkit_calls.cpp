#include "platform/ui/toolkit_calls.h"

#include <dlfcn.h>
#include <wx/dirdlg.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/ui/window.h"

// Present when the program runs with a sanitizer.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

template <class Function>
Function ToolkitFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// Pixels between a text view's border and its text, at 96 pixels per inch.
constexpr int kTextMargin = 4;

// Copies what the program writes to its error output on to where it went before, and keeps
// the toolkit's critical and warning lines. A sync line (never copied) marks how far the copy
// has read, so that a reader of the kept lines sees everything written before it asked.
class ErrorOutputWatch {
public:
    static ErrorOutputWatch* Start() {
        int ends[2];
        if (pipe(ends) != 0) {
            return nullptr;
        }
        const int original = dup(STDERR_FILENO);
        if (original < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
            return nullptr;
        }
        close(ends[1]);
        // A sanitizer's report ends the program at once; it goes straight to the real error
        // output so that no part of it is left in the pipe.
        if (__sanitizer_set_report_fd != nullptr) {
            __sanitizer_set_report_fd(
                reinterpret_cast<void*>(static_cast<std::intptr_t>(original)));
        }
        auto* watch = new ErrorOutputWatch(ends[0], original);  // lives as long as the program
        std::thread([watch] { watch->Copy(); }).detach();
        return watch;
    }

    std::vector<std::string> Problems() {
        // The pipe may be full: the copy must be free to take the lock while this writes.
        std::unique_lock lock(mutex_);
        const unsigned long wanted = ++syncsSent_;
        lock.unlock();
        const std::string line = std::string(kSyncPrefix) + std::to_string(wanted) + "\n";
        std::fflush(stderr);
        const bool sent =
            write(STDERR_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        lock.lock();
        if (sent) {
            synced_.wait(lock, [&] { return syncsSeen_ >= wanted; });
        }
        return problems_;
    }

private:
    static constexpr char kSyncPrefix[] = "\x01vorn-sync ";

    ErrorOutputWatch(int input, int original) : input_(input), original_(original) {}

    void Copy() {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(input_, buffer, sizeof buffer);
            if (got <= 0) {
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                Take(pending.substr(0, end + 1));
                pending.erase(0, end + 1);
            }
        }
    }

    void Take(const std::string& line) {
        if (line.rfind(kSyncPrefix, 0) == 0) {
            std::lock_guard lock(mutex_);
            ++syncsSeen_;
            synced_.notify_all();
            return;
        }
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t written = write(original_, line.data() + done, line.size() - done);
            if (written <= 0) {
                break;
            }
            done += static_cast<std::size_t>(written);
        }
        if (line.find("-CRITICAL **") != std::string::npos ||
            line.find("-WARNING **") != std::string::npos) {
            std::lock_guard lock(mutex_);
            problems_.push_back(line.substr(0, line.size() - 1));
        }
    }

    int input_;
    int original_;
    std::mutex mutex_;
    std::condition_variable synced_;
    unsigned long syncsSent_ = 0;
    unsigned long syncsSeen_ = 0;
    std::vector<std::string> problems_;
};

ErrorOutputWatch*& Watch() {
    static ErrorOutputWatch* watch = nullptr;
    return watch;
}

}  // namespace

namespace ui::detail {

void PrepareTextView(wxTextCtrl& text, bool readOnly) {
#ifdef __WXGTK__
    using SetValue = void (*)(void* view, int value);
    static const SetValue setters[] = {
        ToolkitFunction<SetValue>("gtk_text_view_set_left_margin"),
        ToolkitFunction<SetValue>("gtk_text_view_set_right_margin"),
        ToolkitFunction<SetValue>("gtk_text_view_set_top_margin"),
        ToolkitFunction<SetValue>("gtk_text_view_set_bottom_margin")};
    static const auto setCursorVisible =
        ToolkitFunction<SetValue>("gtk_text_view_set_cursor_visible");
    if (!text.IsMultiLine()) {
        return;
    }
    void* view = text.GetConnectWidget();
    const int margin = text.FromDIP(kTextMargin);
    for (const SetValue set : setters) {
        if (set != nullptr) {
            set(view, margin);
        }
    }
    if (readOnly && setCursorVisible != nullptr) {
        setCursorVisible(view, 0);
    }
#else
    (void)text;
    (void)readOnly;
#endif
}

void SetTextViewTabs(wxTextCtrl& text, const std::vector<int>& stops) {
#ifdef __WXGTK__
    using NewTabs = void* (*)(int size, int positionsInPixels);
    using SetTab = void (*)(void* tabs, int index, int alignment, int location);
    using FreeTabs = void (*)(void* tabs);
    using SetViewTabs = void (*)(void* view, void* tabs);
    static const auto newTabs = ToolkitFunction<NewTabs>("pango_tab_array_new");
    static const auto setTab = ToolkitFunction<SetTab>("pango_tab_array_set_tab");
    static const auto freeTabs = ToolkitFunction<FreeTabs>("pango_tab_array_free");
    static const auto setViewTabs = ToolkitFunction<SetViewTabs>("gtk_text_view_set_tabs");
    constexpr int kLeftAligned = 0;  // PANGO_TAB_LEFT
    if (!text.IsMultiLine() || newTabs == nullptr || setTab == nullptr || freeTabs == nullptr ||
        setViewTabs == nullptr) {
        return;
    }
    void* view = text.GetConnectWidget();
    if (stops.empty()) {
        setViewTabs(view, nullptr);
        return;
    }
    void* tabs = newTabs(static_cast<int>(stops.size()), 1);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        setTab(tabs, static_cast<int>(i), kLeftAligned, stops[i]);
    }
    setViewTabs(view, tabs);  // the view keeps a copy
    freeTabs(tabs);
#else
    (void)text;
    (void)stops;
#endif
}

bool OpenChooserAt(wxDirDialog& chooser, const std::string& folder) {
#ifdef __WXGTK__
    using SetFolder = int (*)(void* chooser, const char* folder);
    static const auto setFolder = ToolkitFunction<SetFolder>("gtk_file_chooser_set_current_folder");
    return setFolder != nullptr && setFolder(chooser.GetHandle(), folder.c_str()) != 0;
#else
    (void)chooser;
    (void)folder;
    return false;
#endif
}

std::optional<std::string> ChooserFolder(wxDirDialog& chooser) {
#ifdef __WXGTK__
    using GetFolder = char* (*)(void* chooser);
    using Free = void (*)(void* memory);
    static const auto getFolder = ToolkitFunction<GetFolder>("gtk_file_chooser_get_filename");
    static const auto freeText = ToolkitFunction<Free>("g_free");
    if (getFolder == nullptr || freeText == nullptr) {
        return std::nullopt;
    }
    char* folder = getFolder(chooser.GetHandle());
    if (folder == nullptr) {
        return std::nullopt;
    }
    std::string bytes(folder);
    freeText(folder);
    return bytes;
#else
    (void)chooser;
    return std::nullopt;
#endif
}

char32_t CharacterOfKeyValue(unsigned keyValue) {
#ifdef __WXGTK__
    using ToUnicode = std::uint32_t (*)(unsigned keyValue);
    static const auto toUnicode = ToolkitFunction<ToUnicode>("gdk_keyval_to_unicode");
    return toUnicode != nullptr ? static_cast<char32_t>(toUnicode(keyValue)) : 0;
#else
    (void)keyValue;
    return 0;
#endif
}

#ifdef __WXGTK__
namespace {

using Inserting = std::function<bool(const wxString& text, long position)>;
using Deleting = std::function<void(long from, long to)>;

using StopEmission = void (*)(void* instance, const char* signal);
StopEmission StopEmissionCall() {
    static const auto stop = ToolkitFunction<StopEmission>("g_signal_stop_emission_by_name");
    return stop;
}

// The editable's "insert-text": the text in UTF-8 with its length in bytes (-1: up to its
// end) and the character position it goes in at.
void OnInsertText(void* editable, const char* text, int length, int* position, void* watch) {
    const std::size_t bytes = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    if (!(*static_cast<Inserting*>(watch))(wxString::FromUTF8(text, bytes), *position)) {
        StopEmissionCall()(editable, "insert-text");
    }
}

// The editable's "delete-text": character positions, the end -1 for the end of the text.
void OnDeleteText(void* /*editable*/, int from, int to, void* watch) {
    (*static_cast<Deleting*>(watch))(from, to);
}

template <class Watch>
void ForgetWatch(void* watch, void* /*closure*/) {
    delete static_cast<Watch*>(watch);
}

// A call waiting for the end of the event under way: run once, then let go.
using Call = std::function<void()>;
int RunOnce(void* call) {
    (*static_cast<Call*>(call))();
    return 0;  // G_SOURCE_REMOVE
}
void ForgetCall(void* call) {
    delete static_cast<Call*>(call);
}

// The toolkit's calls that a drop onto an entry needs, found once; none where one is missing.
struct DropCalls {
    using GetText = char* (*)(void* selectionData);
    using Free = void (*)(void* memory);
    using IsEditable = int (*)(void* editable);
    using SelectionBounds = int (*)(void* editable, int* start, int* end);
    using GetProperties = void (*)(void* object, const char* firstName, ...);
    using GetLayout = void* (*)(void* entry);
    using GetLine = void* (*)(void* layout, int line);
    using XToIndex = void (*)(void* line, int x, int* index, int* trailing);
    using LayoutText = const char* (*)(void* layout);
    using LayoutToTextIndex = int (*)(void* entry, int layoutIndex);
    using Utf8Offset = long (*)(const char* text, const char* at);
    using Reference = void* (*)(void* object);
    using Release = void (*)(void* object);
    using SelectedAction = int (*)(void* context);
    using SourceWidget = void* (*)(void* context);
    using Finish = void (*)(void* context, int success, int deleteSource, unsigned time);

    GetText getText = ToolkitFunction<GetText>("gtk_selection_data_get_text");
    Free free = ToolkitFunction<Free>("g_free");
    IsEditable isEditable = ToolkitFunction<IsEditable>("gtk_editable_get_editable");
    SelectionBounds selectionBounds =
        ToolkitFunction<SelectionBounds>("gtk_editable_get_selection_bounds");
    GetProperties getProperties = ToolkitFunction<GetProperties>("g_object_get");
    GetLayout layout = ToolkitFunction<GetLayout>("gtk_entry_get_layout");
    GetLine line = ToolkitFunction<GetLine>("pango_layout_get_line_readonly");
    XToIndex xToIndex = ToolkitFunction<XToIndex>("pango_layout_line_x_to_index");
    LayoutText layoutText = ToolkitFunction<LayoutText>("pango_layout_get_text");
    LayoutToTextIndex layoutToTextIndex =
        ToolkitFunction<LayoutToTextIndex>("gtk_entry_layout_index_to_text_index");
    Utf8Offset utf8Offset = ToolkitFunction<Utf8Offset>("g_utf8_pointer_to_offset");
    Reference reference = ToolkitFunction<Reference>("g_object_ref");
    Release release = ToolkitFunction<Release>("g_object_unref");
    SelectedAction selectedAction =
        ToolkitFunction<SelectedAction>("gdk_drag_context_get_selected_action");
    SourceWidget sourceWidget = ToolkitFunction<SourceWidget>("gtk_drag_get_source_widget");
    Finish finish = ToolkitFunction<Finish>("gtk_drag_finish");

    bool Complete() const {
        return getText && free && isEditable && selectionBounds && getProperties && layout &&
               line && xToIndex && layoutText && layoutToTextIndex && utf8Offset && reference &&
               release && selectedAction && sourceWidget && finish;
    }
    static const DropCalls& Get() {
        static const DropCalls calls;
        return calls;
    }
};

// Where the entry puts text dropped at `x` (pixels from its left edge), found as the entry finds
// it: on its one line, scrolled by its scroll offset, the character boundary nearest to x.
long DropPosition(const DropCalls& calls, void* entry, int x) {
    constexpr int kPangoUnitsPerPixel = 1024;  // PANGO_SCALE
    int scrollOffset = 0;
    calls.getProperties(entry, "scroll-offset", &scrollOffset, nullptr);
    void* layout = calls.layout(entry);
    void* line = calls.line(layout, 0);
    if (line == nullptr) {
        return 0;
    }
    int index = 0;
    int trailing = 0;
    calls.xToIndex(line, (x + scrollOffset) * kPangoUnitsPerPixel, &index, &trailing);
    const char* shown = calls.layoutText(layout);
    return calls.utf8Offset(shown, shown + calls.layoutToTextIndex(entry, index)) + trailing;
}

constexpr int kMoveAction = 1 << 2;  // GDK_ACTION_MOVE

// A drop held while the field decides whether it takes the text after all: the drag's source
// waits for the answer. Let go unanswered (the field gone first), it ends as failed, so that the
// source keeps its text. A move within the field leaves nothing for the source to delete.
class HeldDrop {
public:
    HeldDrop(void* context, unsigned time, bool withinField)
        : context_(context), time_(time), withinField_(withinField) {
        DropCalls::Get().reference(context_);
    }
    ~HeldDrop() {
        End(false);
        DropCalls::Get().release(context_);
    }
    HeldDrop(const HeldDrop&) = delete;
    HeldDrop& operator=(const HeldDrop&) = delete;

    void End(bool taken) {
        if (ended_) {
            return;
        }
        ended_ = true;
        const DropCalls& calls = DropCalls::Get();
        const bool deleteAtSource =
            taken && !withinField_ && calls.selectedAction(context_) == kMoveAction;
        calls.finish(context_, taken ? 1 : 0, deleteAtSource ? 1 : 0, time_);
    }

private:
    void* context_;
    unsigned time_;
    bool withinField_;
    bool ended_ = false;
};

struct DropWatch {
    wxTextCtrl* field;  // owns the entry, and so outlives the connection
    std::function<TakeRefusedDrop(const wxString& text, long from, long to)> dropping;
};

// What a drop does to a field: `text` in place of the characters from `from` up to `to`. Text
// moved within the field (the field's selection, dropped outside it) comes as what the move
// makes of the characters between its old place and its new one; `movedBack` is then where the
// insertion point stays: where the text was.
struct DropEdit {
    wxString text;
    long from = 0;
    long to = 0;
    std::optional<long> movedBack;
};

// The entry's own handler puts dropped text in place of the selection when dropped onto it,
// else at the place dropped on; a move from the entry itself then has its source delete the
// selection, in a change of its own.
DropEdit EditOfDrop(const DropCalls& calls, void* entry, void* context, const wxTextCtrl& field,
                    const wxString& dropped, long at) {
    int start = 0;
    int end = 0;
    if (calls.selectionBounds(entry, &start, &end) == 0) {
        return {dropped, at, at, std::nullopt};
    }
    if (at >= start && at <= end) {
        return {dropped, start, end, std::nullopt};
    }
    const wxString text = field.GetValue();
    const bool movedWithin = calls.sourceWidget(context) == entry &&
                             calls.selectedAction(context) == kMoveAction &&
                             text.substr(start, end - start) == dropped;
    if (!movedWithin) {
        return {dropped, at, at, std::nullopt};
    }
    if (at < start) {
        return {dropped + text.substr(at, start - at), at, end, end};
    }
    return {text.substr(end, at - end) + dropped, start, at, start};
}

// The widget's "drag-data-received", ahead of the entry's own handler, which would put the text
// in and then end the drop as a success whatever became of the text: a move would then delete
// it at its source. A move within the entry is judged, and made, whole here: the entry's
// handler would judge the text where it lands while it still stands where it was.
void OnDragDataReceived(void* entry, void* context, int x, int /*y*/, void* selectionData,
                        unsigned /*info*/, unsigned time, void* watchData) {
    const DropCalls& calls = DropCalls::Get();
    char* text = calls.getText(selectionData);
    if (text == nullptr) {
        return;  // no text: the entry ends the drop as failed itself
    }
    // An entry that truncates multi-line text takes a dropped text up to its first line's end.
    int truncates = 0;
    calls.getProperties(entry, "truncate-multiline", &truncates, nullptr);
    const std::size_t length = truncates != 0 ? std::strcspn(text, "\n\r") : std::strlen(text);
    const wxString dropped = wxString::FromUTF8(text, length);
    calls.free(text);
    if (calls.isEditable(entry) == 0) {
        return;
    }
    auto& watch = *static_cast<DropWatch*>(watchData);
    wxTextCtrl& field = *watch.field;
    const DropEdit edit =
        EditOfDrop(calls, entry, context, field, dropped, DropPosition(calls, entry, x));
    TakeRefusedDrop take = watch.dropping(edit.text, edit.from, edit.to);
    if (!take && !edit.movedBack) {
        return;
    }
    StopEmissionCall()(entry, "drag-data-received");
    if (!take) {
        // One change, so that the program never hears of the text in two places.
        if (field.GetRange(edit.from, edit.to) != edit.text) {
            field.Replace(edit.from, edit.to, edit.text);
        }
        field.SetInsertionPoint(*edit.movedBack);
        calls.finish(context, 1, 0, time);
        return;
    }
    auto held = std::make_shared<HeldDrop>(context, time, edit.movedBack.has_value());
    AfterThisEvent(field, [held, take = std::move(take)] { held->End(take()); });
}

// The entry's "preedit-changed": the text an input method is composing, empty once it is done.
constexpr char kComposingKey[] = "vorn-composing";
using SetData = void (*)(void* object, const char* key, void* data);
using GetData = void* (*)(void* object, const char* key);

void OnPreeditChanged(void* entry, const char* preedit, void* /*watch*/) {
    static const auto setData = ToolkitFunction<SetData>("g_object_set_data");
    static int composing = 0;  // any address but null marks the entry
    setData(entry, kComposingKey, preedit != nullptr && *preedit != '\0' ? &composing : nullptr);
}

}  // namespace
#endif

void AfterThisEvent(wxWindow& window, std::function<void()> then) {
#ifdef __WXGTK__
    using SourceCall = int (*)(void* data);
    using Forget = void (*)(void* data);
    using AddIdle = unsigned (*)(int priority, SourceCall call, void* data, Forget forget);
    static const auto addIdle = ToolkitFunction<AddIdle>("g_idle_add_full");
    // Ahead of the toolkit's events (GDK_PRIORITY_EVENTS), so that the next one waits for it.
    constexpr int kBeforeTheNextEvent = -100;  // G_PRIORITY_HIGH
    if (addIdle != nullptr) {
        addIdle(kBeforeTheNextEvent, &RunOnce,
                new Call([window = wxWeakRef<wxWindow>(&window), then = std::move(then)] {
                    if (window) {
                        then();
                    }
                }),
                &ForgetCall);
        return;
    }
#endif
    window.CallAfter(std::move(then));
}

bool WatchTextEdits(wxTextCtrl& field, TextEditWatch watch) {
#ifdef __WXGTK__
    using Handler = void (*)();
    using Forget = void (*)(void* data, void* closure);
    using Connect = unsigned long (*)(void* instance, const char* signal, Handler handler,
                                      void* data, Forget forget, int flags);
    static const auto connect = ToolkitFunction<Connect>("g_signal_connect_data");
    if (connect == nullptr || StopEmissionCall() == nullptr || field.IsMultiLine()) {
        return false;
    }
    void* entry = field.GetConnectWidget();
    // The watches live as long as the connections, which end with the entry.
    connect(entry, "insert-text", reinterpret_cast<Handler>(&OnInsertText),
            new Inserting(std::move(watch.inserting)), &ForgetWatch<Inserting>, 0);
    connect(entry, "delete-text", reinterpret_cast<Handler>(&OnDeleteText),
            new Deleting(std::move(watch.deleting)), &ForgetWatch<Deleting>, 0);
    if (ToolkitFunction<SetData>("g_object_set_data") != nullptr) {
        connect(entry, "preedit-changed", reinterpret_cast<Handler>(&OnPreeditChanged), nullptr,
                nullptr, 0);
    }
    if (watch.dropping && DropCalls::Get().Complete()) {
        connect(entry, "drag-data-received", reinterpret_cast<Handler>(&OnDragDataReceived),
                new DropWatch{&field, std::move(watch.dropping)}, &ForgetWatch<DropWatch>, 0);
    }
    return true;
#else
    (void)field;
    (void)watch;
    return false;
#endif
}

bool Composing(wxTextCtrl& field) {
#ifdef __WXGTK__
    static const auto getData = ToolkitFunction<GetData>("g_object_get_data");
    return getData != nullptr && !field.IsMultiLine() &&
           getData(field.GetConnectWidget(), kComposingKey) != nullptr;
#else
    (void)field;
    return false;
#endif
}

bool InputMethodTakesKey(wxTextCtrl& field) {
#ifdef __WXGTK__
    using CurrentEvent = void* (*)();
    using EventType = int (*)(const void* event);
    using FreeEvent = void (*)(void* event);
    using Filter = int (*)(void* widget, void* event);
    static const auto currentEvent = ToolkitFunction<CurrentEvent>("gtk_get_current_event");
    static const auto eventType = ToolkitFunction<EventType>("gdk_event_get_event_type");
    static const auto freeEvent = ToolkitFunction<FreeEvent>("gdk_event_free");
    // The input method of the field's entry, or of its text view.
    static const auto entryFilter = ToolkitFunction<Filter>("gtk_entry_im_context_filter_keypress");
    static const auto viewFilter =
        ToolkitFunction<Filter>("gtk_text_view_im_context_filter_keypress");
    constexpr int kKeyPress = 8;  // GDK_KEY_PRESS
    const Filter filter = field.IsMultiLine() ? viewFilter : entryFilter;
    if (currentEvent == nullptr || eventType == nullptr || freeEvent == nullptr ||
        filter == nullptr || !field.IsEditable()) {
        return false;
    }
    void* event = currentEvent();  // a copy, the toolkit's own stays with it
    if (event == nullptr) {
        return false;
    }
    const bool taken =
        eventType(event) == kKeyPress && filter(field.GetConnectWidget(), event) != 0;
    freeEvent(event);
    return taken;
#else
    (void)field;
    return false;
#endif
}

}  // namespace ui::detail

namespace ui::testing {

bool CatchToolkitProblems() {
    if (Watch() == nullptr) {
        Watch() = ErrorOutputWatch::Start();
    }
    return Watch() != nullptr;
}

std::vector<std::string> ToolkitProblems() {
    return Watch() != nullptr ? Watch()->Problems() : std::vector<std::string>{};
}

bool TextCursorShown(CWnd& window) {
#ifdef __WXGTK__
    using GetValue = int (*)(void* view);
    static const auto getCursorVisible =
        ToolkitFunction<GetValue>("gtk_text_view_get_cursor_visible");
    auto* text = dynamic_cast<wxTextCtrl*>(window.GetWxWindow());
    return text != nullptr && text->IsMultiLine() && getCursorVisible != nullptr &&
           getCursorVisible(text->GetConnectWidget()) != 0;
#else
    (void)window;
    return true;
#endif
}

}  // namespace ui::testing
