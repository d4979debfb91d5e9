/*
 * Shows a folder chooser for BrowseForFolder, or lets a test script answer instead. An installed
 * folder-browser script takes the request and gives its answer. Without one, AnswerUnscripted may
 * answer nothing. Otherwise the dialog runs on the UI thread, owned by the request's window when
 * the window table knows it.
 */
#include "platform/ui/folder_browser.h"

#include <wx/dirdlg.h>
#include <wx/window.h>

#include "platform/ui/test_hooks.h"
#include "platform/ui/toolkit_calls.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_peer.h"
#include "platform/ui/window_table.h"

namespace ui {

std::optional<std::string> BrowseForFolder(const FolderBrowserRequest& request) {
    if (auto* script = testing::detail::ActiveFolderBrowserScript()) {
        return script->Take(
            testing::FolderBrowserCall{request.owner, request.prompt, request.initialFolder});
    }
    if (testing::detail::AnswerUnscripted("the folder browser, which no script answers: " +
                                          request.prompt)) {
        return std::nullopt;
    }
    return OnUiThread([&request]() -> std::optional<std::string> {
        detail::WindowRecord* owner = detail::FindWindow(request.owner);
        // A folder name need not be UTF-8: the chooser is told and asked by the name's bytes.
        wxDirDialog dialog(owner != nullptr ? owner->window : nullptr,
                           detail::FromUtf8(request.prompt), wxString(),
                           wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        // When OpenChooserAt returns false for the initial folder's bytes, the path is set from
        // its UTF-8 conversion instead.
        if (!request.initialFolder.empty() &&
            !detail::OpenChooserAt(dialog, request.initialFolder)) {
            dialog.SetPath(detail::FromUtf8(request.initialFolder));
        }
        if (dialog.ShowModal() != wxID_OK) {
            return std::nullopt;
        }
        // The chooser's folder from ChooserFolder comes first; the UTF-8 path from GetPath is only
        // the fallback.
        if (std::optional<std::string> chosen = detail::ChooserFolder(dialog)) {
            return chosen;
        }
        return detail::ToUtf8(dialog.GetPath());
    });
}

}  // namespace ui
