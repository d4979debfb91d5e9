/*
 * Registers every resource of the wizard in one call: the templates of the frame, of each page and
 * of the option dialogs, then the pictures, then the single string table entry.
 */
#include "wizard/resources/wizard_resources.h"

#include "platform/ui/string_table.h"
#include "wizard/resources/detect_template.h"
#include "wizard/resources/frame_template.h"
#include "wizard/resources/log_options_template.h"
#include "wizard/resources/prompt_templates.h"
#include "wizard/resources/reader_authent_template.h"
#include "wizard/resources/select_file_template.h"
#include "wizard/resources/serial_options_template.h"
#include "wizard/resources/summary_template.h"
#include "wizard/resources/update_template.h"
#include "wizard/resources/welcome_template.h"
#include "wizard/resources/wizard_pictures.h"

void RegisterWizardResources() {
    RegisterFrameTemplate();
    RegisterWelcomeTemplate();
    RegisterDetectTemplate();
    RegisterSelectFileTemplate();
    RegisterSummaryTemplate();
    RegisterUpdateTemplate();
    RegisterPromptTemplates();
    RegisterLogOptionsTemplate();
    RegisterSerialOptionsTemplate();
    RegisterReaderAuthentTemplate();
    RegisterWizardPictures();
    // This is the only string this function enters into the string table, under id 103.
    ui::SetString(IDS_SOCKETS_FAILED, "Windows sockets initialization failed.");
}
