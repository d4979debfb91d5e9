/*
 * Checks the static ReaderTypeName lookup against the 61 known reader type codes. Every code from
 * -2 to 1000 is tried: the known ones must give their names, all others an empty text, and none a
 * null pointer.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "datamodel/qsdm_base.h"

namespace {

TEST(ReaderTypeNameTest, NamesExactlyTheKnownCodes) {
    const std::map<int, std::string> names = {
        {11, "RV VRX.ZUF"},
        {12, "RV VRX.NYPO"},
        {13, "RV VRX.YOC.HBN"},
        {14, "RV VRX.YOC.LED"},
        {15, "RV VRX.YOC.HWN"},
        {20, "RV KE61.20-U"},
        {31, "RV VRX.P07"},
        {32, "RV VRX.P07.P3-B-DM"},
        {33, "RV VRX.P07.P3"},
        {41, "RV VRX.GH42"},
        {42, "RV VRX.GH420"},
        {43, "RV VRX.GH425-B"},
        {44, "RV VRX.GH425-A"},
        {45, "RV VRX.GH412"},
        {46, "RV OEM1"},
        {50, "RV VRX.DW07"},
        {54, "RV VRX.DKW63"},
        {55, "RV VRX.DKW71"},
        {60, "RV VRX.TBJ62"},
        {61, "RV VRX.TBJ62-U"},
        {62, "RV VRX.TBJS63"},
        {63, "RV VRX.TBJ63"},
        {64, "RV VRX.TBJ71"},
        {71, "RV VRX.TBJ61-U"},
        {72, "RV VRX.TBJ61"},
        {73, "RV VRX.DK61-U"},
        {74, "RV VRX.DK61"},
        {75, "RV VRX.DK71"},
        {76, "RV VRX.DK62"},
        {77, "RV VRX.DK63"},
        {78, "RV VRX.DK62-U"},
        {80, "RV KDR.P07"},
        {81, "RV KDR.07"},
        {82, "RV KDR14.xx-U"},
        {83, "RV KDR14.xx"},
        {84, "RV KDR18.xx"},
        {85, "RV KDR15.xx"},
        {86, "RV KDR13.xx"},
        {88, "RV KDR.09-USB"},
        {89, "RV KDR16.xx"},
        {91, "RV VRX.GHW412"},
        {92, "RV VRX.GHW410"},
        {93, "RV VRX.GHW420"},
        {94, "RV VRX.GHW430"},
        {100, "RV PYL18.xx"},
        {101, "RV PYL.U412"},
        {102, "VORN doorWISE standard"},
        {103, "VORN doorWISE comfort"},
        {110, "RV KDR12.xx"},
        {111, "RV KDR17.xx"},
        {112, "VORN doorWISE highEnd"},
        {114, "RV KDR24"},
        {115, "RV KDR23"},
        {120, "RV SVE.COM"},
        {121, "RV SVE.JOTA"},
        {130, "RV VRX.YOC.U45/27-GA"},
        {131, "RV VRX.YOC.U45/27-DM"},
        {140, "RV WrisGo compact"},
        {351, "RV GHW45i-BD"},
        {607, "RV GHW45i-PoE"},
        {863, "RV PYL.U45i"},
    };
    // std::map keeps only the first of duplicate keys, so this count catches a repeated or dropped
    // row in the expected table itself.
    ASSERT_EQ(names.size(), 61u);
    // Every code from below the table to beyond its end: the named ones by name, all the
    // others (30, 40, 51, 52, 87, 113, 0, 864, negatives ...) with an empty text, never null.
    for (int code = -2; code <= 1000; ++code) {
        // Called on the class, so the lookup needs no object and no loaded library.
        const char* name = QSDM_Base::ReaderTypeName(code);
        ASSERT_NE(name, nullptr) << code;
        const auto known = names.find(code);
        // Comparing with std::string checks the text, not the pointer. The loop reaches past the
        // largest named code, 863, so nothing beyond the table may answer with a name.
        EXPECT_EQ(name, known == names.end() ? std::string() : known->second) << code;
    }
}

}  // namespace
