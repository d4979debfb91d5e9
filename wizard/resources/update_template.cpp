/*
 * Builds and registers the Update page on the shared page base. It holds the two page icons, and
 * an Update group with a check box and a label for each of the kControllerRows controllers. It
 * also holds a Package group with current and total counters and a progress bar, plus Start
 * Update, the Repeat box with its counter, and the log view. The list is built in four steps: a
 * fixed head, two loops, then an appended tail.
 */
#include "wizard/resources/update_template.h"

#include <string>

#include "wizard/resources/page_resources.h"

using namespace ui;

void RegisterUpdateTemplate() {
    // The shared style of the three numeric, read-only edit fields: package current, package total
    // and repeat count.
    constexpr std::uint32_t kCounter = kReadOnly | kNumber | kAlignRight | kAutoHScroll | kBorder;
    // The labels of the controller rows; their boxes stand in a column, one every 9 units.
    constexpr DluRect kLabelRects[kControllerRows] = {
        {133, 17, 42, 8}, {133, 26, 41, 8}, {133, 35, 42, 8}, {134, 44, 42, 8}};

    DialogTemplate page = PageTemplate(IDD_FWUPD_PROCESS_UPDATE);
    page.controls = {
        PageIconTop({10, 10, 21, 20}),
        PageIconBottom({11, 155, 21, 20}),
        {IDC_STATIC, ControlKind::GroupBox, "Update", kNoStyle, {110, 5, 69, 52}},
    };
    // Check box k gets the id IDC_CONTROLLER_CHECK_FIRST + k and y = 16 + 9k, so the four boxes
    // sit at y 16, 25, 34 and 43, each 10 units tall.
    for (int row = 0; row < kControllerRows; ++row) {
        page.controls.push_back({IDC_CONTROLLER_CHECK_FIRST + row,
                                 ControlKind::CheckBox,
                                 "",
                                 kAutoButton | kTabStop,
                                 {119, 16 + 9 * row, 16, 10}});
    }
    for (int row = 0; row < kControllerRows; ++row) {
        // Labels take their rectangles from kLabelRects rather than a formula because the rows' x
        // and widths differ by a unit. Row 0 reads "Controller1" and row 3 reads "Controller4".
        page.controls.push_back({IDC_CONTROLLER_LABEL_FIRST + row, ControlKind::Static,
                                 "Controller" + std::to_string(row + 1), kGroup, kLabelRects[row]});
    }
    // The tail is appended after the labels, so every control pushed so far keeps its place in the
    // list.
    page.controls.insert(
        page.controls.end(),
        {
            {IDC_STATIC, ControlKind::GroupBox, "Package", kNoStyle, {186, 5, 149, 53}},
            {IDC_PACKAGE_CURRENT, ControlKind::Edit, "", kCounter, {193, 20, 40, 12}},
            {IDC_STATIC, ControlKind::Static, "of", kGroup, {256, 21, 8, 8}},
            {IDC_PACKAGE_TOTAL, ControlKind::Edit, "", kCounter, {288, 20, 40, 12}},
            {IDC_PROGRESS, ControlKind::ProgressBar, "", kSmooth, {193, 42, 136, 8}},
            {IDC_START_UPDATE, ControlKind::PushButton, "Start Update", kTabStop, {346, 9, 69, 30}},
            {IDC_REPEAT,
             ControlKind::CheckBox,
             "Repeat",
             kAutoButton | kTabStop,
             {346, 48, 37, 10}},
            {IDC_REPEAT_COUNT, ControlKind::Edit, "", kCounter, {386, 47, 29, 12}},
            {IDC_LOG_VIEW, ControlKind::RichEdit, "", kRichTextView, {110, 65, 305, 125}},
        });
    RegisterTemplate(std::move(page));
}
