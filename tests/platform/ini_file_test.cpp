/*
 * Checks IniFile, a reader and writer of sections and keys, against the rules of the private
 * profile functions. Lookups ignore case, reads are cut to a buffer length and never touch the
 * file, and writes change as little of the file as they can. Reads and writes run as parameterised
 * cases, each named after its what text. Further tests cover refused values, kept permissions,
 * failed and killed writes, symbolic links and several processes writing at once. Writes leave a
 * ".settings.ini.lock" file next to the target, and the cleanup test shows they use
 * ".settings.ini.new.<pid>.<n>" files.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/temp_folder.h"

namespace {

// "value with '=' and blanks" becomes value_with____and_blanks, a name that tests can select.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    // Test parameter names may hold only letters, digits and underscores, so every other byte
    // becomes '_'; the cast keeps isalnum defined for bytes above 127.
    std::string name = info.param.what;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

struct ReadCase {
    const char* what;
    std::optional<std::string> file;  // nothing: the file does not exist
    const char* section;
    const char* key;
    const char* defaultText;
    // At most bufferLength - 1 characters of the value or the default come back, so 1 and 0 both
    // give an empty text.
    std::size_t bufferLength;
    const char* expected;
};

// Lets gtest print a failing case by its description instead of dumping its fields.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.what;
}

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsWhatThePrivateProfileFunctionsRead) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    if (c.file) {
        folder.Write("settings.ini", *c.file);
    }
    const platform::IniFile ini(folder.File("settings.ini"));
    EXPECT_EQ(ini.ReadString(c.section, c.key, c.defaultText, c.bufferLength), c.expected)
        << c.what;
    // A missing file stays missing and an existing one stays alone, so a read creates neither the
    // file nor a lock.
    EXPECT_EQ(folder.Listing(), c.file ? "settings.ini;" : "") << "a read never writes";
}

const std::string kPort = "[Port]\nType=SERIAL\nCOM=3\n";

// Examples from the cases: with a buffer of 4, "SERIAL" comes back as "SER"; the default "10001"
// with a buffer of 3 comes back as "10"; an empty value is returned as empty instead of the
// default; blanks around keys and values are trimmed while blanks and '=' inside a value stay;
// lines without '=', comment lines and keys before the first section never match; of two keys
// equal but for case, the first wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    testing::Values(
        ReadCase{"missing file", std::nullopt, "Port", "Type", "dflt", 16, "dflt"},
        ReadCase{"missing key", kPort, "Port", "BusAdr", "", 4, ""},
        ReadCase{"missing section", kPort, "LastPath", "Path", "none", 510, "none"},
        ReadCase{"present key", kPort, "Port", "Type", "", 16, "SERIAL"},
        ReadCase{"cut to the buffer less one", kPort, "Port", "Type", "", 4, "SER"},
        ReadCase{"buffer of one", kPort, "Port", "Type", "", 1, ""},
        ReadCase{"buffer of zero", kPort, "Port", "Type", "", 0, ""},
        ReadCase{"default cut too", kPort, "Port", "IPPort", "10001", 3, "10"},
        ReadCase{"names without regard to case", "[PORT]\ntype=USB\n", "port", "TYPE", "", 16,
                 "USB"},
        ReadCase{"value with '=' and blanks", "[LastPath]\n  Path =  /fw dir/a=b  \n", "LastPath",
                 "Path", "", 510, "/fw dir/a=b"},
        ReadCase{"empty value is no default", "[Port]\nIPAdr=\n", "Port", "IPAdr", "x", 20, ""},
        ReadCase{"line without '='", "[Port]\nCOM\n", "Port", "COM", "none", 16, "none"},
        ReadCase{"line without '=' passed over", "[Port]\nCOM\nCOM=7\n", "Port", "COM", "", 4, "7"},
        ReadCase{"comment", "[Port]\n;Type=USB\n", "Port", "Type", "none", 16, "none"},
        ReadCase{"key before any section", "Type=USB\n[Port]\n", "Port", "Type", "none", 16,
                 "none"},
        ReadCase{"first of equal keys", "[Port]\nCOM=1\ncom=2\n", "Port", "COM", "", 4, "1"},
        ReadCase{"key of another section", "[A]\nK=1\n[B]\nK=2\n", "B", "K", "", 4, "2"},
        ReadCase{"CR LF lines", "[Port]\r\nType=TCP\r\n", "Port", "Type", "", 16, "TCP"},
        ReadCase{"last line without line end", "[Port]\nType=USB", "Port", "Type", "", 16, "USB"}),
    CaseName<ReadCase>);

// Writes in order, then compares the whole file.
struct WriteCase {
    const char* what;
    std::optional<std::string> file;
    // Each inner vector holds exactly three texts, which the test reads by index.
    std::vector<std::vector<const char*>> writes;  // section, key, value
    std::string expected;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.what;
}

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, WritesWhereThePrivateProfileFunctionsWrite) {
    const WriteCase& c = GetParam();
    TempFolder folder;
    if (c.file) {
        folder.Write("settings.ini", *c.file);
    }
    const platform::IniFile ini(folder.File("settings.ini"));
    for (const auto& write : c.writes) {
        // Writes apply in order to the same file, and each one must succeed.
        EXPECT_TRUE(ini.WriteString(write[0], write[1], write[2])) << c.what;
    }
    EXPECT_EQ(folder.Read("settings.ini"), c.expected) << c.what;
    // The lock file stays for the next writer; no temporary file stays behind.
    EXPECT_EQ(folder.Listing(), ".settings.ini.lock;settings.ini;");
}

// The cases show the layout a write keeps. A new file gets its sections in write order, with a
// blank line before each later section. A change rewrites only its own line and keeps the file's
// key spelling and CR LF ends. A new key goes after the last line of its section, comments
// included, but before the blank line. A final line without a line end gains one.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    testing::Values(
        WriteCase{"missing file is created, keys in write order",
                  std::nullopt,
                  {{"Port", "Type", "SERIAL"},
                   {"Port", "COM", "1"},
                   {"Port", "RTS", "OFF"},
                   {"Port", "DTR", "OFF"},
                   {"Port", "BusAdr", "255"},
                   {"Port", "IPAdr", ""},
                   {"Port", "IPPort", "10001"},
                   {"LastPath", "Path", ""}},
                  "[Port]\nType=SERIAL\nCOM=1\nRTS=OFF\nDTR=OFF\nBusAdr=255\nIPAdr=\n"
                  "IPPort=10001\n\n[LastPath]\nPath=\n"},
        WriteCase{"a change rewrites only its line, keeping the key's spelling and CR LF",
                  "; settings\r\n[port]\r\nTYPE=USB\r\nCOM=3\r\n\r\n[LastPath]\r\nPath=/x\r\n",
                  {{"Port", "Type", "TCP"}},
                  "; settings\r\n[port]\r\nTYPE=TCP\r\nCOM=3\r\n\r\n[LastPath]\r\nPath=/x\r\n"},
        WriteCase{"a new key follows the last line of its section",
                  "[Port]\nCOM=3\n;end of port\n\n[LastPath]\nPath=/x\n",
                  {{"port", "BusAdr", "255"}, {"PORT", "DTR", "1"}},
                  "[Port]\nCOM=3\n;end of port\nBusAdr=255\nDTR=1\n\n[LastPath]\nPath=/x\n"},
        WriteCase{"lines that are no keys stay",
                  "junk before\n[Port]\nCOM\nCOM=3",
                  {{"Port", "COM", "4"}},
                  "junk before\n[Port]\nCOM\nCOM=4\n"},
        WriteCase{"value with '=' and blanks",
                  std::nullopt,
                  {{"LastPath", "Path", "/fw dir/a=b"}},
                  "[LastPath]\nPath=/fw dir/a=b\n"}),
    CaseName<WriteCase>);

TEST(IniFileTest, ValueWithEqualsAndBlanksReadsBackAsWritten) {
    TempFolder folder;
    const platform::IniFile ini(folder.File("settings.ini"));
    // The blanks and '=' inside the value are stored unchanged, and reading with a buffer of 511
    // returns the value whole.
    ASSERT_TRUE(ini.WriteString("LastPath", "Path", "/home/u/fw files/v=2"));
    EXPECT_EQ(ini.ReadString("LastPath", "Path", "", 511), "/home/u/fw files/v=2");
}

TEST(IniFileTest, RefusesWhatWouldChangeOtherKeysAndLeavesTheFileAlone) {
    TempFolder folder;
    folder.Write("settings.ini", kPort);
    const platform::IniFile ini(folder.File("settings.ini"));
    // A line break would let a folder name add a key "COM" of its own.
    EXPECT_FALSE(ini.WriteString("LastPath", "Path", "/x\nCOM=9"));
    // Besides line breaks in values, the writer refuses '=' in a key, ']' in a section name, an
    // empty key or section, and a key that would start a comment line.
    EXPECT_FALSE(ini.WriteString("LastPath", "Path", "/x\r[Port]"));
    EXPECT_FALSE(ini.WriteString("Port", "A=B", "1"));
    EXPECT_FALSE(ini.WriteString("Po]rt", "A", "1"));
    EXPECT_FALSE(ini.WriteString("Port", "", "1"));
    EXPECT_FALSE(ini.WriteString("", "A", "1"));
    EXPECT_FALSE(ini.WriteString("Port", ";A", "1"));
    EXPECT_EQ(folder.Read("settings.ini"), kPort);
    // No refused write changed the file, and it still reads normally.
    EXPECT_EQ(ini.ReadString("Port", "COM", "", 4), "3");
}

TEST(IniFileTest, KeepsThePermissionsOfTheFile) {
    TempFolder folder;
    folder.Write("settings.ini", kPort);
    std::filesystem::permissions(folder.File("settings.ini"), std::filesystem::perms(0640));
    // The write keeps the 0640 mode of the file it changes.
    ASSERT_TRUE(platform::IniFile(folder.File("settings.ini")).WriteString("Port", "COM", "4"));
    EXPECT_EQ(std::filesystem::status(folder.File("settings.ini")).permissions(),
              std::filesystem::perms(0640));
}

TEST(IniFileTest, WriteIntoAMissingFolderFails) {
    TempFolder folder;
    EXPECT_FALSE(platform::IniFile(folder.File("gone/settings.ini")).WriteString("A", "B", "C"));
}

// A write that fails half-way (here: the file size limit of the process, as a full disk would)
// leaves the old file as it was and no new file behind.
TEST(IniFileTest, FailedWriteKeepsTheOldFile) {
    TempFolder folder;
    folder.Write("settings.ini", kPort);
    const platform::IniFile ini(folder.File("settings.ini"));

    // Going over the file size limit raises SIGXFSZ, which by default ends the process; ignoring
    // it makes the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit small = previousLimit;
    // A 64-byte soft limit stops the file that would hold the 1000-character value from being
    // written whole.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ini.WriteString("LastPath", "Path", std::string(1000, 'x'));
    // The limit and the signal handler are restored before any expectation, so a failure cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(folder.Read("settings.ini"), kPort);
    // Only the lock file remains beside the untouched settings; the half-written file is gone.
    EXPECT_EQ(folder.Listing(), ".settings.ini.lock;settings.ini;");
}

// Runs `work` in a child process and answers its exit code (-1 when it did not end normally).
template <typename Work>
int InChildProcess(Work work) {
    // The child runs work and leaves through _exit with its result, skipping exit handlers and the
    // flushing of buffers it copied from the parent.
    const pid_t child = fork();
    if (child == 0) {
        _exit(work());
    }
    int status = 0;
    // A failed fork, a failed wait and a child ended by a signal are all reported as -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(IniFileTest, ARefusedWriteLeavesAReadOnlyFileAsItIs) {
    TempFolder folder;
    folder.Write("settings.ini", kPort);
    std::filesystem::permissions(folder.File("settings.ini"), std::filesystem::perms(0444));
    // With mode 0444 the write is refused, and the file keeps both its contents and its mode.
    EXPECT_FALSE(platform::IniFile(folder.File("settings.ini")).WriteString("Port", "COM", "4"));
    EXPECT_EQ(folder.Read("settings.ini"), kPort);
    EXPECT_EQ(std::filesystem::status(folder.File("settings.ini")).permissions(),
              std::filesystem::perms(0444));
}

// A writable file in a folder that the user may not write: no new file can be put in its place.
TEST(IniFileTest, AFileInAReadOnlyFolderCannotBeWritten) {
    TempFolder folder;
    // Lets other users search the temporary folder, since the child may run as user 65534.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    std::filesystem::create_directory(folder.File("settings"));
    folder.Write("settings/settings.ini", kPort);
    std::filesystem::permissions(folder.File("settings/settings.ini"),
                                 std::filesystem::perms(0666));
    // The settings folder becomes read-only while its file stays writable.
    std::filesystem::permissions(folder.File("settings"), std::filesystem::perms(0555));
    const platform::IniFile ini(folder.File("settings/settings.ini"));
    // The super-user writes any folder; the write is tried as an ordinary user.
    const int written = InChildProcess([&] {
        // The group is dropped before the user, because once the process is no longer root it can
        // no longer change its group; 2 marks a child that could not drop its rights.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return 2;
        }
        return ini.WriteString("Port", "COM", "4") ? 1 : 0;
    });
    // Write permission is given back so the folder can be removed afterwards; a result of 0 from
    // the child means the write was refused.
    std::filesystem::permissions(folder.File("settings"), std::filesystem::perms(0755));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(folder.Read("settings/settings.ini"), kPort);
}

// A settings file that is a symbolic link (relative or absolute, even through a second link)
// keeps being one; its target takes the new values.
TEST(IniFileTest, WritesThroughASymbolicLinkIntoItsTarget) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("real"));
    folder.Write("real/settings.ini", kPort);
    // The relative link resolves against its own folder; the second, absolute link points to the
    // first, so writing through it follows two links.
    std::filesystem::create_symlink("real/settings.ini", folder.File("relative.ini"));
    std::filesystem::create_symlink(folder.File("relative.ini"), folder.File("absolute.ini"));

    ASSERT_TRUE(platform::IniFile(folder.File("relative.ini")).WriteString("Port", "COM", "4"));
    ASSERT_TRUE(platform::IniFile(folder.File("absolute.ini")).WriteString("Port", "RTS", "1"));

    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("relative.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("absolute.ini")));
    const platform::IniFile real(folder.File("real/settings.ini"));
    EXPECT_EQ(real.ReadString("Port", "COM", "", 4), "4");
    EXPECT_EQ(real.ReadString("Port", "RTS", "", 4), "1");
    // Only the links and the real folder are listed at the top, so the lock and any new file of
    // the writes sit beside the target, not beside the links.
    EXPECT_EQ(folder.Listing(), "absolute.ini;real;relative.ini;");
}

// Processes that write keys of their own into one file at the same time lose none of them.
TEST(IniFileTest, WritesOfSeveralProcessesAtOnceAreAllKept) {
    TempFolder folder;
    const platform::IniFile ini(folder.File("settings.ini"));
    constexpr int kProcesses = 4;
    constexpr int kKeysEach = 25;
    std::vector<pid_t> children;
    // Each child writes 25 keys into a section of its own, P0 to P3, while the others do the same.
    for (int process = 0; process < kProcesses; ++process) {
        const pid_t child = fork();
        if (child == 0) {
            bool all = true;
            for (int key = 0; key < kKeysEach; ++key) {
                // The write comes first in the expression so that every write still runs after an
                // earlier one has failed.
                all = ini.WriteString("P" + std::to_string(process), "K" + std::to_string(key),
                                      std::to_string(key)) &&
                      all;
            }
            // _exit keeps the forked child from running exit handlers copied from the parent.
            _exit(all ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int kept = 0;
    for (int process = 0; process < kProcesses; ++process) {
        for (int key = 0; key < kKeysEach; ++key) {
            // A buffer of 8 holds every value, the longest being "24".
            const std::string value =
                ini.ReadString("P" + std::to_string(process), "K" + std::to_string(key), "", 8);
            kept += value == std::to_string(key) ? 1 : 0;
        }
    }
    // All 4 × 25 = 100 values must read back, so no write lost another process's keys.
    EXPECT_EQ(kept, kProcesses * kKeysEach);
}

// The new file of a write whose process was killed is cleaned away by the next write; those of
// running processes, and other names, stay.
TEST(IniFileTest, TheNextWriteDeletesTheNewFileThatAKilledWriteLeftBehind) {
    TempFolder folder;
    folder.Write("settings.ini", kPort);
    // The child ends at once and is reaped, so its process id belongs to no running process when
    // the write runs.
    const pid_t ended = fork();
    if (ended == 0) {
        _exit(0);
    }
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string stale = ".settings.ini.new." + std::to_string(ended) + ".7";
    const std::string running = ".settings.ini.new." + std::to_string(getpid()) + ".7";
    folder.Write(stale, "[Port]\nC");
    folder.Write(running, "[Port]\nC");
    // Files named with the running test's own process id, with a part that is not a number, or
    // after another settings file must all stay.
    folder.Write(".settings.ini.new.x.7", "");
    folder.Write(".other.ini.new." + std::to_string(ended) + ".7", "");

    ASSERT_TRUE(platform::IniFile(folder.File("settings.ini")).WriteString("Port", "COM", "4"));
    // Only the file of the ended process is removed; the lock file appears and the other files are
    // left as they were.
    EXPECT_EQ(folder.Listing(), ".other.ini.new." + std::to_string(ended) + ".7;" +
                                    ".settings.ini.lock;" + running + ";.settings.ini.new.x.7;" +
                                    "settings.ini;");
}

}  // namespace
