// A stand-in for the wizard program that ends while a worker the wizard let go of still runs.
// It is the program (the application object, its initialisation, the wizard run modally by
// the engine, the framework's end and the process exit) with a script acting for the user:
//
//   scan    the Select File page's folder scan meets a firmware file whose opening stalls (as
//           on a network share that stopped answering); the user cancels the wizard while the
//           scan is stuck there, and the scan is left behind.
//   opener  "Show Logfile" starts the desktop's opener for the kept update log (an xdg-open
//           of the test's, found through PATH, which waits for the file "<itself>.go" and then
//           finds no application); the user cancels the wizard while it runs.
//
// Then the process ends, by exit() or by returning from main(), with the worker
//
//   stuck     still held when the process ends;
//   released  released at the moment of exit, before the static objects are destroyed, and
//             the process ends only once the worker has ended (a last exit handler waits for
//             it), so that everything the worker does after its release falls into the exit.
//
// It prints "left behind" once the wizard has ended with the worker still held, and "ended"
// once a released worker has ended; it exits with 0, or with 3 when the script could not do
// its part.
//
// Usage: wizard_exit_probe <scan|opener> <stuck|released> <exit|return> <folder>
//   folder: where the program works: its settings file ("LastPath" naming the firmware folder),
//   the firmware folder with "stalled.vorn.fw.xml", and the update log "FwUpdLogFile_kept.txt".
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "fwupdate/fwupd_module.h"
#include "platform/never_destroyed.h"
#include "platform/shell.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/toolkit_faults.h"
#include "tests/platform/stalled_file.h"
#include "wizard/app/vorn_flash_wizard_app.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/pages/select_file_page.h"
#include "wizard/resources/frame_template.h"

CVORNFlashWizardApp g_Application;

namespace {

enum class Worker { kScan, kOpener };

constexpr int kScriptFailed = 3;
// Beyond every wait of the program: the probe's own waits are guards only.
constexpr auto kGuardLimit = StalledFile::kGuardLimit;

// What the exit handlers use. Never destroyed: they run while exit() destroys static objects,
// as does the worker.
struct ProbeState {
    Worker worker = Worker::kScan;
    std::string folder;
    StalledFile* stalled = nullptr;
    std::weak_ptr<FolderScanControl> scan;
    std::atomic<bool> openerStarted{false};
    std::atomic<bool> openerEnded{false};
};
ProbeState& State() {
    static platform::NeverDestroyed<ProbeState> state;
    return state.Get();
}

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "exit probe: %s\n", why);
    std::fflush(stderr);
    _exit(kScriptFailed);
}

bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kGuardLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool WorkerHeld() {
    return State().worker == Worker::kScan ? State().stalled->Stuck() : !State().openerEnded;
}

// The first exit handler to run: lets the worker go on.
void ReleaseWorker() {
    if (State().worker == Worker::kScan) {
        State().stalled->Release();
    } else {
        std::ofstream(State().folder + "/desktop/xdg-open.go") << "";
    }
}

// The last exit handler to run: the process ends only after the released worker.
void AwaitReleasedWorker() {
    const bool ended = State().worker == Worker::kScan
                           ? WaitFor([] { return State().scan.expired(); })
                           : WaitFor([] { return State().openerEnded.load(); });
    if (!ended) {
        Fail("the released worker did not end");
    }
    Say("ended");
}

// Records when the desktop's opener has started and when its thread is done with its end.
void WatchTheOpener() {
    const platform::ShellOpenHandler desktop = platform::SetShellOpenHandler(nullptr);
    platform::SetShellOpenHandler(
        [desktop](const std::string& path, const platform::ShellOpenDone& done) {
            const bool started = desktop(path, [done](bool shown) {
                if (done) {
                    done(shown);
                }
                State().openerEnded = true;
            });
            State().openerStarted = started;
            return started;
        });
}

CWnd& Button(QSDM_FwUpdMainDialog& frame, int id) {
    CWnd* button = frame.GetDlgItem(id);
    if (button == nullptr) {
        Fail("a button of the wizard is missing");
    }
    return *button;
}

// The user's part inside the wizard: up to the worker, then Cancel.
void ActInWizard(CDialog& dialog) {
    auto& frame = static_cast<QSDM_FwUpdMainDialog&>(dialog);
    if (State().worker == Worker::kScan) {
        while (frame.step != WizardStep::SelectFile) {
            frame.EnableNextButton(TRUE);
            ui::testing::Click(Button(frame, IDC_NEXT));
        }
        if (!ui::testing::PumpUntil([] { return State().stalled->Stuck(); }, kGuardLimit)) {
            Fail("the scan did not reach the stalled file");
        }
        State().scan = frame.selectFilePage->scanControl;
    } else {
        frame.engine->updateLogPath = State().folder + "/FwUpdLogFile_kept.txt";
        frame.ShowButton(IDC_SHOW_LOGFILE, true);
        ui::testing::Click(Button(frame, IDC_SHOW_LOGFILE));
        if (!State().openerStarted) {
            Fail("the desktop's opener did not start");
        }
    }
    ui::testing::Click(Button(frame, IDC_CANCEL_FINISH));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <scan|opener> <stuck|released> <exit|return> <folder>\n",
                     argv[0]);
        return 2;
    }
    const std::string worker = argv[1];
    const bool released = std::string(argv[2]) == "released";
    const bool callsExit = std::string(argv[3]) == "exit";
    State().worker = worker == "opener" ? Worker::kOpener : Worker::kScan;
    State().folder = argv[4];
    if (chdir(State().folder.c_str()) != 0) {
        Fail("no such folder");
    }
    // No box waits for a click that never comes: the probe fails instead.
    ui::testing::ReportToolkitFaults([](const std::string& fault) { Fail(fault.c_str()); });
    ui::testing::ReportUnscriptedModals([](const std::string& modal) { Fail(modal.c_str()); });
    if (released) {
        // Registered first, so it runs last: after every static object made from here on.
        std::atexit(AwaitReleasedWorker);
    }
    if (State().worker == Worker::kScan) {
        // Never destroyed, as the worker may wait in it until the process has ended.
        State().stalled = new StalledFile(State().folder + "/firmware/stalled.vorn.fw.xml");
    } else {
        WatchTheOpener();
    }

    int exitCode = 0;
    {
        // Boxes on the way (a master database the Detect page cannot read) are answered.
        ui::testing::MessageBoxScript messageBoxes;
        ui::testing::ModalScript user;
        user.Then(ActInWizard);
        exitCode = AfxWinMain(1, argv);
    }
    if (!WorkerHeld()) {
        Fail("the worker was not held when the wizard ended");
    }
    Say("left behind");

    if (released) {
        // Registered last, so it runs first: the moment of exit.
        std::atexit(ReleaseWorker);
    }
    if (callsExit) {
        std::exit(exitCode);
    }
    return exitCode;
}
