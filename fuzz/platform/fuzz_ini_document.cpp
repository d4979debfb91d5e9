// Feeds arbitrary settings-file texts and writes to the INI document: nothing may crash, the
// text must read back as it was written, a stored value must be found again (also after the
// text is read anew), and a write must leave every other key of the section as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "platform/ascii.h"
#include "platform/ini_document.h"

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string otherKey = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string text = input.ConsumeRemainingBytesAsString();

    platform::IniDocument document(text);
    const std::string original = document.Text();
    Require(platform::IniDocument(original).Text() == original);

    const auto otherBefore = document.Find(section, otherKey);
    const std::string otherValue(otherBefore.value_or(""));
    if (!document.Set(section, key, value)) {
        Require(document.Text() == original);
        return 0;
    }
    Require(document.Find(section, key) == Trimmed(value));
    const platform::IniDocument reread(document.Text());
    Require(reread.Find(section, key) == Trimmed(value));
    if (!platform::EqualsIgnoringCase(Trimmed(key), Trimmed(otherKey))) {
        const auto otherAfter = reread.Find(section, otherKey);
        Require(otherAfter.has_value() == otherBefore.has_value());
        Require(std::string(otherAfter.value_or("")) == otherValue);
    }
    return 0;
}
