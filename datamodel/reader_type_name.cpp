/*
 * Maps a numeric reader type to a model name by binary search over a constant table kept in
 * ascending type order. The order is checked when compiling, so an entry added out of place stops
 * the build instead of breaking lookups. A type the table lacks yields an empty string rather than
 * null.
 */
#include <algorithm>
#include <array>

#include "datamodel/qsdm_base.h"

namespace {

// One row of the lookup, pairing a reader type with the text returned for it; the name points at a
// string literal, so returned names stay valid for the whole program.
struct ReaderTypeNameEntry {
    int readerType;
    const char* modelName;
};

// Sorted by reader type for the binary search below.
constexpr std::array kReaderTypeNames = {
    ReaderTypeNameEntry{11, "RV VRX.ZUF"},
    ReaderTypeNameEntry{12, "RV VRX.NYPO"},
    ReaderTypeNameEntry{13, "RV VRX.YOC.HBN"},
    ReaderTypeNameEntry{14, "RV VRX.YOC.LED"},
    ReaderTypeNameEntry{15, "RV VRX.YOC.HWN"},
    ReaderTypeNameEntry{20, "RV KE61.20-U"},
    ReaderTypeNameEntry{31, "RV VRX.P07"},
    ReaderTypeNameEntry{32, "RV VRX.P07.P3-B-DM"},
    ReaderTypeNameEntry{33, "RV VRX.P07.P3"},
    ReaderTypeNameEntry{41, "RV VRX.GH42"},
    ReaderTypeNameEntry{42, "RV VRX.GH420"},
    ReaderTypeNameEntry{43, "RV VRX.GH425-B"},
    ReaderTypeNameEntry{44, "RV VRX.GH425-A"},
    ReaderTypeNameEntry{45, "RV VRX.GH412"},
    ReaderTypeNameEntry{46, "RV OEM1"},
    ReaderTypeNameEntry{50, "RV VRX.DW07"},
    ReaderTypeNameEntry{54, "RV VRX.DKW63"},
    ReaderTypeNameEntry{55, "RV VRX.DKW71"},
    ReaderTypeNameEntry{60, "RV VRX.TBJ62"},
    ReaderTypeNameEntry{61, "RV VRX.TBJ62-U"},
    ReaderTypeNameEntry{62, "RV VRX.TBJS63"},
    ReaderTypeNameEntry{63, "RV VRX.TBJ63"},
    ReaderTypeNameEntry{64, "RV VRX.TBJ71"},
    ReaderTypeNameEntry{71, "RV VRX.TBJ61-U"},
    ReaderTypeNameEntry{72, "RV VRX.TBJ61"},
    ReaderTypeNameEntry{73, "RV VRX.DK61-U"},
    ReaderTypeNameEntry{74, "RV VRX.DK61"},
    ReaderTypeNameEntry{75, "RV VRX.DK71"},
    ReaderTypeNameEntry{76, "RV VRX.DK62"},
    ReaderTypeNameEntry{77, "RV VRX.DK63"},
    ReaderTypeNameEntry{78, "RV VRX.DK62-U"},
    ReaderTypeNameEntry{80, "RV KDR.P07"},
    ReaderTypeNameEntry{81, "RV KDR.07"},
    ReaderTypeNameEntry{82, "RV KDR14.xx-U"},
    ReaderTypeNameEntry{83, "RV KDR14.xx"},
    ReaderTypeNameEntry{84, "RV KDR18.xx"},
    ReaderTypeNameEntry{85, "RV KDR15.xx"},
    ReaderTypeNameEntry{86, "RV KDR13.xx"},
    ReaderTypeNameEntry{88, "RV KDR.09-USB"},
    ReaderTypeNameEntry{89, "RV KDR16.xx"},
    ReaderTypeNameEntry{91, "RV VRX.GHW412"},
    ReaderTypeNameEntry{92, "RV VRX.GHW410"},
    ReaderTypeNameEntry{93, "RV VRX.GHW420"},
    ReaderTypeNameEntry{94, "RV VRX.GHW430"},
    ReaderTypeNameEntry{100, "RV PYL18.xx"},
    ReaderTypeNameEntry{101, "RV PYL.U412"},
    ReaderTypeNameEntry{102, "VORN doorWISE standard"},
    ReaderTypeNameEntry{103, "VORN doorWISE comfort"},
    ReaderTypeNameEntry{110, "RV KDR12.xx"},
    ReaderTypeNameEntry{111, "RV KDR17.xx"},
    ReaderTypeNameEntry{112, "VORN doorWISE highEnd"},
    ReaderTypeNameEntry{114, "RV KDR24"},
    ReaderTypeNameEntry{115, "RV KDR23"},
    ReaderTypeNameEntry{120, "RV SVE.COM"},
    ReaderTypeNameEntry{121, "RV SVE.JOTA"},
    ReaderTypeNameEntry{130, "RV VRX.YOC.U45/27-GA"},
    ReaderTypeNameEntry{131, "RV VRX.YOC.U45/27-DM"},
    ReaderTypeNameEntry{140, "RV WrisGo compact"},
    ReaderTypeNameEntry{351, "RV GHW45i-BD"},
    ReaderTypeNameEntry{607, "RV GHW45i-PoE"},
    ReaderTypeNameEntry{863, "RV PYL.U45i"},
};

// The single ordering used by both the compile-time sort check and the lookup; lower_bound gives
// correct results only while the two agree.
constexpr bool ByReaderType(const ReaderTypeNameEntry& a, const ReaderTypeNameEntry& b) {
    return a.readerType < b.readerType;
}
// Evaluated at compile time, which needs the C++20 constexpr std::is_sorted, and a duplicate type
// still passes because equal neighbours count as sorted.
static_assert(std::is_sorted(kReaderTypeNames.begin(), kReaderTypeNames.end(), ByReaderType));

}  // namespace

// Example: 46 finds its own row; 47 makes lower_bound stop at the row for 50, the type check fails
// and the answer is empty; 900 runs past the last row (863) to end() and is also empty.
const char* QSDM_Base::ReaderTypeName(int readerType) {
    // Only readerType takes part in the comparison, so the name of the search key can stay null.
    const ReaderTypeNameEntry key{readerType, nullptr};
    const auto found =
        std::lower_bound(kReaderTypeNames.begin(), kReaderTypeNames.end(), key, ByReaderType);
    // lower_bound returns the first row whose type is not below the key, which may be a larger
    // type, so equality must be tested as well as end().
    if (found == kReaderTypeNames.end() || found->readerType != readerType) {
        return "";
    }
    return found->modelName;
}
