// VORNFlashWizard: the firmware update wizard for VORN readers. The one application object
// is made before main() runs; the framework then runs its initialisation, which is the whole
// program, and ends the process with its exit code.
#include "wizard/app/vorn_flash_wizard_app.h"

CVORNFlashWizardApp g_Application;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
