// The "reader-info" element of the reader configuration file: the controllers, firmware and
// hardware information and device information of the reader-information pages that were
// read, each written only for the reader types that carry it.
#include <algorithm>
#include <initializer_list>
#include <span>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_database.h"
#include "xml/element_builder.h"
#include "xml/reader_config_file.h"
#include "xml/reader_file_text.h"

namespace {

using Page = std::array<std::uint8_t, 30>;

// True when `readerType` is one of `types`; the lists below pick which elements each reader type
// gets.
bool IsOneOf(std::uint32_t readerType, std::initializer_list<std::uint32_t> types) {
    return std::find(types.begin(), types.end(), readerType) != types.end();
}

// Two bytes from `at`, high byte first: bytes 0x01, 0x00 give 256.
unsigned Word(const Page& page, int at) {
    return static_cast<unsigned>(page[at] << 8 | page[at + 1]);
}

// Four bytes from `at`, high byte first; each byte is widened to unsigned before its shift so the
// top byte does not shift into a signed int. Bytes 0x00, 0x01, 0x00, 0x02 give 65538.
unsigned LongWord(const Page& page, int at) {
    return static_cast<unsigned>(page[at]) << 24 | static_cast<unsigned>(page[at + 1]) << 16 |
           static_cast<unsigned>(page[at + 2]) << 8 | page[at + 3];
}

// Bytes 0 to 2 as decimal parts: 5, 2, 0 give "5.2.0".
std::string ThreePartVersion(const Page& page) {
    return FormatText("%d.%d.%d", page[0], page[1], page[2]);
}

// Two bytes as one four-digit hex number: 0x12, 0x34 give "0x1234".
std::string HexPair(const Page& page, int at) {
    return FormatText("0x%02X%02X", page[at], page[at + 1]);
}

// `count` bytes from `at` as "0x%02X" separated by blanks.
std::string HexList(const Page& page, int at, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Only the first byte goes without a leading blank, so three bytes 1, 2, 3 give "0x01 0x02
        // 0x03".
        text += FormatText(i == 0 ? "0x%02X" : " 0x%02X", page[at + i]);
    }
    return text;
}

// Every element of reader-info but the name and the type carries a line break after its
// start tag.
class InfoWriter {
public:
    // Holds a reference to the caller's builder, which must outlive it; every element goes into
    // that builder's document.
    InfoWriter(ElementBuilder& tree) : tree_(tree) {}

    XmlTreeItem* Container(XmlTreeItem* parent, std::u16string_view name) {
        return tree_.Container(parent, name);
    }
    // A controller element whose type attribute names the controller, such as "RFC".
    XmlTreeItem* Controller(XmlTreeItem* parent, std::string_view type) {
        XmlTreeItem* controller = tree_.Container(parent, u"controller");
        tree_.Attribute(controller, u"type", type);
        return controller;
    }
    void Leaf(XmlTreeItem* parent, std::u16string_view name, const std::string& value) {
        tree_.Leaf(parent, name, value, true);
    }

private:
    ElementBuilder& tree_;
};

// Page 0x00 gives the RFC controller, pages 0x01 and 0x02 the ACC and USBC firmware versions, page
// 0x03 the RFD or FPGA controller and page 0x05 the BOOT version; a page that was not read writes
// nothing, and the elements appear in that order.
void WriteControllers(InfoWriter& info, XmlTreeItem* readerInfo, std::uint32_t type,
                      const ReaderInfoPageMap& pages) {
    if (const auto rfc = pages.find(0x00); rfc != pages.end()) {
        const Page& page = rfc->second;
        XmlTreeItem* controller = info.Controller(readerInfo, "RFC");
        info.Leaf(controller, u"firmware-version", ThreePartVersion(page));
        info.Leaf(controller, u"hardware-type", FormatText("0x%02X", page[3]));
        // Type 62 has two drivers, at bytes 5-6 and 11-12; the buffer sizes at bytes 7-8 and 9-10
        // are written the same for every type.
        if (type == 62) {
            info.Leaf(controller, u"hf-transponder-driver", HexPair(page, 5));
            info.Leaf(controller, u"uhf-transponder-driver", HexPair(page, 11));
        } else {
            info.Leaf(controller, u"transponder-driver", HexPair(page, 5));
        }
        info.Leaf(controller, u"rx-buffer-size", FormatText("%u", Word(page, 7)));
        info.Leaf(controller, u"tx-buffer-size", FormatText("%u", Word(page, 9)));
    }
    for (const auto& [pageNumber, name] : {std::pair{0x01, "ACC"}, std::pair{0x02, "USBC"}}) {
        if (const auto found = pages.find(static_cast<std::uint8_t>(pageNumber));
            found != pages.end()) {
            info.Leaf(info.Controller(readerInfo, name), u"firmware-version",
                      ThreePartVersion(found->second));
        }
    }
    if (const auto decoder = pages.find(0x03); decoder != pages.end()) {
        const Page& page = decoder->second;
        // Page 0x03 means different things by type: decoder bytes 0-4 and a self-test byte for 82
        // and 83, an FPGA version for the second list, and nothing for any other type.
        if (IsOneOf(type, {82, 83})) {
            XmlTreeItem* controller = info.Controller(readerInfo, "RFD");
            info.Leaf(controller, u"decoder-info", HexList(page, 0, 5));
            info.Leaf(controller, u"self-test", FormatText("0x%02X", page[5]));
        } else if (IsOneOf(type, {42, 43, 44, 55, 93, 94})) {
            info.Leaf(info.Controller(readerInfo, "FPGA"), u"firmware-version",
                      ThreePartVersion(page));
        }
    }
    if (const auto boot = pages.find(0x05); boot != pages.end()) {
        // The boot version has two parts only, bytes 0 and 1.
        info.Leaf(info.Controller(readerInfo, "BOOT"), u"firmware-version",
                  FormatText("%d.%d", boot->second[0], boot->second[1]));
    }
}

void WriteAdditionalInfo(InfoWriter& info, XmlTreeItem* readerInfo, std::uint32_t type,
                         const ReaderInfoPageMap& pages) {
    // The element is added whenever page 0x04 was read, and stays empty for a type in none of the
    // three lists.
    if (const auto firmware = pages.find(0x04); firmware != pages.end()) {
        const Page& page = firmware->second;
        XmlTreeItem* element = info.Container(readerInfo, u"additional-firmware-info");
        if (IsOneOf(type, {80, 81, 88})) {
            info.Leaf(element, u"template", FormatText("0x%02X", page[0]));
            info.Leaf(element, u"function-list", FormatText("0x%02X", page[1]));
        } else if (IsOneOf(type, {82, 83, 84, 85, 86, 87, 89, 100, 102, 103, 110, 111, 112, 113})) {
            info.Leaf(element, u"template", FormatText("0x%02X", page[0]));
            info.Leaf(element, u"function-list", HexList(page, 1, 3));
            info.Leaf(element, u"identifier", HexList(page, 9, 2));
        } else if (IsOneOf(type, {42, 43, 44, 50, 93, 94})) {
            info.Leaf(element, u"identifier", HexList(page, 1, 11));
        }
    }
    if (const auto hardware = pages.find(0x10); hardware != pages.end()) {
        const Page& page = hardware->second;
        XmlTreeItem* element = info.Container(readerInfo, u"additional-hardware-info");
        // The hardware words sit at bytes 0, 2 and 4 but are written hw, ahw, dhw, that is bytes
        // 0, 4, 2.
        if (IsOneOf(type, {42, 43, 44, 54, 55, 62, 92, 93, 94})) {
            info.Leaf(element, u"hw-info", HexPair(page, 0));
            info.Leaf(element, u"ahw-info", HexPair(page, 4));
            info.Leaf(element, u"dhw-info", HexPair(page, 2));
            // A zero byte 6 writes no frequency; otherwise its low two bits pick the band: 0x05
            // gives band 1, "EU", and 0x03 gives an empty value.
            if (page[6] != 0) {
                const int band = page[6] & 0x03;
                info.Leaf(element, u"frequency", band == 1 ? "EU" : band == 2 ? "FCC" : "");
            }
        }
    }
}

// Writes device-info only when page 0x80 was read; after the three fixed fields, driver and
// function words follow two bytes apart from byte 10.
void WriteDeviceInfo(InfoWriter& info, XmlTreeItem* readerInfo, std::uint32_t type,
                     const ReaderInfoPageMap& pages) {
    const auto device = pages.find(0x80);
    if (device == pages.end()) {
        return;
    }
    const Page& page = device->second;
    XmlTreeItem* element = info.Container(readerInfo, u"device-info");
    info.Leaf(element, u"device-id", FormatText("%u", LongWord(page, 0)));
    info.Leaf(element, u"customer-id", FormatText("0x%08X", LongWord(page, 4)));
    info.Leaf(element, u"firmware-version", FormatText("0x%04X", Word(page, 8)));
    static constexpr std::u16string_view kType62Names[] = {
        u"hf-transponder-driver", u"hf-reader-functions", u"uhf-transponder-driver",
        u"uhf-reader-functions"};
    static constexpr std::u16string_view kOtherNames[] = {u"transponder-driver",
                                                          u"reader-functions"};
    // Type 62 writes four words, bytes 10-17; every other type two, bytes 10-13.
    const std::span<const std::u16string_view> names =
        type == 62 ? std::span<const std::u16string_view>(kType62Names)
                   : std::span<const std::u16string_view>(kOtherNames);
    int at = 10;
    for (std::u16string_view name : names) {
        info.Leaf(element, name, FormatText("0x%04X", Word(page, at)));
        at += 2;
    }
}

}  // namespace

// Without pages set the map is empty, so only reader-name and reader-type are written below
// reader-info.
int QSDM_ReaderConfigFile::WriteReaderInfo(QSDM_DataBase* reader, XmlTreeItem* root) {
    if (reader == nullptr || root == nullptr) {
        return kQsdmErrNullPointer;
    }
    const ReaderInfoPageMap noPages;
    const ReaderInfoPageMap& pages = readerInfo_ ? *readerInfo_ : noPages;
    const std::uint32_t type = reader->GetReaderType();
    ElementBuilder tree(*this);
    XmlTreeItem* readerInfo = tree.Container(root, u"reader-info");
    tree.Leaf(readerInfo, u"reader-name", reader->GetReaderName());
    tree.Leaf(readerInfo, u"reader-type", FormatText("%u", type));
    InfoWriter info(tree);
    WriteControllers(info, readerInfo, type, pages);
    WriteAdditionalInfo(info, readerInfo, type, pages);
    WriteDeviceInfo(info, readerInfo, type, pages);
    // The builder's Result is checked once after all elements are added, so a failed element does
    // not stop the later calls; the last error is set to 0 only on success.
    if (tree.Result() != kQsdmOk) {
        return tree.Result();
    }
    SetLastError(kQsdmOk);
    return kQsdmOk;
}
