// Fixtures of the master-database tests: a small sample database that uses every controller,
// bank type, interface, status and frame setting, its written form, and text edits that turn
// a written file into a faulty one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/xml/xml_test_support.h"
#include "xml/master_database.h"

namespace master_db_test {

// A key of the right form that is not the program's.
inline constexpr std::string_view kTestKey = "Tk3$pQ9z";

// Builds a controller of `type` whose banks are keyed by each bank's own bankType, so the map key
// always matches the bank record it points to.
inline MasterDbController ControllerWith(std::uint32_t type,
                                         std::initializer_list<MasterDbMemoryBank> banks) {
    MasterDbController controller{type, {}};
    for (const MasterDbMemoryBank& bank : banks) {
        controller.banks.emplace(bank.bankType, bank);
    }
    return controller;
}

// Two classes keyed by class number, 1 and 5, the same numbers that readers 42 and 84 carry in
// classNumber. The class maps sit beside the readers in the written file.
inline MasterDbMap SampleClasses() {
    MasterDbMap classes;
    MasterDbEntry longRange;
    longRange.name = "Long-Range Readers";
    longRange.shortName = "LR";
    longRange.classNumber = 1;
    longRange.family = "HF";
    longRange.member = "Long-Range";
    longRange.manual = "M-1";
    longRange.hasTcp = true;
    longRange.hasSerial = true;
    longRange.preferredInterface = kMasterDbPreferTcp;
    longRange.frameSupport = kMasterDbFrameAdvanced;
    longRange.supportQsw = true;
    // The controller map key repeats the controller's own type, the same pairing ControllerWith
    // keeps for banks.
    longRange.controllers.emplace(
        kMasterDbControllerRfc,
        ControllerWith(kMasterDbControllerRfc, {{kMasterDbBankMainConfiguration, 0, 63, 16}}));
    classes.emplace(1, longRange);

    MasterDbEntry desktop;
    desktop.name = "Desktop Readers";
    desktop.shortName = "DESK";
    desktop.classNumber = 5;
    desktop.family = "HF";
    desktop.member = "Desktop";
    desktop.hasUsb = true;
    desktop.hasSerial = true;
    desktop.preferredInterface = kMasterDbPreferUsb;
    // An RFC controller with no banks, so an empty bank list is written and must read back as an
    // empty map.
    desktop.controllers.emplace(kMasterDbControllerRfc, ControllerWith(kMasterDbControllerRfc, {}));
    classes.emplace(5, desktop);
    return classes;
}

// Three readers keyed by type number. 42 carries three controllers, and its RFC one holds three
// banks including an Undefined one. 84 is confidential and has a single bank. 863 sets no class
// number and has all three interfaces.
inline MasterDbMap SampleReaders() {
    MasterDbMap readers;
    MasterDbEntry gate;
    gate.name = "RV VRX.GH420";
    gate.shortName = "GH420";
    gate.classNumber = 1;
    gate.typeNumber = 42;
    gate.family = "HF";
    gate.member = "Long-Range";
    // The ampersand must be escaped on writing; FileLayout looks for "Gate &amp; Tunnel".
    gate.subMember = "Gate & Tunnel";
    gate.manual = "M-42";
    gate.hasTcp = true;
    gate.hasSerial = true;
    gate.preferredInterface = kMasterDbPreferTcp;
    gate.status = kMasterDbPublicPreliminary;
    gate.supportQsw = true;
    gate.controllers.emplace(kMasterDbControllerFpga, ControllerWith(kMasterDbControllerFpga, {}));
    gate.controllers.emplace(
        kMasterDbControllerRfc,
        ControllerWith(kMasterDbControllerRfc, {{kMasterDbBankUndefined, 0, 0, 16},
                                                {kMasterDbBankMainConfiguration, 0, 63, 16},
                                                {kMasterDbBankHwSettings, 64, 79, 32}}));
    gate.controllers.emplace(
        kMasterDbControllerAcc,
        ControllerWith(kMasterDbControllerAcc, {{kMasterDbBankHwSettings, 0, 7, 16}}));
    readers.emplace(42, gate);

    MasterDbEntry desktop;
    desktop.name = "RV KDR18.xx";
    desktop.shortName = "KDR18";
    desktop.classNumber = 5;
    desktop.typeNumber = 84;
    desktop.family = "HF";
    desktop.member = "Desktop";
    desktop.manual = "M-84";
    desktop.hasUsb = true;
    desktop.hasSerial = true;
    desktop.preferredInterface = kMasterDbPreferUsb;
    desktop.status = kMasterDbConfidential;
    desktop.controllers.emplace(
        kMasterDbControllerRfc,
        ControllerWith(kMasterDbControllerRfc, {{kMasterDbBankMainConfiguration, 0, 63, 16}}));
    readers.emplace(84, desktop);

    // No classNumber is set here, so this reader keeps whatever MasterDbEntry holds by default.
    MasterDbEntry module;
    module.name = "RV PYL.U45i";
    module.shortName = "U45i";
    module.typeNumber = 863;
    module.family = "UHF";
    module.member = "Mid-Range";
    module.manual = "M-863";
    module.hasUsb = true;
    module.hasTcp = true;
    module.hasSerial = true;
    module.frameSupport = kMasterDbFrameAdvanced;
    module.supportQsw = true;
    module.controllers.emplace(kMasterDbControllerRfc, ControllerWith(kMasterDbControllerRfc, {}));
    readers.emplace(863, module);
    return readers;
}

// Both maps are assigned, not merged, so whatever the database held before is replaced.
// EmptyListsReadBack relies on this to give a database contents that a later read must clear.
inline void FillSample(QSRD_XmlParser_ReaderMasterDatabase& database) {
    database.ClassMap = SampleClasses();
    database.ReaderMap = SampleReaders();
}

// Writes the sample database into `folder` and returns the file's path.
inline std::string WriteSample(const xml_test::ScratchFolder& folder, std::string_view vendor = "",
                               std::string_view key = kTestKey) {
    // A default-constructed database filled with the sample. The third argument (the root name) is
    // left empty, so the default root name is written.
    QSRD_XmlParser_ReaderMasterDatabase database;
    FillSample(database);
    const std::string file = folder.PathOf("sample.xml");
    // EXPECT rather than ASSERT is used because gtest's ASSERT macros need a void function. A
    // failed write is reported, but the path is still returned.
    EXPECT_EQ(database.WriteDocument(file, vendor, "", key), 0);
    return file;
}

// `text` with the first `from` at or after the first `anchor` replaced by `to`; an edit that
// finds nothing fails the test.
inline std::string ReplaceAfter(std::string text, std::string_view anchor, std::string_view from,
                                std::string_view to) {
    // A missing anchor leaves `at` at npos without searching for `from`, so the edit fails instead
    // of being applied before the anchor. An empty anchor is found at position 0, so the whole
    // text is searched.
    const std::size_t start = text.find(anchor);
    const std::size_t at = start == std::string::npos ? start : text.find(from, start);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" after \"" << anchor << "\"";
    if (at != std::string::npos) {
        // Only the first occurrence after the anchor is replaced; any later one stays as written.
        text.replace(at, from.size(), to);
    }
    return text;
}

inline std::string Replace(std::string text, std::string_view from, std::string_view to) {
    // An empty anchor is found at 0, so this replaces the first `from` anywhere in the text.
    return ReplaceAfter(std::move(text), "", from, to);
}

// The whole `<reader>` element whose text contains `anchor`, with its line end.
inline std::string ReaderBlock(const std::string& text, std::string_view anchor) {
    // Searches backward from the anchor for the nearest "<reader>" and forward for the next
    // "</reader>\r\n". The anchor must therefore lie inside a reader element.
    const std::size_t at = text.find(anchor);
    const std::size_t start = text.rfind("<reader>", at);
    // Adding the terminator's length puts `end` just past the CRLF. This depends on the writer's
    // CRLF line ends, which FileLayout checks.
    const std::size_t end =
        text.find("</reader>\r\n", at) + std::string_view("</reader>\r\n").size();
    return text.substr(start, end - start);
}

}  // namespace master_db_test
