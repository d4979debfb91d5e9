// Feeds arbitrary bytes to the reader master database and to the TinyXML level walk beneath
// it. Whatever a read takes into the maps (it verifies, or only its checksum differs) must
// verify again once written by the database's own writer, as long as its texts are plain
// printable ASCII: the writer stores one byte per character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/in_memory_file.h"
#include "fuzz/plain_text.h"
#include "xml/byte_text.h"
#include "xml/master_database.h"
#include "xml/tiny_reader.h"

namespace {

constexpr std::string_view kKey = "Fz7#kQ2w";

// The input, and the database as its own writer writes it again.
InMemoryFile& InputFile() {
    static InMemoryFile file("fuzz-mdb-in");
    return file;
}

InMemoryFile& RewrittenFile() {
    static InMemoryFile file("fuzz-mdb-out");
    return file;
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
    if (writer.WriteDocument(RewrittenFile().Path(), "", "", kKey) != 0) {
        std::abort();
    }
    QSRD_XmlParser_ReaderMasterDatabase again;
    if (again.ReadDocument(RewrittenFile().Path(), "", "", kKey) != 0 ||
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
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!InputFile().Hold(bytes)) {
        return 0;
    }

    QSRD_XmlParser_ReaderMasterDatabase database;
    const int result = database.ReadDocument(InputFile().Path(), "", "", kKey);
    if (result == 0 || result == -146) {
        CheckRoundTrip(database);
    }
    database.ReadDocument(InputFile().Path(), "ACME", "", kKey);

    QSRD_XmlParser_TinyReader reader(database);
    if (reader.ReadDocFromString(WidenBytes(bytes)) == 0) {
        WalkLevels(reader);
    }
    return 0;
}
