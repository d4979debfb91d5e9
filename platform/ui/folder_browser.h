// The folder browser: lets the user pick an existing folder, starting at an initial one. Folder
// names go in and come out as the file system's bytes, whatever their encoding.
// While a test script is installed (ui::testing::FolderBrowserScript) nothing is shown and
// the script answers. Any thread; the browser is shown by the UI thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/win_types.h"

namespace ui {

struct FolderBrowserRequest {
    HWND owner = nullptr;
    std::string prompt;
    std::string initialFolder;  // empty: the browser's own start
};

// The chosen folder's path, or nothing when the user cancelled.
std::optional<std::string> BrowseForFolder(const FolderBrowserRequest& request);

}  // namespace ui
