#include "wizard/resources/update_template.h"

#include "wizard/resources/page_resources.h"

using namespace ui;

void RegisterUpdateTemplate() {
    constexpr std::uint32_t kCounter = kReadOnly | kNumber | kAlignRight | kAutoHScroll | kBorder;
    constexpr std::uint32_t kControllerCheck = kAutoButton | kTabStop;
    DialogTemplate page = PageTemplate(IDD_FWUPD_PROCESS_UPDATE);
    page.controls = {
        PageIconTop({10, 10, 21, 20}),
        PageIconBottom({11, 155, 21, 20}),
        {IDC_STATIC, ControlKind::GroupBox, "Update", kNoStyle, {110, 5, 69, 52}},
        {IDC_CONTROLLER_CHECK_FIRST,
         ControlKind::CheckBox,
         "",
         kControllerCheck,
         {119, 16, 16, 10}},
        {IDC_CONTROLLER_CHECK_FIRST + 1,
         ControlKind::CheckBox,
         "",
         kControllerCheck,
         {119, 25, 16, 10}},
        {IDC_CONTROLLER_CHECK_FIRST + 2,
         ControlKind::CheckBox,
         "",
         kControllerCheck,
         {119, 34, 16, 10}},
        {IDC_CONTROLLER_CHECK_FIRST + 3,
         ControlKind::CheckBox,
         "",
         kControllerCheck,
         {119, 43, 16, 10}},
        {IDC_CONTROLLER_LABEL_FIRST, ControlKind::Static, "Controller1", kGroup, {133, 17, 42, 8}},
        {IDC_CONTROLLER_LABEL_FIRST + 1,
         ControlKind::Static,
         "Controller2",
         kGroup,
         {133, 26, 41, 8}},
        {IDC_CONTROLLER_LABEL_FIRST + 2,
         ControlKind::Static,
         "Controller3",
         kGroup,
         {133, 35, 42, 8}},
        {IDC_CONTROLLER_LABEL_FIRST + 3,
         ControlKind::Static,
         "Controller4",
         kGroup,
         {134, 44, 42, 8}},
        {IDC_STATIC, ControlKind::GroupBox, "Package", kNoStyle, {186, 5, 149, 53}},
        {IDC_PACKAGE_CURRENT, ControlKind::Edit, "", kCounter, {193, 20, 40, 12}},
        {IDC_STATIC, ControlKind::Static, "of", kGroup, {256, 21, 8, 8}},
        {IDC_PACKAGE_TOTAL, ControlKind::Edit, "", kCounter, {288, 20, 40, 12}},
        {IDC_PROGRESS, ControlKind::ProgressBar, "", kSmooth, {193, 42, 136, 8}},
        {IDC_START_UPDATE, ControlKind::PushButton, "Start Update", kTabStop, {346, 9, 69, 30}},
        {IDC_REPEAT, ControlKind::CheckBox, "Repeat", kAutoButton | kTabStop, {346, 48, 37, 10}},
        {IDC_REPEAT_COUNT, ControlKind::Edit, "", kCounter, {386, 47, 29, 12}},
        {IDC_LOG_VIEW,
         ControlKind::RichEdit,
         "",
         kMultiLine | kReadOnly | kAutoHScroll | kAutoVScroll | kHScroll | kVScroll,
         {110, 65, 305, 125}},
    };
    RegisterTemplate(std::move(page));
}
