// Reading a document with a 4 MiB data element through the engine (declaration and root
// checks, load, walk to the data element and take its value), side by side with libxml2's
// `xmllint --noout` on the same file, which parses it without output.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "xml/xml_base.h"
#include "xml/xml_parser_base.h"

// The process environment, handed on to the xmllint child.
extern char** environ;

namespace {

// 4 MiB of base64 characters encode exactly 3 MiB of bytes (4194304 / 4 × 3 = 3145728), which
// divides by 3, so no padding is needed.
constexpr std::size_t kDataCharacters = 4 * 1024 * 1024;

// Declared before SampleFile because SampleFile registers it with atexit, and it in turn calls
// SampleFile.
void RemoveSampleFile();

// Writes the sample document once, through the engine's own writer, and removes it at exit.
const std::string& SampleFile() {
    // The lambda runs once, on the first call, so the document is written only once per process.
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("bench-xml-read-" + std::to_string(::getpid()) + ".xml"))
                                     .string();
        std::vector<std::uint8_t> image(kDataCharacters / 4 * 3);
        // A fixed seed of 1, so the data is the same on every run.
        std::mt19937 random(1);
        for (auto& byte : image) {
            byte = static_cast<std::uint8_t>(random());
        }
        // One byte more than the characters, for the terminator; it is dropped when the value is
        // built at the data element.
        std::vector<char> base64(kDataCharacters + 1);
        QSDM_XmlParser_Base::Base64Encode(image, base64);

        QSDM_XMLBase writer;
        writer.SetComment(u"\n<!-- benchmark document -->\n\n");
        writer.OpenDoc(file, "w", true);
        auto root = writer.BuildTag(u"VORN", true, false);
        // The raw pointer is taken before the owning pointer moves into the tree, so children can
        // still be attached to the root.
        XmlTreeItem* rootItem = root.get();
        writer.AddTagItem(nullptr, std::move(root));
        const auto leaf = [&](XmlTreeItem* parent, std::u16string_view name,
                              std::u16string_view value) {
            auto item = writer.BuildTag(name, false, false);
            writer.SetTagValue(item.get(), value);
            writer.AddTagItem(parent, std::move(item));
        };
        auto header = writer.BuildTag(u"file-header", true, false);
        XmlTreeItem* headerItem = header.get();
        writer.AddTagItem(rootItem, std::move(header));
        leaf(headerItem, u"document-type", u"Reader Firmware Update File");
        leaf(headerItem, u"document-version", u"1.3");
        auto controller = writer.BuildTag(u"controller", true, false);
        XmlTreeItem* controllerItem = controller.get();
        writer.AddTagItem(rootItem, std::move(controller));
        leaf(controllerItem, u"controller-type", u"2");
        // Equal to kDataCharacters, the length of the data element's value.
        leaf(controllerItem, u"data-length", u"4194304");
        leaf(controllerItem, u"data", std::u16string(base64.begin(), base64.end() - 1));
        writer.WriteDoc();
        writer.CloseDoc();
        return file;
    }();
    // The atexit registration runs once, through a static initialiser. Because `path` was
    // initialised before the handler was registered, it is still alive when RemoveSampleFile calls
    // SampleFile at exit.
    static const bool removedAtExit = std::atexit(RemoveSampleFile) == 0;
    static_cast<void>(removedAtExit);
    return path;
}

void RemoveSampleFile() {
    std::filesystem::remove(SampleFile());
}

void BM_EngineReadDocument(benchmark::State& state) {
    const std::string& file = SampleFile();
    for (auto _ : state) {
        // A fresh engine in each iteration, so every run includes setup as well as parsing.
        QSDM_XMLBase engine;
        engine.OpenDoc(file, "r", false);
        // The declaration and root checks come before the load; CloseDoc follows ReadDoc, and the
        // tags are then looked up in the loaded document.
        engine.CheckXmlDeclaration();
        engine.CheckRootTag();
        engine.ReadDoc();
        engine.CloseDoc();
        engine.ReadTagAtLevel(u"VORN", 0, false);
        engine.ReadTagAtLevel(u"file-header", 1, false);
        engine.ReadTagAtLevel(u"document-type", 2, false);
        engine.ReadTagAtLevel(u"controller", 1, false);
        engine.ReadTagAtLevel(u"controller-type", 2, false);
        engine.ReadTagAtLevel(u"data-length", 2, true);
        auto data = engine.ReadTagAtLevel(u"data", 2, true);
        // A data value shorter than 4194304 characters means the element was not fully read, so
        // the benchmark skips instead of reporting a wrong speed.
        if (!data || data->value.size() != kDataCharacters) {
            state.SkipWithError("the data element was not read");
            break;
        }
        benchmark::DoNotOptimize(data);
    }
    // Throughput counts the whole file on disk, the same measure BM_XmllintNoout uses.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
// Wall-clock time, to match the xmllint row, whose work happens in a child process.
BENCHMARK(BM_EngineReadDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// One run of `xmllint --noout <file>` per iteration, process start included.
void BM_XmllintNoout(benchmark::State& state) {
    const std::string& file = SampleFile();
    std::string program = "xmllint";
    std::string option = "--noout";
    std::string argument = file;
    // The strings are copied into mutable storage because posix_spawnp takes char pointers that
    // are not const.
    char* argv[] = {program.data(), option.data(), argument.data(), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        // posix_spawnp searches PATH, and a non-zero return is reported as xmllint missing.
        if (::posix_spawnp(&child, "xmllint", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("xmllint is not installed");
            break;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Only a normal exit with status 0 counts as an accepted document.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xmllint rejected the document");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
