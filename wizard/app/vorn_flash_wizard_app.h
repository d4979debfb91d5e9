// CVORNFlashWizardApp: the program's one application object. There is no main window and no
// command line: the initialisation checks the platform and the maker's libraries, creates the
// firmware update engine around the one reader object, hands it the starting connection
// settings and starts it in wizard mode, which shows the wizard until the user closes it;
// then the reader is disconnected and the engine deleted. The exit code is the engine's
// start result (0 after a wizard run, and 0 after a failed start-up check).
//
// Thread-safety: UI thread only; ConsoleProgress is called from the thread that runs an
// update in callback mode.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/app.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/app/console_progress.h"
#include "xml/reader_files.h"

class QSDM_FwUpdModule;

class CVORNFlashWizardApp : public CWinApp {
public:
    CVORNFlashWizardApp();
    ~CVORNFlashWizardApp() override;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;
    const ui::MessageMap* GetMessageMap() const override;

    // 0 when all five maker libraries are at least at their minimum versions; else -149 and
    // one line per library that is too old, in the order QSVRX, QSFU, QSCOM, QSUSB, QSTCP.
    static int CheckLibraryVersions(std::string& message);
    // 0 when `classLibrary` loads the serial, USB and TCP/IP libraries at run time as every
    // connection will; else -149 and one line per library it cannot load, added to `message`
    // below what it holds.
    static int CheckPortLibrariesLoad(QSDM_Base& classLibrary, std::string& message);

    // The engine's progress callback (FwUpdProgressCallback); `user` is the application.
    // Acts only in callback mode.
    static void ConsoleProgress(void* user, int errorCode, int kind, int current, int total,
                                const char* text);

    // Thread messages WM_FWUPD_USB_CLOSE (device handle) and WM_FWUPD_USB_REOPEN (device ID
    // in the long parameter).
    void OnCloseUsbDevice(WPARAM deviceHandle, LPARAM);
    void OnReopenUsbDevice(WPARAM, LPARAM deviceId);

    QSDM_VRXReaderModule& Reader() { return reader; }

protected:
    // Initialises the sockets layer through the framework.
    virtual BOOL InitSockets();

private:
    std::unique_ptr<QSDM_FwUpdModule> engine;  // from its creation to the end of InitInstance
    // The one reader object of the process, with the reader configuration and profile files.
    QSDM_VRXReaderModule reader{XmlReaderFileKinds()};
    int exitCode = 0;
    int startMode = 0;
    std::string firmwareFile;  // the start operation's firmware path; the wizard mode has none
    ConsoleProgressWriter console;
};
