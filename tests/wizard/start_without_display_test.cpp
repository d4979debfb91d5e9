// The wizard started where no window can open: with no display set, with one that is not there
// (a terminal over ssh), with one that refuses it (a program started with sudo, which drops
// the display's authority), or with display backends picked in GDK_BACKEND that leave X out and
// cannot open (beside a display that works, too). The built program says why on its error
// output, naming the display where the toolkit tried it (GDK_BACKEND not set, or a list that
// holds x11 or "*"), else the backends; it prints nothing else of its own and ends with a failure
// status. The toolkit adds no line twice and no critical or warning message. The display that
// refuses and the one that works are a display server that the test starts itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/temp_folder.h"
#include "tests/wizard/program_run.h"

namespace {

using program_run::ProgramEnd;

// The wizard run with DISPLAY and GDK_BACKEND as given (none: not set), no Wayland display, and
// the authority of `authority` (by default none for any display).
ProgramEnd RunWizard(const std::optional<std::string>& display, const TempFolder& work,
                     const std::optional<std::string>& backend = std::nullopt,
                     const std::string& authority = "no-authority") {
    work.Write("no-authority", "");
    // A program that found a display after all would show its window: the guard ends it.
    return program_run::Run({VORN_WIZARD_PROGRAM},
                            program_run::EnvironmentWith({{"DISPLAY", display},
                                                          {"GDK_BACKEND", backend},
                                                          {"WAYLAND_DISPLAY", std::nullopt},
                                                          {"XDG_RUNTIME_DIR", work.Path()},
                                                          {"XAUTHORITY", work.File(authority)}}),
                            work, std::chrono::seconds(60));
}

// The lines of `text` that hold something.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A display number with no server behind it on this machine.
std::string MissingDisplay() {
    for (int number = 900;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
            !std::filesystem::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
}

// An Xauthority entry: a family, an address, a display number, a method and its data, each
// but the family led by its length; all numbers most significant byte first.
std::string AuthorityEntry(const std::string& host, const std::string& cookie) {
    std::string entry;
    const auto add16 = [&entry](std::size_t value) {
        entry += static_cast<char>((value >> 8) & 0xff);
        entry += static_cast<char>(value & 0xff);
    };
    const auto addField = [&](const std::string& field) {
        add16(field.size());
        entry += field;
    };
    constexpr std::size_t kFamilyLocal = 256;
    add16(kFamilyLocal);
    addField(host);
    addField("0");  // the server takes every entry of its own file, whatever display it names
    addField("MIT-MAGIC-COOKIE-1");
    addField(cookie);
    return entry;
}

// A display server of its own that lets in only those who hold its cookie, as a desktop's
// does; ended with the test.
class GuardedDisplay {
public:
    explicit GuardedDisplay(const TempFolder& work) {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        work.Write(kServerAuthority, AuthorityEntry(host, "0123456789abcdef"));
        int numberPipe[2];
        if (pipe(numberPipe) != 0) {
            return;
        }
        std::vector<std::string> argv = {"Xvfb",
                                         "-displayfd",
                                         std::to_string(numberPipe[1]),
                                         "-auth",
                                         work.File(kServerAuthority),
                                         "-nolisten",
                                         "tcp",
                                         "-screen",
                                         "0",
                                         "640x480x24"};
        const std::vector<char*> arguments = program_run::NullEnded(argv);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addclose(&files, numberPipe[0]);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, work.File("server.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &files, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        close(numberPipe[1]);
        if (spawned != 0) {
            pid_ = 0;
            close(numberPipe[0]);
            return;
        }
        // The server writes its display number once it takes connections.
        std::string number;
        char digit = 0;
        while (read(numberPipe[0], &digit, 1) == 1 && digit != '\n') {
            number += digit;
        }
        close(numberPipe[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~GuardedDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    GuardedDisplay(const GuardedDisplay&) = delete;
    GuardedDisplay& operator=(const GuardedDisplay&) = delete;

    // The authority file in the work folder that holds the display's cookie: a program given
    // it may use the display.
    static constexpr char kServerAuthority[] = "server-authority";

    bool started() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// The wizard's run ended as where no window can open: status 1, nothing on the output, and on
// the error output exactly `says`, as the last line. A display that refuses the program
// (`refused`) may have its library say why before it, once.
void ExpectNoWindow(const ProgramEnd& end, const std::string& says, bool refused) {
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(1, end.status);
    EXPECT_EQ("", end.out);
    const std::vector<std::string> lines = LinesOf(end.errors);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("VORNFlashWizard: " + says, lines.back());
    if (!refused) {
        EXPECT_EQ(1u, lines.size()) << end.errors;
    }
    std::map<std::string, int> times;
    for (const std::string& line : lines) {
        EXPECT_EQ(1, ++times[line]) << "said twice: " << line;
        EXPECT_EQ(std::string::npos, line.find("CRITICAL")) << line;
        EXPECT_EQ(std::string::npos, line.find("WARNING")) << line;
    }
}

// The displays a user may start the wizard with.
enum class DisplayKind { kNotSet, kEmpty, kMissing, kRefusing, kWorking };

struct StartCase {
    std::optional<std::string> backends;  // GDK_BACKEND; none: not set
    DisplayKind display;
};

std::string NameOf(const StartCase& start) {
    static const char* const kDisplays[] = {"no display set", "an empty display",
                                            "a display that is not there",
                                            "a display that refuses it", "a display that works"};
    return "GDK_BACKEND " + (start.backends ? "\"" + *start.backends + "\"" : "not set") + ", " +
           kDisplays[static_cast<int>(start.display)];
}

// Runs the wizard as `start` says, the refusing and the working display being `guarded`.
ProgramEnd RunAs(const StartCase& start, const GuardedDisplay& guarded, const TempFolder& work) {
    switch (start.display) {
        case DisplayKind::kNotSet:
            return RunWizard(std::nullopt, work, start.backends);
        case DisplayKind::kEmpty:
            return RunWizard("", work, start.backends);
        case DisplayKind::kMissing:
            return RunWizard(MissingDisplay(), work, start.backends);
        case DisplayKind::kRefusing:
            return RunWizard(guarded.display(), work, start.backends);
        case DisplayKind::kWorking:
            break;
    }
    return RunWizard(guarded.display(), work, start.backends, GuardedDisplay::kServerAuthority);
}

// Where the toolkit tries the X display, that display is why no window opens, whatever other
// backend it tried too: the line names the display, as for a user who exported GDK_BACKEND=x11
// and started the wizard over ssh.
TEST(StartWithoutDisplay, NamesTheDisplayWhereTheToolkitTriedIt) {
    TempFolder work;
    GuardedDisplay guarded(work);
    if (!guarded.started()) {
        GTEST_SKIP() << "no Xvfb to stand for a desktop's display";
    }
    ASSERT_NE("", guarded.display()) << work.Read("server.txt");
    const std::string missing = MissingDisplay();
    const std::optional<std::string> kBackendLists[] = {std::nullopt, "x11", "x11,wayland",
                                                        "wayland,x11", "*"};
    for (const std::optional<std::string>& backends : kBackendLists) {
        const struct {
            DisplayKind display;
            std::string says;
        } kDisplays[] = {
            {DisplayKind::kNotSet, "cannot open a window: no display is set (DISPLAY is not set)"},
            {DisplayKind::kEmpty, "cannot open a window: no display is set (DISPLAY is empty)"},
            {DisplayKind::kMissing, "cannot open a window on the display \"" + missing +
                                        "\": it is not there, or this user may not use it"},
            {DisplayKind::kRefusing, "cannot open a window on the display \"" + guarded.display() +
                                         "\": it is not there, or this user may not use it"},
        };
        for (const auto& display : kDisplays) {
            const StartCase start{backends, display.display};
            SCOPED_TRACE(NameOf(start));
            ExpectNoWindow(RunAs(start, guarded, work), display.says,
                           display.display == DisplayKind::kRefusing);
        }
    }
}

// Display backends that leave X out fail whatever the display, and the display may well work:
// the line names them (Wayland without a compositor, a name that is no backend at all).
TEST(StartWithoutDisplay, NamesTheBackendsWhereTheyLeaveXOut) {
    TempFolder work;
    GuardedDisplay guarded(work);
    if (!guarded.started()) {
        GTEST_SKIP() << "no Xvfb to stand for a desktop's display";
    }
    ASSERT_NE("", guarded.display()) << work.Read("server.txt");
    for (const std::string backends : {"wayland", "bogus", "wayland,X11"}) {
        for (const DisplayKind display :
             {DisplayKind::kNotSet, DisplayKind::kMissing, DisplayKind::kWorking}) {
            const StartCase start{backends, display};
            SCOPED_TRACE(NameOf(start));
            ExpectNoWindow(RunAs(start, guarded, work),
                           "cannot open a window with the display backend \"" + backends +
                               "\" that GDK_BACKEND names: it is not there, or it finds no "
                               "display it may use",
                           false);
        }
    }
    // An empty list, which the toolkit takes for one that names no backend.
    const StartCase empty{"", DisplayKind::kWorking};
    SCOPED_TRACE(NameOf(empty));
    ExpectNoWindow(RunAs(empty, guarded, work),
                   "cannot open a window: no display backend is set (GDK_BACKEND is empty)", false);
}

}  // namespace
