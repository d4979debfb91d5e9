/*
 * Checks file-name wildcards, directory listing, file removal and renaming, whole-file reads and
 * writes, and path joining. Each test works in a TempFolder and reads its state back through
 * Listing or Read, so stray temporary files or partial changes show up as mismatches. Failing file
 * operations are expected to throw platform::FileError carrying an errno code.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/path.h"
#include "platform/wildcard.h"
#include "tests/platform/temp_folder.h"

namespace {

TEST(WildcardTest, MatchesAsTheFileSearchDoes) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // Matching ignores case, '*' matches any run including an empty one, '?' matches exactly one
    // character, '.' matches only itself, and the whole name must match, so a trailing ".bak" or a
    // missing last letter fails.
    const Case cases[] = {
        {"a.vorn.fw.xml", "*.vorn.fw.xml", true},
        {"READER_V2.VORN.FW.XML", "*.vorn.fw.xml", true},
        {".vorn.fw.xml", "*.vorn.fw.xml", true},
        {"a.vorn.fw.xml.bak", "*.vorn.fw.xml", false},
        {"a.vorn.fw.xm", "*.vorn.fw.xml", false},
        {"a.vornXfw.xml", "*.vorn.fw.xml", false},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"abcbcd", "a*bcd", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
        {"", "*", true},
        {"x", "", false},
        {"", "", true},
        {"any", "**", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MatchesWildcard(c.name, c.pattern), c.matches)
            << c.name << " against " << c.pattern;
    }
}

TEST(FileFindTest, ListsMatchingFilesByNameWithPathAndTime) {
    TempFolder folder;
    for (const char* name : {"b.vorn.fw.xml", "A.VORN.FW.XML", "c.vorn.fw.xml.bak", "d.txt"}) {
        folder.Write(name, "x");
    }
    // A directory whose name matches the pattern, which the listing below must leave out.
    std::filesystem::create_directory(folder.File("folder.vorn.fw.xml"));
    // Sets both access and modification time to a fixed count of seconds, which lastWriteTime must
    // report unchanged.
    const utimbuf times{1552917909, 1552917909};
    ASSERT_EQ(utime(folder.File("b.vorn.fw.xml").c_str(), &times), 0);

    const std::vector<platform::FoundFile> found =
        platform::FindFiles(folder.Path(), "*.vorn.fw.xml");
    // Only the two matching regular files come back, in the order checked here with
    // "A.VORN.FW.XML" first; the ".bak" file, "d.txt" and the directory are left out.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "A.VORN.FW.XML");
    EXPECT_EQ(found[0].path, folder.File("A.VORN.FW.XML"));
    EXPECT_EQ(found[1].name, "b.vorn.fw.xml");
    EXPECT_EQ(found[1].lastWriteTime, 1552917909);

    // A trailing slash on the folder gives no doubled separator, and a pattern that differs in
    // case finds the file under its real spelling.
    EXPECT_EQ(platform::FindFiles(folder.Path() + "/", "d.TXT").at(0).path, folder.File("d.txt"));
    // A missing folder, or a regular file given as the folder, yields an empty list rather than an
    // error.
    EXPECT_TRUE(platform::FindFiles(folder.File("missing"), "*").empty());
    EXPECT_TRUE(platform::FindFiles(folder.File("d.txt"), "*").empty());
}

TEST(FileOpsTest, RemoveAndRenameRaiseFileErrorAndChangeNothingThen) {
    TempFolder folder;
    folder.Write("log.txt", "log");
    folder.Write("kept.txt", "kept");

    try {
        // Rename refuses to replace an existing target: it throws with EEXIST, names the source
        // path, and both files keep their contents.
        platform::RenameFile(folder.File("log.txt"), folder.File("kept.txt"));
        ADD_FAILURE() << "renamed over an existing file";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code().value(), EEXIST);
        EXPECT_EQ(error.Path(), folder.File("log.txt"));
    }
    EXPECT_EQ(folder.Read("log.txt"), "log");
    EXPECT_EQ(folder.Read("kept.txt"), "kept");

    platform::RenameFile(folder.File("log.txt"), folder.File("renamed.txt"));
    EXPECT_EQ(folder.Listing(), "kept.txt;renamed.txt;");
    // The source is gone after the rename above, so a second rename of it throws.
    EXPECT_THROW(platform::RenameFile(folder.File("log.txt"), folder.File("x.txt")),
                 platform::FileError);

    platform::RemoveFile(folder.File("renamed.txt"));
    EXPECT_EQ(folder.Listing(), "kept.txt;");
    try {
        platform::RemoveFile(folder.File("renamed.txt"));
        ADD_FAILURE() << "removed a missing file";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
    std::filesystem::create_directory(folder.File("sub"));
    // RemoveFile removes only files; given a directory it throws, and the directory stays in
    // place.
    EXPECT_THROW(platform::RemoveFile(folder.File("sub")), platform::FileError);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("sub")));
}

TEST(FileOpsTest, ReadAndReplaceWholeFiles) {
    TempFolder folder;
    platform::ReplaceFileContents(folder.File("new.txt"), "first");
    EXPECT_EQ(platform::ReadFileContents(folder.File("new.txt")), "first");
    // The contents are taken by length, so an embedded NUL byte is written and read back.
    platform::ReplaceFileContents(folder.File("new.txt"), std::string("a\0b", 3));
    EXPECT_EQ(platform::ReadFileContents(folder.File("new.txt")), std::string("a\0b", 3));
    // Only the target file remains, with no temporary file left behind by the replacements.
    EXPECT_EQ(folder.Listing(), "new.txt;");
    EXPECT_THROW(platform::ReadFileContents(folder.File("missing")), platform::FileError);
    // Reading a directory throws just as reading a missing file does, and writing into a missing
    // folder throws too.
    EXPECT_THROW(platform::ReadFileContents(folder.Path()), platform::FileError);
    EXPECT_THROW(platform::ReplaceFileContents(folder.File("no/such.txt"), "x"),
                 platform::FileError);
}

TEST(PathTest, AppendPutsExactlyOneSeparatorBetween) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // Separators at the join collapse to exactly one, an empty name leaves the folder unchanged,
    // an empty folder leaves the name unchanged, and separators inside the name stay.
    const Case cases[] = {
        {"/work", "xml-database", "/work/xml-database"},
        {"/work/", "xml-database", "/work/xml-database"},
        {"/work//", "/xml-database", "/work/xml-database"},
        {"/", "xml-database", "/xml-database"},
        {"/work", "", "/work"},
        {"", "xml-database", "xml-database"},
        {"logs", "a/b.txt", "logs/a/b.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::PathAppend(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    }
}

TEST(PathTest, CurrentDirectoryIsTheProcesses) {
    EXPECT_EQ(platform::CurrentDirectory(), std::filesystem::current_path().string());
}

}  // namespace
