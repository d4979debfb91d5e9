/*
 * Runs the whole program from InitInstance: it registers the wizard's resources and the common
 * controls, starts the sockets layer and checks the maker libraries. It then builds the update
 * engine around the reader member, gives it connection settings with both library logs wanted, and
 * starts it in wizard mode. The engine's start result becomes the exit code through ExitInstance.
 * Two thread messages let other code close a USB device and reopen one by its ID, which hands the
 * new handle to the reader.
 */
#include "wizard/app/vorn_flash_wizard_app.h"

#include "datamodel/error_codes.h"
#include "fwupdate/fwupd_constants.h"
#include "fwupdate/fwupd_module.h"
#include "platform/path.h"
#include "platform/ui/message_box.h"
#include "reader/qsusb.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/frame/wizard_start.h"
#include "wizard/resources/wizard_resources.h"

namespace {

// Every common-control class: list view, tree view, bar, tab, up-down, progress, hot-key and
// animation.
constexpr DWORD kAllCommonControlClasses = 0xFF;
constexpr int kUsbScanAfterClose = 0x20000;
constexpr int kUsbScanBeforeOpen = 3;

}  // namespace

CVORNFlashWizardApp::CVORNFlashWizardApp() = default;

CVORNFlashWizardApp::~CVORNFlashWizardApp() = default;

const ui::MessageMap* CVORNFlashWizardApp::GetMessageMap() const {
    // Built once on the first call; adds the two USB thread messages on top of the framework's own
    // map.
    static const ui::MessageMap map =
        ui::MessageMapOf<CVORNFlashWizardApp>(CWinApp::GetMessageMap())
            .OnThreadMessage(WM_FWUPD_USB_CLOSE, &CVORNFlashWizardApp::OnCloseUsbDevice)
            .OnThreadMessage(WM_FWUPD_USB_REOPEN, &CVORNFlashWizardApp::OnReopenUsbDevice);
    return &map;
}

BOOL CVORNFlashWizardApp::InitSockets() {
    return AfxSocketInit();
}

BOOL CVORNFlashWizardApp::InitInstance() {
    RegisterWizardResources();
    InitCommonControlsEx(kAllCommonControlClasses);
    if (!InitSockets()) {
        AfxMessageBox(IDS_SOCKETS_FAILED, MB_OK);
        return FALSE;
    }
    std::string message;
    // Both checks always run, the version check first, so `message` holds the version lines above
    // the load lines and one box shows every problem.
    const int versions = CheckLibraryVersions(message);
    if (CheckPortLibrariesLoad(reader, message) != 0 || versions != 0) {
        AfxMessageBox(
            std::string(reader.ErrorTextOf(kQsdmErrLibraryVersionConflict)) + "\n" + message + "\n",
            MB_OK);
        return FALSE;
    }

    // The engine keeps the reader's address and is deleted again at the end of InitInstance,
    // before the reader member goes.
    engine = std::make_unique<QSDM_FwUpdModule>(&reader);
    ConnectionSettings settings;
    settings.Reset();
    settings.protocolLogWanted = true;
    settings.portLogWanted = true;
    settings.databaseFolder = platform::PathAppend(platform::CurrentDirectory(), "xml-database");
    AfxInitRichEdit2();
    engine->SetSettings(settings);

    // Registered before StartUpdate, so the runner is in place when the engine starts in wizard
    // mode.
    QSDM_FwUpdModule::SetWizardRunner(&RunWizardFrame);
    startMode = FWUPD_MODE_WIZARD;
    // `this` is the user pointer that ConsoleProgress casts back; firmwareFile is never set here,
    // so it is empty.
    exitCode = engine->StartUpdate(this, firmwareFile.c_str(), nullptr, nullptr, FWUPD_MODE_WIZARD,
                                   &CVORNFlashWizardApp::ConsoleProgress);
    reader.Disconnect();  // -138 when nothing was connected; nothing to do then
    engine.reset();
    return TRUE;
}

int CVORNFlashWizardApp::ExitInstance() {
    CWinApp::ExitInstance();
    return exitCode;
}

BOOL CVORNFlashWizardApp::OnIdle(LONG count) {
    return CWinApp::OnIdle(count);
}

void CVORNFlashWizardApp::ConsoleProgress(void* user, int errorCode, int kind, int current,
                                          int total, const char* text) {
    auto* application = static_cast<CVORNFlashWizardApp*>(user);
    // InitInstance sets startMode to wizard mode, so during its run this returns at once; a null
    // user also returns.
    if (application == nullptr || application->startMode != FWUPD_MODE_CALLBACK) {
        return;
    }
    application->console.Report(errorCode, kind, current, total, text);
}

void CVORNFlashWizardApp::OnCloseUsbDevice(WPARAM deviceHandle, LPARAM) {
    if (deviceHandle != 0) {
        QSUSB_CloseDevice(static_cast<int>(deviceHandle));
    }
    QSUSB_Scan(kUsbScanAfterClose, 0);
}

void CVORNFlashWizardApp::OnReopenUsbDevice(WPARAM, LPARAM deviceId) {
    if (QSUSB_Scan(kUsbScanBeforeOpen, 0) < 0) {
        return;
    }
    const int deviceHandle = QSUSB_OpenDevice(static_cast<unsigned int>(deviceId));
    // A failed scan or a handle below 1 leaves the reader's port handle as it was.
    if (deviceHandle < 1) {
        return;
    }
    reader.SetPortHandle(deviceHandle);
}
