// Feeds arbitrary bytes to document reading: the file checks and the load, the level walk and
// the window reader of the engine, both file-header versions, the attribute searches, the
// quick header scan and base64 decoding. Every search loop runs until the engine reports
// "not found", so a search that never ends shows up as a time-out.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/in_memory_file.h"
#include "tests/xml/framework_document.h"
#include "xml/byte_text.h"
#include "xml/xml_base.h"
#include "xml/xml_parser_base.h"

namespace {

constexpr std::u16string_view kNames[] = {u"VORN",       u"ORVI", u"file-header", u"reader",
                                          u"controller", u"data", u"partition",   u"a"};

void WalkLevels(FrameworkDocument& document, std::u16string_view root) {
    auto rootItem = document.ReadTag(root, 0, false);
    if (!rootItem) {
        return;
    }
    XmlTreeItem* parent = rootItem.get();
    document.AddTagItem(nullptr, std::move(rootItem));
    document.ReadFileHeader(parent, "");
    for (int level = 1; level < 4; ++level) {
        for (const std::u16string_view name : kNames) {
            for (bool next = false; document.ReadTag(name, level, next); next = true) {
            }
        }
    }
    document.DeleteAllTagItems();
}

void WalkWindows(const std::u16string& text) {
    QSDM_XMLBase engine;
    engine.SetDocText(text);
    for (const std::u16string_view name : kNames) {
        for (int flags = 0; flags < 8; ++flags) {
            engine.ReadTag(name, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0);
        }
        engine.FindTagByAttributeValue(name, u"no", u"1", false, true);
        engine.FindTagByAttributeValue(name, u"name", u"x", true, false);
        engine.ReadTagAtLevel(u"VORN", 0, false);
        engine.FindTagByAttributeName(name, u"controller-type", 1, false);
        engine.FindTagByAttributeName(name, u"verify", 0, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static InMemoryFile input("fuzz-xml-document");
    if (!input.Hold(bytes)) {
        return 0;
    }
    const std::string& file = input.Path();
    const std::u16string wide = WidenBytes(bytes);

    for (const std::uint32_t version : {0x0103u, 0x0200u}) {
        FrameworkDocument document(version);
        const std::u16string_view root = version == 0x0200u ? u"ORVI" : u"VORN";
        // Bytes that fail the file checks are walked all the same, read without them; bytes
        // that pass are not read a second time.
        if (document.OpenDoc(file, "r") != 0 ||
            document.ReadDoc(version == 0x0200u ? "ORVI" : "") != 0) {
            document.ReadDocFromString(wide);
        }
        WalkLevels(document, root);
    }
    WalkWindows(wide);

    QSDM_XmlParser_Base::ScanXmlFileHeader(file, "VORN", "Reader Firmware Update File", 0x0103);
    std::vector<std::uint8_t> decoded(size + 1);
    QSDM_XmlParser_Base::Base64Decode(bytes, decoded);
    return 0;
}
