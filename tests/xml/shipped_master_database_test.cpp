// The reader master database that the program ships, and its copy next to the programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "datamodel/program_keys.h"
#include "datamodel/qsdm_base.h"
#include "tests/xml/xml_test_support.h"
#include "xml/master_database.h"
#include "xml/tools/master_database_content.h"

namespace {

TEST(ShippedMasterDatabase, VerifiesWithTheProgramsKeyAndMatchesItsSource) {
    QSRD_XmlParser_ReaderMasterDatabase database;
    ASSERT_EQ(database.ReadDocument(VORN_SHIPPED_MASTER_DATABASE, "", "",
                                    program_keys::MasterDatabaseKey()),
              0);
    // Regenerate with `cmake --build build --target update-master-database` when this fails.
    EXPECT_EQ(database.ClassMap, ShippedReaderClasses());
    EXPECT_EQ(database.ReaderMap, ShippedReaderTypes());
}

TEST(ShippedMasterDatabase, NamesEveryReaderTypeAsTheModelNameTable) {
    const MasterDbMap readers = ShippedReaderTypes();
    const MasterDbMap classes = ShippedReaderClasses();
    for (const auto& [type, entry] : readers) {
        SCOPED_TRACE(type);
        EXPECT_EQ(entry.typeNumber, type);
        EXPECT_TRUE(classes.contains(entry.classNumber));
        const std::string modelName = QSDM_Base::ReaderTypeName(static_cast<int>(type));
        if (!modelName.empty()) {
            EXPECT_EQ(entry.name, modelName);
        }
        EXPECT_FALSE(entry.family.empty());
        EXPECT_TRUE(entry.controllers.contains(kMasterDbControllerRfc));
    }
    // Type 20 is named by the Detect page itself; every other code of the model name table
    // has its entry.
    EXPECT_FALSE(readers.contains(20));
    int named = 0;
    for (int type = 0; type < 1024; ++type) {
        named += *QSDM_Base::ReaderTypeName(type) != '\0' && type != 20 ? 1 : 0;
        if (*QSDM_Base::ReaderTypeName(type) != '\0' && type != 20) {
            EXPECT_TRUE(readers.contains(static_cast<std::uint32_t>(type))) << type;
        }
    }
    EXPECT_EQ(readers.size(), static_cast<std::size_t>(named) + 4) << "and 51, 52, 87, 113";
}

TEST(ShippedMasterDatabase, LiesNextToThePrograms) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path copy =
        program.parent_path() / "xml-database" / "PrimeSet_ReaderMasterDatabase.xml";
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    EXPECT_EQ(xml_test::ReadBytes(copy.string()),
              xml_test::ReadBytes(VORN_SHIPPED_MASTER_DATABASE));
}

}  // namespace
