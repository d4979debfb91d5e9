// vorn-master-database-writer: writes the reader master database that the program ships.
//
//   vorn-master-database-writer <output file>
//
// The file is written by the database's own writer with the program's database key, so that
// the program verifies it when it reads it. Exit code 0 on success, 1 on a usage error, 2 when
// the file cannot be written.
#include <array>
#include <cstdio>

#include "datamodel/program_keys.h"
#include "datamodel/qsdm_base.h"
#include "xml/master_database.h"
#include "xml/tools/master_database_content.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argc > 0 ? argv[0] : "writer");
        return 1;
    }
    QSRD_XmlParser_ReaderMasterDatabase database;
    database.ClassMap = ShippedReaderClasses();
    database.ReaderMap = ShippedReaderTypes();
    const int result = database.WriteDocument(argv[1], "", "", program_keys::MasterDatabaseKey());
    if (result != 0) {
        std::array<char, kQsdmErrorTextCapacity> text{};
        QSDM_Base::GetErrorText(text.data(), result);
        std::fprintf(stderr, "%s: error %d: %s\n", argv[1], result, text.data());
        return 2;
    }
    std::printf("%s: %zu reader classes, %zu reader types\n", argv[1], database.ClassMap.size(),
                database.ReaderMap.size());
    return 0;
}
