/*
 * Builds the database with the default comment block, and empties both entry maps on ClearDatabase
 * and on destruction.
 */
#include "xml/master_database.h"

QSRD_XmlParser_ReaderMasterDatabase::QSRD_XmlParser_ReaderMasterDatabase() {
    SetFileComment(u"");
}

QSRD_XmlParser_ReaderMasterDatabase::~QSRD_XmlParser_ReaderMasterDatabase() {
    ClearDatabase();
}

void QSRD_XmlParser_ReaderMasterDatabase::ClearDatabase() {
    ReaderMap.clear();
    ClassMap.clear();
}
