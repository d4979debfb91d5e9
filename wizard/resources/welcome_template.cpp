#include "wizard/resources/welcome_template.h"

#include "wizard/resources/page_resources.h"

using namespace ui;

void RegisterWelcomeTemplate() {
    DialogTemplate page = PageTemplate(IDD_FWUPD_WELCOME);
    // The picture takes no input either way; it is left enabled because the toolkit draws a
    // disabled picture faded.
    page.controls = {
        {IDC_WELCOME_PICTURE,
         ControlKind::Bitmap,
         "",
         kRealSize,
         {53, 21, 15, 13},
         {},
         IDB_WELCOME},
    };
    RegisterTemplate(std::move(page));
}
