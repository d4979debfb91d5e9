// CVORNFlashWizardApp::CheckLibraryVersions: the maker's five libraries against the oldest
// versions that the program works with.
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "datamodel/error_codes.h"
#include "reader/qscom.h"
#include "reader/qsfu.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "reader/qsvrx.h"
#include "wizard/app/vorn_flash_wizard_app.h"
#include "wizard/maker_calls/maker_text_calls.h"

namespace {

struct LibraryMinimum {
    const char* name;
    LibraryVersionFunction versionFunction;
    const char* minimum;
};

// In the order in which they are checked and listed.
constexpr std::array<LibraryMinimum, 5> kLibraryMinimums{{
    {"QSVRX", &QSVRX_GetDLLVersion, "07.06.00"},
    {"QSFU", &QSFU_GetDLLVersion, "02.02.00"},
    {"QSCOM", &QSCOM_GetDLLVersion, "03.04.00"},
    {"QSUSB", &QSUSB_GetDLLVersion, "05.01.00"},
    {"QSTCP", &QSTCP_GetDLLVersion, "03.01.00"},
}};

// "a.b.c" as ((a * 256) + b) * 256 + c, so that "07.06.00" and "7.6.0" are equal. A text
// without three such numbers (each 0 to 255) is no version that could be compared.
std::optional<std::uint32_t> VersionNumber(const std::string& text) {
    int major = -1;
    int minor = -1;
    int revision = -1;
    if (std::sscanf(text.c_str(), "%d.%d.%d", &major, &minor, &revision) != 3) {
        return std::nullopt;
    }
    for (const int part : {major, minor, revision}) {
        if (part < 0 || part > 255) {
            return std::nullopt;
        }
    }
    return (static_cast<std::uint32_t>(major) * 256 + static_cast<std::uint32_t>(minor)) * 256 +
           static_cast<std::uint32_t>(revision);
}

}  // namespace

int CVORNFlashWizardApp::CheckLibraryVersions(std::string& message) {
    int result = 0;
    bool firstRow = true;
    for (const LibraryMinimum& library : kLibraryMinimums) {
        const bool replacesMessage = std::exchange(firstRow, false);
        const std::string detected = LibraryVersionText(library.versionFunction);
        const std::optional<std::uint32_t> version = VersionNumber(detected);
        // A library whose version cannot be read is not trusted to be recent enough.
        if (version && *version >= *VersionNumber(library.minimum)) {
            continue;
        }
        const std::string line = std::string(library.name) + ": V" + detected +
                                 " detected, but at least V" + library.minimum + " expected";
        if (replacesMessage) {
            message = line;
        } else {
            message += message.empty() ? line : '\n' + line;
        }
        result = kQsdmErrLibraryVersionConflict;
    }
    return result;
}
