/*
 * Builds the Select File page's template on the shared page base and registers it. The page holds
 * an instruction line, the folder path edit, a Select Path button, a single-selection file list,
 * the two page icons and the show-all check box.
 */
#include "wizard/resources/select_file_template.h"

#include "wizard/resources/page_resources.h"

using namespace ui;

void RegisterSelectFileTemplate() {
    DialogTemplate page = PageTemplate(IDD_FWUPD_SELECT_FILE);
    // Rectangles are x, y, width, height in dialog units. The path edit and the list both start at
    // x 110 and are 305 wide, so they end at 415, the same right edge as the Select Path button
    // (365 + 50).
    page.controls = {
        {IDC_STATIC,
         ControlKind::Static,
         "Please select a file and press the 'Next' button.",
         kNoStyle,
         {110, 10, 181, 17}},
        {IDC_FOLDER_PATH,
         ControlKind::Edit,
         "",
         kBorder | kAutoHScroll | kTabStop,
         {110, 32, 305, 14}},
        {IDC_SELECT_PATH, ControlKind::PushButton, "&Select Path...", kTabStop, {365, 51, 50, 14}},
        {IDC_FILE_LIST,
         ControlKind::ListView,
         "",
         kSingleSelection | kShowSelectionAlways | kNoSortHeader | kTabStop | kStaticEdge,
         {110, 72, 305, 118}},
        PageIconTop({10, 10, 20, 20}),
        PageIconBottom({11, 155, 20, 20}),
        {IDC_SHOW_ALL_FILES,
         ControlKind::CheckBox,
         "Show all files and disable Verification (press right mouse button to verify)",
         kAutoButton | kTabStop,
         {114, 54, 240, 10}},
    };
    RegisterTemplate(std::move(page));
}
