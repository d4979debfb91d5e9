// A fresh folder for one test, removed with everything in it at the end of the test.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// Makes a uniquely named folder under the system temp directory with mkdtemp, and keeps only its
// path. File joins a name to that path, and Write, Read and Listing all work through it. The
// destructor removes the whole tree. If mkdtemp fails, the stored path is empty.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
        // mkdtemp replaces the six X's inside pattern's own buffer, so on success pattern already
        // holds the name of the folder it created.
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder() {
        // The error_code overload of remove_all reports a failure instead of throwing, so a failed
        // removal cannot throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& contents) const {
        std::ofstream(File(name), std::ios::binary) << contents;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in the folder, sorted.
    std::string Listing() const {
        // directory_iterator gives no fixed order, so the set sorts the names; the result is
        // stable, such as "a.so;b.so;" for two files.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.insert(entry.path().filename().string());
        }
        std::string listing;
        for (const std::string& name : names) {
            listing += name + ";";
        }
        return listing;
    }

private:
    std::string path_;
};
