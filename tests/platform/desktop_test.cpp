/*
 * Checks the desktop helpers: opening a file with the desktop opener, tones and alerts, the OS
 * version and UTF-8 to UTF-16 conversion. ShellOpen goes through a replaceable handler. The tests
 * either install a recording handler and then restore the previous one, or put an executable named
 * xdg-open in a temporary folder and make that folder the whole PATH so that the standard handler
 * starts it. Scripts write their record under a temporary name and then rename it, and the tests
 * poll for the final name, so a record is read only once it is complete. The opener's exit status
 * reaches the caller through an optional completion callback.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/system_info.h"
#include "platform/text_conversion.h"
#include "tests/platform/temp_folder.h"

namespace {

TEST(ShellTest, TestsRecordTheOpenInsteadOfRunningIt) {
    std::vector<std::string> opened;
    // SetShellOpenHandler returns the handler it replaces, which is put back before the
    // expectation so that a failure still leaves the earlier handler in place.
    const platform::ShellOpenHandler previous =
        platform::SetShellOpenHandler([&](const std::string& path, const platform::ShellOpenDone&) {
            opened.push_back(path);
            return true;
        });
    EXPECT_TRUE(platform::ShellOpen("/logs/FwUpdLogFile_x.txt"));
    platform::SetShellOpenHandler(previous);
    EXPECT_EQ(opened, std::vector<std::string>{"/logs/FwUpdLogFile_x.txt"});
}

// The standard handler starts the opener without a shell: a stand-in "xdg-open" on the PATH
// records the arguments it gets.
TEST(ShellTest, OpenerGetsThePathAsItsOneArgument) {
    TempFolder folder;
    folder.Write("xdg-open",
                 "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0.part\"\n"
                 "/bin/mv \"$0.part\" \"$0.args\"\n");  // the record appears whole
    // The file must be executable to be found and started from PATH.
    std::filesystem::permissions(folder.File("xdg-open"), std::filesystem::perms(0755));
    const std::string previousPath = std::getenv("PATH");
    // PATH holds only the temporary folder, so the only opener found is the script; PATH is
    // restored right after ShellOpen, which has started the opener by then.
    setenv("PATH", folder.Path().c_str(), 1);
    // The name begins with '-' and holds shell syntax and quotes. The expected record below shows
    // it arrives as one argument, prefixed with "./" so it cannot read as an option, and that no
    // shell ran the command inside it.
    const bool started = platform::ShellOpen("-odd name; $(touch pwned) 'q\".txt");
    setenv("PATH", previousPath.c_str(), 1);
    ASSERT_TRUE(started);

    // The opener runs on its own, so its record is polled for; the 20 s deadline only ends a hung
    // run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(folder.File("xdg-open.args")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(folder.Read("xdg-open.args"), "[./-odd name; $(touch pwned) 'q\".txt]");
    EXPECT_FALSE(std::filesystem::exists(folder.File("pwned")));
}

// The desktop's application never sees the program's settings (the keys among them); the
// rest of the environment reaches it.
TEST(ShellTest, OpenerGetsTheEnvironmentWithoutTheProgramsKeySettings) {
    TempFolder folder;
    folder.Write("xdg-open",
                 "#!/bin/sh\n/usr/bin/env > \"$0.part\" && /bin/mv \"$0.part\" \"$0.env\"\n");
    std::filesystem::permissions(folder.File("xdg-open"), std::filesystem::perms(0755));
    const std::string previousPath = std::getenv("PATH");
    setenv("PATH", folder.Path().c_str(), 1);
    // Two settings with the VORN_ prefix, one of them 64 characters long, must be withheld, while
    // VIEWER_NEEDS_THIS must be passed on.
    setenv("VORN_READER_LOGIN_KEY", std::string(64, 'A').c_str(), 1);
    setenv("VORN_FIRMWARE_FILE_KEY", "ABCDEFGH", 1);
    setenv("VIEWER_NEEDS_THIS", "kept", 1);
    const bool started = platform::ShellOpen("/tmp/x.txt");
    setenv("PATH", previousPath.c_str(), 1);
    // Everything set here is undone before the ASSERT below, which would otherwise return early
    // and leave the variables set for later tests.
    unsetenv("VORN_READER_LOGIN_KEY");
    unsetenv("VORN_FIRMWARE_FILE_KEY");
    unsetenv("VIEWER_NEEDS_THIS");
    ASSERT_TRUE(started);

    // The opener renames its finished record into place; the deadline only ends a hung run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(folder.File("xdg-open.env")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string environment = folder.Read("xdg-open.env");
    EXPECT_NE(environment.find("VIEWER_NEEDS_THIS=kept"), std::string::npos) << environment;
    EXPECT_NE(environment.find("PATH="), std::string::npos) << environment;
    // No variable with the VORN_ prefix reaches the opener.
    EXPECT_EQ(environment.find("VORN_"), std::string::npos) << environment;
}

// An opener that starts may still fail to show the file (xdg-open ends with 3 when it finds no
// application for the type, 4 when the application failed): its exit status is the verdict,
// told once it has ended.
TEST(ShellTest, TheOpenersExitStatusTellsWhetherTheFileWasShown) {
    // Each script is the whole opener body, paired with the verdict the callback must report: exit
    // code 0 means shown, 3 and 4 mean not shown, and an opener killed by a signal also counts as
    // not shown.
    const struct {
        const char* script;
        bool shown;
    } kOpeners[] = {
        {"exit 0", true},
        {"exit 3", false},
        {"exit 4", false},
        {"kill -KILL $$", false},
    };
    for (const auto& opener : kOpeners) {
        SCOPED_TRACE(opener.script);
        TempFolder folder;
        folder.Write("xdg-open", std::string("#!/bin/sh\n") + opener.script + "\n");
        std::filesystem::permissions(folder.File("xdg-open"), std::filesystem::perms(0755));
        const std::string previousPath = std::getenv("PATH");
        setenv("PATH", folder.Path().c_str(), 1);
        // Shared with the waiting thread, which may outlive a failed wait.
        const auto verdict = std::make_shared<std::promise<bool>>();
        std::future<bool> told = verdict->get_future();
        const bool started =
            platform::ShellOpen("/tmp/x.txt", [verdict](bool shown) { verdict->set_value(shown); });
        setenv("PATH", previousPath.c_str(), 1);
        ASSERT_TRUE(started);
        // The bound only ends a hung run.
        ASSERT_EQ(std::future_status::ready, told.wait_for(std::chrono::seconds(30)));
        EXPECT_EQ(opener.shown, told.get());
    }
}

TEST(ShellTest, MissingOpenerIsReported) {
    TempFolder folder;
    const std::string previousPath = std::getenv("PATH");
    setenv("PATH", folder.Path().c_str(), 1);
    const bool started = platform::ShellOpen("/tmp/x.txt");
    setenv("PATH", previousPath.c_str(), 1);
    // With no opener on PATH, ShellOpen reports at once that nothing started.
    EXPECT_FALSE(started);
}

TEST(SoundTest, TestsRecordTonesAndAlerts) {
    std::vector<std::pair<unsigned, unsigned>> tones;
    int alerts = 0;
    const platform::ToneHandler previousTone = platform::SetToneHandler(
        [&](unsigned frequency, unsigned duration) { tones.emplace_back(frequency, duration); });
    const platform::AlertHandler previousAlert = platform::SetAlertHandler([&] { ++alerts; });
    for (const unsigned frequency : {220u, 440u, 880u}) {
        // Beep and MessageBeep go to the installed handlers, which record the frequency and
        // duration of each tone and count the alerts.
        platform::Beep(frequency, 100);
    }
    platform::MessageBeep();
    platform::SetToneHandler(previousTone);
    platform::SetAlertHandler(previousAlert);
    EXPECT_EQ(tones,
              (std::vector<std::pair<unsigned, unsigned>>{{220, 100}, {440, 100}, {880, 100}}));
    EXPECT_EQ(alerts, 1);
}

TEST(SoundTest, StandardToneLastsItsLengthInProgramTime) {
    // At speed 100 a one-second tone takes about 10 ms of real time, yet TickCount must advance by
    // the full 1000.
    const platform::ClockSpeedScope fast(100.0);
    const std::uint64_t before = platform::Clock::TickCount();
    platform::Beep(440, 1000);
    EXPECT_GE(platform::Clock::TickCount() - before, 1000u);
}

TEST(SystemInfoTest, ReportsThePosixPlatformAndTheKernelsVersion) {
    const platform::OsVersion version = platform::GetOsVersion();
    EXPECT_EQ(version.platformId, platform::kPosixPlatformId);
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    // find('.', 2) skips the first dot of a release such as "6.5.0" (at index 1) and stops at the
    // second (index 3), so the prefix is "6.5", the major and minor version.
    EXPECT_EQ(std::to_string(version.major) + "." + std::to_string(version.minor),
              std::string(name.release).substr(0, std::string(name.release).find('.', 2)));
}

TEST(TextConversionTest, ConvertsUtf8ToUtf16) {
    struct Case {
        std::string text;
        std::u16string expected;
    };
    // Each malformed input becomes U+FFFD. As the expected texts show, a sequence cut short is
    // replaced once as a whole, while an overlong form, a surrogate and a value above U+10FFFF get
    // one replacement per byte.
    const Case cases[] = {
        {"", u""},
        {"C:\\fw files", u"C:\\fw files"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         u"Gr\u00FC\u00DF"
         "e"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x93\x81", u"\U0001F4C1"},
        {"a\xFF"
         "b",
         u"a\uFFFD"
         "b"},  // a byte that starts nothing
        {"\xE2\x82"
         "A",
         u"\uFFFD"
         "A"},                                              // a sequence cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // an overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                            // cut at the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ToUtf16(c.text), c.expected) << c.text;
    }
}

}  // namespace
