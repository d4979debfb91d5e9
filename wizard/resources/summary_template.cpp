/*
 * Builds and registers the Summary page on the shared page base: the two page icons, a heading, a
 * hint and a rich edit area for the collected summary text.
 */
#include "wizard/resources/summary_template.h"

#include "wizard/resources/page_resources.h"

using namespace ui;

void RegisterSummaryTemplate() {
    DialogTemplate page = PageTemplate(IDD_FWUPD_SUMMARY);
    // The heading and the hint share x 110 and width 175 and stand 18 units apart, with the text
    // area below them from y 55.
    page.controls = {
        PageIconTop({10, 10, 20, 20}),
        PageIconBottom({11, 155, 20, 20}),
        {IDC_SUMMARY_HEADER,
         ControlKind::Static,
         "The Assistant has collected the following informations.",
         kGroup,
         {110, 10, 175, 8}},
        {IDC_SUMMARY_HINT,
         ControlKind::Static,
         "If you confirm the selection, press the 'Next' button.",
         kGroup | kCenterVertically,
         {110, 28, 175, 8}},
        {IDC_SUMMARY_TEXT, ControlKind::RichEdit, "", kRichTextView, {110, 55, 305, 135}},
    };
    RegisterTemplate(std::move(page));
}
