#include "platform/ui/input_method_commits.h"

#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/never_destroyed.h"

namespace ui::detail {
namespace {

// Each text that an input method hands an entry comes as the "commit" signal of the entry's own
// input method context, whose handler the entry connected as it was made; nothing else reaches
// that context. GLib calls a signal's emission hooks before any of its handlers, so a hook on
// "commit" sees each text first and finds the entry by its handler. A hook cannot stop the
// signal; it holds the entry's handler back instead, for the one commit that the field refused.

struct WatchedField {
    wxTextCtrl* field;  // owns the entry; the watch ends as the entry goes
    TakesCommit takes;
};

// The watched fields by their entry. An entry may go as the program ends, after static objects.
std::map<GtkWidget*, WatchedField>& WatchedFields() {
    static platform::NeverDestroyed<std::map<GtkWidget*, WatchedField>> fields;
    return fields.Get();
}

// An entry's handler held back from a refused commit, with a reference to its context that keeps
// the handler there to be let go. It is let go once that commit is over: as the next commit
// begins, or once the toolkit is done with the event that brought it, whichever comes first.
struct HeldHandler {
    GObject* context;
    gulong handler;
};

std::vector<HeldHandler>& HeldHandlers() {
    static platform::NeverDestroyed<std::vector<HeldHandler>> held;
    return held.Get();
}

void LetHeldHandlersGo() {
    std::vector<HeldHandler> held;
    held.swap(HeldHandlers());
    for (const HeldHandler& entry : held) {
        g_signal_handler_unblock(entry.context, entry.handler);
        g_object_unref(entry.context);
    }
}

gboolean LetHeldHandlersGoNow(gpointer /*data*/) {
    LetHeldHandlersGo();
    return G_SOURCE_REMOVE;
}

guint CommitSignal() {
    static const guint signal = g_signal_lookup("commit", GTK_TYPE_IM_CONTEXT);
    return signal;
}

// The characters that a commit replaces, as the entry's handler finds them: the selection, else
// in overwrite mode the character after the insertion point.
std::pair<long, long> ReplacedByCommit(const wxTextCtrl& field, GtkWidget* entry) {
    long from = 0;
    long to = 0;
    field.GetSelection(&from, &to);
    if (from == to && gtk_entry_get_overwrite_mode(GTK_ENTRY(entry)) &&
        to < field.GetLastPosition()) {
        ++to;
    }
    return {from, to};
}

gboolean JudgeCommit(GSignalInvocationHint* /*hint*/, guint count, const GValue* values,
                     gpointer /*data*/) {
    LetHeldHandlersGo();
    if (count < 2) {
        return TRUE;
    }
    gpointer context = g_value_get_object(&values[0]);
    const char* text = g_value_get_string(&values[1]);
    for (auto& [entry, watched] : WatchedFields()) {
        const gulong handler = g_signal_handler_find(
            context, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
            CommitSignal(), 0, nullptr, nullptr, entry);
        if (handler == 0) {
            continue;
        }
        // An entry that takes no typing puts nothing in.
        if (text == nullptr || !gtk_editable_get_editable(GTK_EDITABLE(entry))) {
            break;
        }
        const auto [from, to] = ReplacedByCommit(*watched.field, entry);
        if (!watched.takes(wxString::FromUTF8(text), from, to)) {
            g_signal_handler_block(context, handler);
            HeldHandlers().push_back({G_OBJECT(g_object_ref(context)), handler});
            g_idle_add_full(G_PRIORITY_HIGH, &LetHeldHandlersGoNow, nullptr, nullptr);
        }
        break;
    }
    return TRUE;  // the hook stays
}

void ForgetEntry(gpointer /*data*/, GObject* entry) {
    WatchedFields().erase(reinterpret_cast<GtkWidget*>(entry));
}

}  // namespace

bool WatchCommits(wxTextCtrl& field, TakesCommit takes) {
    static const bool hooked =
        CommitSignal() != 0 &&
        g_signal_add_emission_hook(CommitSignal(), 0, &JudgeCommit, nullptr, nullptr) != 0;
    GtkWidget* entry = field.GetConnectWidget();
    if (!hooked || field.IsMultiLine() || !GTK_IS_ENTRY(entry)) {
        return false;
    }
    if (WatchedFields().insert_or_assign(entry, WatchedField{&field, std::move(takes)}).second) {
        g_object_weak_ref(G_OBJECT(entry), &ForgetEntry, nullptr);
    }
    return true;
}

}  // namespace ui::detail
