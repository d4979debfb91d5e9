// The engine's start: the modes and their refusals, the wizard mode through its registered
// runner, and what a start leaves in the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/path.h"
#include "tests/fwupdate/recording_procedures.h"
#include "tests/fwupdate/test_engine.h"
#include "tests/platform/temp_folder.h"
#include "xml/fw_update_error_codes.h"

namespace {

namespace fs = std::filesystem;

// Reads the engine's own text for an error code through its out-parameter, so expectations compare
// lastErrorText with whatever the engine reports for that code.
std::string TextOf(fixture::TestEngine& engine, int code) {
    std::string text;
    engine.GetErrorText(text, code);
    return text;
}

// Only the low byte picks the mode: 0, 3 and 16 are refused with -106, 0x0105 is refused the same
// way, and 0x0204 answers -118 exactly like 4. Each refusal is also stored as the last error and
// leaves startMode 0 and busy false.
TEST(StartUpdate, TheLowByteChoosesTheMode) {
    const struct {
        int flags;
        int result;
    } cases[] = {
        {0, -106}, {3, -106}, {16, -106}, {0x0100 | 5, -106}, {4, -118}, {0x0200 | 4, -118},
    };
    for (const auto& test : cases) {
        // A fresh engine per case, so no case sees state left by the one before.
        fixture::TestEngine engine;
        EXPECT_EQ(engine.StartUpdate(nullptr, "file", nullptr, nullptr, test.flags, nullptr),
                  test.result)
            << test.flags;
        EXPECT_EQ(engine.GetLastError(), test.result);
        EXPECT_EQ(engine.startMode, 0);
        EXPECT_FALSE(engine.busy);
    }
}

// Missing arguments are refused with -121 and, unlike the mode refusals, leave the last error
// untouched (-411 stays). The cases are a module built without a reader, a null firmware path in
// direct and in callback mode, and callback mode without a callback function.
TEST(StartUpdate, RefusesMissingArgumentsWithoutTouchingTheLastError) {
    QSDM_FwUpdModule withoutReader(nullptr);
    withoutReader.SetLastError(-411);
    EXPECT_EQ(
        withoutReader.StartUpdate(nullptr, "file", nullptr, nullptr, FWUPD_MODE_DIRECT, nullptr),
        -121);
    EXPECT_EQ(withoutReader.GetLastError(), -411);

    fixture::TestEngine engine;
    engine.SetLastError(-411);
    EXPECT_EQ(engine.StartUpdate(nullptr, nullptr, nullptr, nullptr, FWUPD_MODE_DIRECT, nullptr),
              -121);
    EXPECT_EQ(engine.StartUpdate(nullptr, nullptr, nullptr, nullptr, FWUPD_MODE_CALLBACK,
                                 fixture::RecordCallback),
              -121);
    EXPECT_EQ(engine.StartUpdate(nullptr, "file", nullptr, nullptr, FWUPD_MODE_CALLBACK, nullptr),
              -121);
    EXPECT_EQ(engine.GetLastError(), -411);
}

// An empty path and a 256-character path fail with -107 in both modes, while 255 characters are
// accepted and stored whole.
TEST(StartUpdate, TakesFirmwarePathsOfUpTo255Characters) {
    const std::string longest(255, 'f');
    const std::string tooLong(256, 'f');
    for (const int mode : {FWUPD_MODE_DIRECT, FWUPD_MODE_CALLBACK}) {
        fixture::TestEngine engine;
        std::vector<fixture::CallbackCall> calls;
        const auto start = [&](const std::string& path) {
            return engine.StartUpdate(&calls, path.c_str(), nullptr, nullptr,
                                      mode | FWUPD_FLAG_NO_LOG, fixture::RecordCallback);
        };
        EXPECT_EQ(start(""), -107) << mode;
        EXPECT_EQ(start(tooLong), -107) << mode;
        EXPECT_EQ(engine.GetLastError(), -107);
        // The refusal text is recorded only in callback mode; in direct mode lastErrorText stays
        // empty.
        EXPECT_EQ(engine.lastErrorText, mode == FWUPD_MODE_CALLBACK ? TextOf(engine, -107) : "");
        // A path that fits goes on to the reader, which is not connected.
        EXPECT_EQ(start(longest), -138) << mode;
        EXPECT_EQ(engine.firmwarePath, longest);
        EXPECT_EQ(engine.lastErrorText, TextOf(engine, -138));
        // After the failed run, runFailed is set, and the start state (mode, busy flag, progress
        // callback) is cleared again.
        EXPECT_TRUE(engine.runFailed);
        EXPECT_EQ(engine.startMode, 0);
        EXPECT_FALSE(engine.busy);
        EXPECT_EQ(engine.progressCallback, nullptr);
    }
}

// FWUPD_FLAG_NO_LOG wins over the settings that ask for protocol and port logs: no log paths are
// set, the protocol log stays inactive and the given folder stays empty.
TEST(StartUpdate, WithoutLogsNothingIsWrittenOrSwitched) {
    const TempFolder folder;
    fixture::TestEngine engine;
    engine.settings.protocolLogWanted = true;
    engine.settings.portLogWanted = true;
    ASSERT_EQ(engine.StartUpdate(nullptr, "file", "update.txt", folder.Path().c_str(),
                                 FWUPD_MODE_DIRECT | FWUPD_FLAG_NO_LOG, nullptr),
              -138);
    EXPECT_TRUE(engine.noUpdateLog);
    EXPECT_TRUE(engine.updateLogPath.empty());
    EXPECT_TRUE(engine.protocolLogPath.empty());
    EXPECT_FALSE(engine.settings.protocolLogActive);
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// --- Wizard mode -------------------------------------------------------------------------------

struct WizardRun {
    // Counts the runner's calls; the other fields keep what the latest call saw.
    int runs = 0;
    bool repeatOption = false;
    std::string workingDirectory;
    // Read inside the runner, so these show the engine's state while the wizard runs, not after
    // StartUpdate returns.
    int startModeDuring = 0;
    bool busyDuring = false;
    void* argumentDuring = nullptr;
    bool repeatOptionGiven = false;
};

// RecordWizard dereferences this, so the runner may only be registered while it points at a live
// WizardRun.
WizardRun* g_wizardRun = nullptr;

// Stands in for the wizard. It checks that it receives the engine's reader object and records its
// arguments and the engine's state.
int RecordWizard(QSDM_FwUpdModule& engine, QSDM_VRXReaderModule* reader, bool repeatOption,
                 const std::string& workingDirectory) {
    EXPECT_EQ(reader, engine.readerObject);
    ++g_wizardRun->runs;
    g_wizardRun->repeatOption = repeatOption;
    g_wizardRun->workingDirectory = workingDirectory;
    g_wizardRun->startModeDuring = engine.startMode;
    g_wizardRun->busyDuring = engine.busy;
    g_wizardRun->argumentDuring = engine.callbackArgument;
    g_wizardRun->repeatOptionGiven = engine.RepeatOptionGiven();
    return 2;  // IDCANCEL: the program's result is 0 all the same
}

// The runner is registered for each test and unregistered afterwards, so tests outside this
// fixture find none. The destructor clears the runner before the pointer it uses.
class WizardMode : public testing::Test {
protected:
    WizardMode() {
        g_wizardRun = &run_;
        QSDM_FwUpdModule::SetWizardRunner(&RecordWizard);
    }
    ~WizardMode() override {
        QSDM_FwUpdModule::SetWizardRunner(nullptr);
        g_wizardRun = nullptr;
    }

    WizardRun run_;
    fixture::TestEngine engine_;
};

// Wizard mode needs no firmware path. With no directory given, the runner gets the current
// directory. Afterwards startMode, busy, callbackArgument and mainDialog are all reset.
TEST_F(WizardMode, RunsTheWizardAndAnswers0) {
    int argument = 0;
    EXPECT_EQ(engine_.StartUpdate(&argument, nullptr, nullptr, nullptr, FWUPD_MODE_WIZARD,
                                  fixture::RecordCallback),
              0);
    EXPECT_EQ(run_.runs, 1);
    EXPECT_FALSE(run_.repeatOption);
    EXPECT_EQ(run_.workingDirectory, platform::CurrentDirectory());
    EXPECT_EQ(run_.startModeDuring, FWUPD_MODE_WIZARD);
    EXPECT_TRUE(run_.busyDuring);
    EXPECT_EQ(run_.argumentDuring, &argument);
    EXPECT_EQ(engine_.startMode, 0);
    EXPECT_FALSE(engine_.busy);
    EXPECT_EQ(engine_.callbackArgument, nullptr);
    EXPECT_EQ(engine_.mainDialog, nullptr);
}

// Any of 0x10000, 0x800000 or 0xFF0000 alone, all within bits 16 to 23, gives the repeat option.
// The given directory reaches both the runner and logDirectory.
TEST_F(WizardMode, AnyRepeatBitGivesTheRepeatOption) {
    const TempFolder folder;
    for (const int bits : {0x10000, 0x800000, 0xFF0000}) {
        EXPECT_EQ(engine_.StartUpdate(nullptr, nullptr, nullptr, folder.Path().c_str(),
                                      FWUPD_MODE_WIZARD | bits, nullptr),
                  0);
        EXPECT_TRUE(run_.repeatOption) << bits;
        EXPECT_TRUE(run_.repeatOptionGiven);
        EXPECT_EQ(run_.workingDirectory, folder.Path());
        EXPECT_EQ(engine_.logDirectory, folder.Path());
    }
}

// A 301-character directory is passed to the wizard unchanged, but it is not taken as the log
// directory.
TEST_F(WizardMode, ALongDirectoryStillReachesTheWizardButNotTheLogs) {
    const std::string directory = "/" + std::string(300, 'd');
    ASSERT_EQ(engine_.StartUpdate(nullptr, nullptr, nullptr, directory.c_str(), FWUPD_MODE_WIZARD,
                                  nullptr),
              0);
    EXPECT_EQ(run_.workingDirectory, directory);
    EXPECT_TRUE(engine_.logDirectory.empty());
}

// With the runner unregistered, wizard mode fails with -118, the same code the mode table expects
// for a low byte of 4, and nothing is run.
TEST_F(WizardMode, WithoutARegisteredWizardThereIsNothingToRun) {
    QSDM_FwUpdModule::SetWizardRunner(nullptr);
    EXPECT_EQ(engine_.StartUpdate(nullptr, nullptr, nullptr, nullptr, FWUPD_MODE_WIZARD, nullptr),
              -118);
    EXPECT_EQ(run_.runs, 0);
}

}  // namespace
