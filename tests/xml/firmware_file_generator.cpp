/*
 * Builds firmware update file text, and the keyed checksum a reader must compute for it, from a
 * GenFile description, without using the program's writer. GenerateFirmwareFile drives a Writer
 * through the header, reader and controller sections, and fills the header checksum from
 * DocumentChecksum unless the description sets one. DocumentChecksum feeds header fields, reader
 * fields and controllers into a running CRC-16 through the Checksum helper, in a fixed order that
 * ends with the program key. ReferenceCrc16 and ReferenceBase64 supply the data checksums and the
 * encoded data, and TypicalFile gives a valid description for tests to spoil.
 */
#include "tests/xml/firmware_file_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "datamodel/program_keys.h"

namespace fwtest {

namespace {

// Maps the controller text of a required version element to its numeric code; any text not in the
// table, such as "HBN", yields 0.
std::uint32_t ControllerCode(const std::string& text) {
    static const std::map<std::string, std::uint32_t> kCodes = {
        {"FPGA", 1}, {"RFC", 2}, {"ACC", 3}, {"BL", 4}, {"KB", 5}, {"SCR", 7}, {"WLAN", 8}};
    const auto it = kCodes.find(text);
    return it == kCodes.end() ? 0 : it->second;
}

// "LAN" and "TCP" both give 0x04, so listing both sets one bit; unknown texts add no bit.
std::uint32_t PortBit(const std::string& text) {
    static const std::map<std::string, std::uint32_t> kBits = {
        {"Serial", 0x01}, {"Serial_RS4xx", 0x02}, {"TCP", 0x04},      {"LAN", 0x04},
        {"WLAN", 0x08},   {"USB", 0x10},          {"Bluetooth", 0x20}};
    const auto it = kBits.find(text);
    return it == kBits.end() ? 0 : it->second;
}

// Up to three numbers joined by points, as sscanf("%d.%d.%d") would read them.
std::vector<int> DottedNumbers(const std::string& text, int count) {
    // Numbers missing from the text stay 0, so "8.2" with count 3 gives {8, 2, 0}, and "2.1.0"
    // with count 2 gives {2, 1}.
    std::vector<int> numbers(count, 0);
    int read[3] = {0, 0, 0};
    // sscanf stops at the first field that does not match, and returns EOF for empty text; a
    // negative or zero `got` copies nothing and leaves all zeros.
    const int got = std::sscanf(text.c_str(), "%d.%d.%d", &read[0], &read[1], &read[2]);
    for (int i = 0; i < count && i < got; ++i) {
        numbers[i] = read[i];
    }
    return numbers;
}

// Packs the first two numbers into one byte each, so "1.3" gives 0x0103 and "8.2" gives 0x0802;
// parts above 255 are masked.
std::uint32_t MajorMinor(const std::string& text) {
    const std::vector<int> n = DottedNumbers(text, 2);
    return (static_cast<std::uint32_t>(n[0]) & 0xFF) << 8 |
           (static_cast<std::uint32_t>(n[1]) & 0xFF);
}

// Accumulates one CRC-16 over texts and 32-bit values in the order of the calls, so the call order
// is part of the result.
class Checksum {
public:
    explicit Checksum(std::uint32_t start) : crc_(start) {}
    void Text(const std::string& text) {
        crc_ =
            ReferenceCrc16(crc_, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    // Values enter as four bytes, least significant first, whatever the host byte order.
    void Value(std::uint32_t value) {
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        crc_ = ReferenceCrc16(crc_, bytes, 4);
    }
    std::uint32_t Result() const { return crc_; }

private:
    std::uint32_t crc_;
};

// Without an explicit version, format 1 gets "1.3" and every other format "2.0"; both the header
// element and the checksum use this text.
std::string DocumentVersionText(const GenFile& file) {
    return file.documentVersion.value_or(file.format == 1 ? "1.3" : "2.0");
}

// Cuts the base64 text into chunks of base64LineLength characters joined by the file's line end,
// with none after the last chunk; 8 characters with length 3 give "abc", "def", "gh" on three
// lines.
std::string WrappedBase64(const std::vector<std::uint8_t>& data, const GenFile& file) {
    const std::string text = ReferenceBase64(data);
    if (file.base64LineLength == 0) {
        return text;
    }
    std::string wrapped;
    for (std::size_t pos = 0; pos < text.size(); pos += file.base64LineLength) {
        if (pos > 0) {
            wrapped += file.lineEnd;
        }
        wrapped += text.substr(pos, file.base64LineLength);
    }
    return wrapped;
}

// A partitioned controller writes an empty data element, so its own length defaults to 0;
// otherwise the default is the length of the unwrapped base64 text, e.g. 1336 for 1000 bytes, so
// wrapping line ends are never counted.
std::uint32_t DataLengthOf(const GenController& controller) {
    if (!controller.partitions.empty()) {
        return controller.dataLength.value_or(0);
    }
    return controller.dataLength.value_or(
        static_cast<std::uint32_t>(ReferenceBase64(controller.data).size()));
}

std::uint32_t DataLengthOf(const GenPartition& partition) {
    return partition.dataLength.value_or(
        static_cast<std::uint32_t>(ReferenceBase64(partition.data).size()));
}

// Each line is followed by the file's line end, so a chosen line end appears after every element;
// Take moves the text out and is meant to be called once at the end.
class Writer {
public:
    explicit Writer(const GenFile& file) : file_(file) {}

    void Line(const std::string& text) { out_ += text + file_.lineEnd; }
    void Leaf(const std::string& name, const std::string& value) {
        Line("<" + name + ">" + value + "</" + name + ">");
    }
    void Leaf(const std::string& name, std::uint32_t value) { Leaf(name, std::to_string(value)); }
    std::string Take() { return std::move(out_); }

private:
    // Held by reference, so the Writer must not outlive the description it was made with.
    const GenFile& file_;
    std::string out_;
};

// Writes the controller elements in a fixed order; bank-number and optional-info only when set,
// and a verify attribute only when its value is given.
void WriteController(Writer& w, const GenFile& file, const GenController& c) {
    w.Line("<controller>");
    w.Leaf("controller-type", c.type);
    w.Leaf("controller-sub-type", c.subType);
    if (c.bank) {
        w.Leaf("bank-number", *c.bank);
    }
    w.Leaf("acc-reset", c.accReset);
    w.Leaf("rfc-reset", c.rfcReset);
    w.Leaf("firmware-version", c.firmwareVersion);
    if (c.optionalInfo) {
        const GenOptionalInfo& info = *c.optionalInfo;
        const auto verify = [](const std::optional<std::string>& value) {
            return value ? " verify=\"" + *value + "\"" : std::string();
        };
        w.Line("<optional-info>");
        w.Leaf("manufacturer-id", info.manufacturerId);
        w.Leaf("chip-type-id", info.chipTypeId);
        w.Line("<revision-code" + verify(info.revisionVerify) + ">" +
               std::to_string(info.revisionCode) + "</revision-code>");
        w.Line("<flashsize" + verify(info.flashVerify) + ">" + std::to_string(info.flashSize) +
               "</flashsize>");
        w.Line("</optional-info>");
    }
    // Without partitions the checksum defaults to the CRC-16 (start 0xFFFF) of the raw bytes, not
    // of the base64 text; with partitions the controller's checksum defaults to 0 and each
    // partition carries its own CRC.
    if (c.partitions.empty()) {
        w.Leaf("checksum",
               c.checksum.value_or(ReferenceCrc16(0xFFFF, c.data.data(), c.data.size())));
        w.Leaf("data-length", DataLengthOf(c));
        w.Leaf("data", WrappedBase64(c.data, file));
    } else {
        w.Leaf("checksum", c.checksum.value_or(0));
        w.Leaf("data-length", DataLengthOf(c));
        w.Line("<data></data>");
        // Partitions are written in description order, e.g. "2" before "1" in TypicalFile, while
        // DocumentChecksum sorts them by number.
        for (const GenPartition& p : c.partitions) {
            w.Line("<partition no=\"" + p.number + "\">");
            w.Leaf("checksum",
                   p.checksum.value_or(ReferenceCrc16(0xFFFF, p.data.data(), p.data.size())));
            w.Leaf("data-length", DataLengthOf(p));
            w.Leaf("data", WrappedBase64(p.data, file));
            w.Line("</partition>");
        }
    }
    w.Line("</controller>");
}

}  // namespace

// Shifts right one bit at a time, XORing 0x8408 when the low bit was set; zero length returns
// `start` unchanged, and the result stays within 16 bits as long as `start` does.
std::uint32_t ReferenceCrc16(std::uint32_t start, const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = start;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
        }
    }
    return crc;
}

// Every group of up to three bytes becomes four characters: one final byte gives two characters
// and "==", two bytes give three and "=", and empty input gives an empty string.
std::string ReferenceBase64(const std::vector<std::uint8_t>& data) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::size_t rest = std::min<std::size_t>(3, data.size() - i);
        // The byte is promoted to int before the shift; 0xFF << 16 still fits.
        std::uint32_t group = data[i] << 16;
        if (rest > 1) {
            group |= data[i + 1] << 8;
        }
        if (rest > 2) {
            group |= data[i + 2];
        }
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += rest > 1 ? kAlphabet[group >> 6 & 63] : '=';
        text += rest > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

// An xorshift sequence, so the same seed always gives the same bytes and tests can rebuild
// expected data; for seed 0 the state starts at 1, since a zero state would only ever yield zero
// bytes.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 11);
    }
    return bytes;
}

// Vendor, reader name, firmware identifier and the fixed header texts written by
// GenerateFirmwareFile do not enter this checksum; minimum tool version, reader revisions and
// assemblies enter only for format 2.
std::uint32_t DocumentChecksum(const GenFile& file) {
    Checksum crc(program_keys::FirmwareFileCrcStart());
    const std::uint32_t documentVersion = MajorMinor(DocumentVersionText(file));
    crc.Text(file.documentType);
    crc.Value(documentVersion);
    if (file.format == 2) {
        crc.Value(MajorMinor(file.minToolVersion));
    }
    crc.Value(file.readerType);
    if (file.format == 2) {
        for (const std::uint32_t revision : file.readerRevisions) {
            crc.Value(revision & 0xFF);
        }
        for (const std::uint32_t assembly : file.readerAssemblies) {
            crc.Value(assembly & 0xFF);
        }
    }
    // Keyed by controller code, so versions enter in ascending code order rather than file order,
    // and a repeated code counts only its first entry; TypicalFile's RFC "2.1.0" and ACC "1.4.7"
    // enter as "02.01.00" then "01.04.07".
    std::map<std::uint32_t, std::string> versions;  // the first of each code
    for (const auto& [controller, version] : file.requiredVersions) {
        const std::vector<int> n = DottedNumbers(version, 3);
        char text[16];
        // Each part is masked to a byte and padded to two digits; the longest result,
        // "255.255.255", needs 12 of the 16 characters.
        std::snprintf(text, sizeof text, "%02d.%02d.%02d", n[0] & 0xFF, n[1] & 0xFF, n[2] & 0xFF);
        versions.emplace(ControllerCode(controller), text);
    }
    for (const auto& [code, text] : versions) {
        crc.Text(text);
    }
    // Absent optional numbers are skipped entirely rather than counted as 0.
    for (const auto& value : {file.deviceId, file.customerId, file.readerFunctions,
                              file.transponderDriver, file.region}) {
        if (value) {
            crc.Value(*value);
        }
    }
    // Ports enter only when at least one is listed. For format 1 below document version 1.3, one
    // code replaces the bit set, taken from the first matching group in the order serial, network
    // or WLAN, USB, Bluetooth, else 255; TypicalFile's Serial, LAN and USB give bits 0x15 and code
    // 0.
    if (!file.portTypes.empty()) {
        std::uint32_t bits = 0;
        for (const std::string& port : file.portTypes) {
            bits |= PortBit(port);
        }
        if (file.format == 1 && documentVersion < 0x0103) {
            const std::uint32_t code = (bits & 0x03)   ? 0
                                       : (bits & 0x0C) ? 2
                                       : (bits & 0x10) ? 1
                                       : (bits & 0x20) ? 3
                                                       : 255;
            crc.Value(code);
        } else {
            crc.Value(bits);
        }
    }
    for (const std::string& item : file.optionalItems) {
        crc.Text(item);
    }
    // stable_sort orders controllers by type while equal types keep description order;
    // TypicalFile's RFC part (type 2) comes before the ACC part (type 3).
    std::vector<const GenController*> parts;
    for (const GenController& c : file.controllers) {
        parts.push_back(&c);
    }
    std::stable_sort(
        parts.begin(), parts.end(),
        [](const GenController* a, const GenController* b) { return a->type < b->type; });
    for (const GenController* c : parts) {
        crc.Value(c->type);
        crc.Value(c->subType);
        if (c->bank) {
            crc.Value(*c->bank);
        }
        // Any nonzero reset value counts as 1.
        crc.Value(c->accReset != 0 ? 1 : 0);
        crc.Value(c->rfcReset != 0 ? 1 : 0);
        // Uses the written length, so an explicit dataLength override is checksummed as written.
        crc.Value(DataLengthOf(*c));
        crc.Text(c->firmwareVersion);
        // Keyed by the numeric value of the number text, so lengths enter in ascending order and a
        // repeated number counts once; TypicalFile's ACC gives 404 for "1" (301 bytes) then 400
        // for "2" (300 bytes). std::stoul throws on text that does not start with a number.
        std::map<std::uint32_t, std::uint32_t> partitionLengths;
        for (const GenPartition& p : c->partitions) {
            partitionLengths.emplace(static_cast<std::uint32_t>(std::stoul(p.number)),
                                     DataLengthOf(p));
        }
        for (const auto& [number, length] : partitionLengths) {
            crc.Value(length);
        }
        if (c->optionalInfo) {
            const GenOptionalInfo& info = *c->optionalInfo;
            crc.Value(info.manufacturerId);
            crc.Value(info.chipTypeId);
            // Revision code and flash size count unless the verify attribute is present with a
            // value other than "1".
            if (!info.revisionVerify || *info.revisionVerify == "1") {
                crc.Value(info.revisionCode);
            }
            if (!info.flashVerify || *info.flashVerify == "1") {
                crc.Value(info.flashSize);
            }
        }
    }
    // The program key enters last, after every document field.
    crc.Text(program_keys::FirmwareFileKey());
    return crc.Result();
}

// Any format other than 1 gets root ORVI, but the format-2 elements are written only when format
// is exactly 2.
std::string GenerateFirmwareFile(const GenFile& file) {
    Writer w(file);
    const std::string root = file.format == 1 ? "VORN" : "ORVI";
    w.Line("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>");
    w.Line("");
    w.Line("<!-- made by the test generator -->");
    w.Line("");
    w.Line("<" + root + ">");
    w.Line("<file-header>");
    w.Leaf("document-type", file.documentType);
    w.Leaf("document-version", DocumentVersionText(file));
    if (file.format == 2) {
        w.Leaf("min-tool-version", file.minToolVersion);
    }
    w.Leaf("vendor", file.vendor);
    if (file.format == 1) {
        // These fixed texts and the date, time and comment below are not covered by
        // DocumentChecksum, so editing them leaves the checksum valid.
        w.Leaf("qsdm-version", "05.02.00");
    } else {
        w.Leaf("qsdm-core-version", "05.02.00");
        w.Leaf("qsdm-service-version", "08.02.00");
    }
    w.Leaf("date", "2026-01-02");
    w.Leaf("time", "10:11:12");
    w.Leaf("comment", "generated");
    // value_or takes its argument eagerly, so DocumentChecksum runs even when the description sets
    // a checksum.
    w.Leaf("checksum", file.checksum.value_or(DocumentChecksum(file)));
    w.Line("</file-header>");
    w.Line("<reader>");
    w.Leaf("reader-name", file.readerName);
    w.Leaf("reader-type", file.readerType);
    // The element name depends on the format, and the controller-type attribute text is written as
    // given, unknown texts included.
    const std::string versionElement =
        file.format == 1 ? "firmware-version" : "min-firmware-version";
    for (const auto& [controller, version] : file.requiredVersions) {
        w.Line("<" + versionElement + " controller-type=\"" + controller + "\">" + version + "</" +
               versionElement + ">");
    }
    // Same element order as the optional numbers in DocumentChecksum; absent values write no
    // element.
    const std::pair<const char*, const std::optional<std::uint32_t>*> numbers[] = {
        {"device-id", &file.deviceId},
        {"customer-id", &file.customerId},
        {"reader-functions", &file.readerFunctions},
        {"transponder-driver", &file.transponderDriver},
        {"region", &file.region}};
    for (const auto& [name, value] : numbers) {
        if (*value) {
            w.Leaf(name, **value);
        }
    }
    for (const std::string& port : file.portTypes) {
        w.Leaf("port-type", port);
    }
    if (file.firmwareIdentifier) {
        w.Leaf("firmware-identifier", *file.firmwareIdentifier);
    }
    for (const std::string& item : file.optionalItems) {
        w.Leaf("optional", item);
    }
    if (file.format == 2) {
        for (const std::uint32_t revision : file.readerRevisions) {
            w.Leaf("reader-revision", revision);
        }
        for (const std::uint32_t assembly : file.readerAssemblies) {
            w.Leaf("reader-assembly", assembly);
        }
    }
    w.Line("</reader>");
    // Controllers are written in description order; only the checksum sorts them by type.
    for (const GenController& controller : file.controllers) {
        WriteController(w, file, controller);
    }
    w.Line("</" + root + ">");
    return w.Take();
}

// The RF part has 1000 unpartitioned bytes, optional info with no revision verify attribute and
// flash verify "1"; the ACC part has a bank, an ACC reset and partitions "2" and "1" of 300 and
// 301 bytes.
GenFile TypicalFile(int format) {
    GenFile file;
    file.format = format;
    file.readerType = 44;
    file.requiredVersions = {{"RFC", "2.1.0"}, {"ACC", "1.4.7"}};
    file.deviceId = 0x12345678;
    file.customerId = 7;
    file.readerFunctions = 0x2001;
    file.transponderDriver = 3;
    file.region = 1;
    file.portTypes = {"Serial", "LAN", "USB"};
    file.firmwareIdentifier = "00112233445566778899";
    file.optionalItems = {"first note", "second note"};
    file.readerRevisions = {1, 2};
    file.readerAssemblies = {0};

    GenController rfc;
    rfc.type = 2;
    rfc.subType = 1;
    rfc.firmwareVersion = "02.03.04";
    rfc.optionalInfo = GenOptionalInfo{3, 17, 0x0F, 512, std::nullopt, std::string("1")};
    rfc.data = PatternBytes(1000, 1);

    GenController acc;
    acc.type = 3;
    acc.subType = 2;
    acc.bank = 1;
    acc.accReset = 1;
    acc.firmwareVersion = "03.00.01";
    acc.partitions = {{"2", PatternBytes(300, 2), {}, {}}, {"1", PatternBytes(301, 3), {}, {}}};

    file.controllers = {rfc, acc};
    return file;
}

// Replaces only the first occurrence; when `from` is absent it records a non-fatal failure and
// returns the text unchanged, so the test goes on with an undamaged file.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
    const std::size_t pos = text.find(from);
    if (pos == std::string::npos) {
        ADD_FAILURE() << "text to replace not found: " << from;
        return text;
    }
    text.replace(pos, from.size(), to);
    return text;
}

}  // namespace fwtest
