// Feeds arbitrary bytes to the reader master database and to the TinyXML level walk beneath
// it. Whatever a read takes into the maps (it verifies, or only its checksum differs) must
// verify again once written by the database's own writer, as long as its texts are plain
// printable ASCII: the writer stores one byte per character.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xml/byte_text.h"
#include "xml/master_database.h"
#include "xml/tiny_reader.h"

namespace {

constexpr std::string_view kKey = "Fz7#kQ2w";

std::string ScratchFile(const char* tag) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern =
        std::string(folder != nullptr ? folder : "/tmp") + "/fuzz-mdb-" + tag + "-XXXXXX";
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return pattern;
}

const std::string& InputFile() {
    static const std::string path = ScratchFile("in");
    return path;
}

const std::string& RewrittenFile() {
    static const std::string path = ScratchFile("out");
    return path;
}

void RemoveScratchFiles() {
    std::remove(InputFile().c_str());
    std::remove(RewrittenFile().c_str());
}

bool PlainText(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

bool PlainEntries(const MasterDbMap& map) {
    for (const auto& [key, entry] : map) {
        for (const std::string* text : {&entry.name, &entry.shortName, &entry.family, &entry.member,
                                        &entry.subMember, &entry.manual}) {
            if (!PlainText(*text)) {
                return false;
            }
        }
    }
    return true;
}

// What a written entry reads back as: an unknown preferred interface is written as "Serial",
// and classes are written without a status.
MasterDbMap AsWritten(MasterDbMap map, bool classes) {
    for (auto& [key, entry] : map) {
        if (entry.preferredInterface == kMasterDbPreferUnknown) {
            entry.preferredInterface = kMasterDbPreferSerial;
        }
        if (classes) {
            entry.status = kMasterDbPublicFinal;
        }
    }
    return map;
}

void CheckRoundTrip(const QSRD_XmlParser_ReaderMasterDatabase& read) {
    if (!PlainEntries(read.ClassMap) || !PlainEntries(read.ReaderMap)) {
        return;
    }
    QSRD_XmlParser_ReaderMasterDatabase writer;
    writer.ClassMap = read.ClassMap;
    writer.ReaderMap = read.ReaderMap;
    if (writer.WriteDocument(RewrittenFile(), "", "", kKey) != 0) {
        std::abort();
    }
    QSRD_XmlParser_ReaderMasterDatabase again;
    if (again.ReadDocument(RewrittenFile(), "", "", kKey) != 0 ||
        again.ReaderMap != AsWritten(read.ReaderMap, false) ||
        again.ClassMap != AsWritten(read.ClassMap, true)) {
        std::abort();
    }
}

// Every name the database reads, at every level, until the walk finds nothing more.
void WalkLevels(QSRD_XmlParser_TinyReader& reader) {
    constexpr std::u16string_view kNames[] = {u"VORN",       u"file-header", u"reader-type-list",
                                              u"reader",     u"orvi",        u"name",
                                              u"controller", u"memory-bank", u"cfg-blocksize"};
    reader.ReadTag(u"VORN", 0, false);
    for (int level = 1; level < 8; ++level) {
        for (const std::u16string_view name : kNames) {
            for (bool next = false; reader.ReadTag(name, level, next); next = true) {
            }
            reader.FindTagByAttributeName(name, u"type", level, false);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool removedAtExit = std::atexit(RemoveScratchFiles) == 0;
    static_cast<void>(removedAtExit);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (std::FILE* out = std::fopen(InputFile().c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }

    QSRD_XmlParser_ReaderMasterDatabase database;
    const int result = database.ReadDocument(InputFile(), "", "", kKey);
    if (result == 0 || result == -146) {
        CheckRoundTrip(database);
    }
    database.ReadDocument(InputFile(), "ACME", "", kKey);

    QSRD_XmlParser_TinyReader reader(database);
    if (reader.ReadDocFromString(WidenBytes(bytes)) == 0) {
        WalkLevels(reader);
    }
    return 0;
}
