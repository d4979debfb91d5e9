// ReadHeaderOnly of the firmware file classes: a quick check of the header lines, then a copy
// of the document without the text of its data elements, read like a whole file.
//
// The data elements are stepped over without being read: when the element's data length
// promises a long text, the reader jumps to where "</data>" must stand and checks that it
// does; when it does not (wrapped text, a data length that does not match), it falls back to
// reading through the element. Either way no element behind the data is lost.
#include <algorithm>

#include "datamodel/error_codes.h"
#include "xml/byte_text.h"
#include "xml/decimal_text.h"
#include "xml/file_handle.h"
#include "xml/fw_update_base.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_file.h"
#include "xml/line_reader.h"

namespace {

constexpr int kMaxLines = 150;
// The declaration and the root tag must stand within a line's first characters.
constexpr std::size_t kLineHead = 16;
// Data texts longer than this are jumped over; shorter ones are read through.
constexpr std::uint64_t kJumpAboveDataLength = 65548;

constexpr std::string_view kDataStart = "<data>";
constexpr std::string_view kDataEnd = "</data>";
constexpr std::string_view kDataLengthStart = "<data-length>";

bool HeadContains(std::string_view line, std::string_view pattern) {
    return line.substr(0, kLineHead).find(pattern) != std::string_view::npos;
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

// major.minor after `tag` in `line`, as (major mod 256) << 8 | (minor mod 256).
std::uint32_t VersionAfter(std::string_view line, std::size_t tag, std::string_view tagText) {
    return ScanMajorMinor(line.substr(tag + tagText.size()));
}

// The decimal number after "<data-length>", up to the next "<", saturated at 2^64 - 1.
std::uint64_t DataLengthOf(std::string_view line) {
    std::string_view digits = line.substr(kDataLengthStart.size());
    digits = digits.substr(0, digits.find('<'));
    digits = WithoutLeadingBlanks(digits);
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            break;
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    return value;
}

// Builds the copy of a firmware file without its data texts, checking the header lines on
// the way. Every operation returns 0 or the error that ends the read.
class HeaderCopy {
public:
    HeaderCopy(std::FILE* file, std::uint64_t fileSize, const FirmwareFileFormat& format,
               std::string_view root)
        : reader_(file),
          fileSize_(fileSize),
          format_(format),
          rootTag_("<" + std::string(root) + ">") {}

    int Build();
    const std::string& Text() const { return copy_; }

private:
    enum class Stage {
        kDeclaration,
        kRoot,
        kDocumentType,
        kDocumentVersion,
        kMinToolVersion,
        kBody
    };

    int TakeLine(std::string_view line);
    // Steps over the rest of a data element whose start tag begins `line`.
    int SkipData(std::string_view line);
    // Jumps to where the end tag must be by the data length; false when it is not there.
    bool JumpOverData(std::uint64_t textRead);
    // Reads up to the end tag, which may begin in `textRead`, the data text read so far;
    // -200 when the file ends first.
    int ReadThroughData(std::string_view textRead);

    LineReader reader_;
    const std::uint64_t fileSize_;
    const FirmwareFileFormat& format_;
    const std::string rootTag_;
    Stage stage_ = Stage::kDeclaration;
    std::uint64_t dataLength_ = 0;
    std::string copy_;
};

int HeaderCopy::Build() {
    // Sized once for the longest line the reader hands out: a data line reaches it.
    std::string line;
    line.reserve(LineReader::kMaxLine);
    for (int lines = 0;; ++lines) {
        if (!reader_.ReadLine(line)) {
            return reader_.Failed() ? int{kXmlErrNotXmlDocument} : int{kQsdmOk};
        }
        if (lines == kMaxLines) {
            return kXmlErrNotXmlDocument;
        }
        if (const int code = TakeLine(line); code != kQsdmOk) {
            return code;
        }
    }
}

int HeaderCopy::TakeLine(std::string_view line) {
    if (line.front() == '\n') {
        return kQsdmOk;
    }
    if (stage_ == Stage::kDeclaration) {
        if (!HeadContains(line, "<?xml")) {
            return kXmlErrNotXmlDocument;
        }
        stage_ = Stage::kRoot;
        return kQsdmOk;
    }
    if (line.starts_with("<!--")) {
        return kQsdmOk;
    }
    switch (stage_) {
        case Stage::kRoot:
            if (!HeadContains(line, rootTag_)) {
                return kXmlErrNoRootElement;
            }
            stage_ = Stage::kDocumentType;
            break;
        case Stage::kDocumentType: {
            constexpr std::string_view kTag = "<document-type>";
            if (const std::size_t tag = line.find(kTag); tag != std::string_view::npos) {
                if (line.find(kFirmwareDocumentType, tag + kTag.size()) == std::string_view::npos) {
                    return kXmlErrFileType;
                }
                stage_ = Stage::kDocumentVersion;
            }
            break;
        }
        case Stage::kDocumentVersion: {
            constexpr std::string_view kTag = "<document-version>";
            if (const std::size_t tag = line.find(kTag); tag != std::string_view::npos) {
                if (VersionAfter(line, tag, kTag) < format_.lowestDocumentVersion) {
                    return kXmlErrDocumentVersion;
                }
                stage_ = format_.IsVersion2() ? Stage::kMinToolVersion : Stage::kBody;
            }
            break;
        }
        case Stage::kMinToolVersion: {
            constexpr std::string_view kTag = "<min-tool-version>";
            if (const std::size_t tag = line.find(kTag); tag != std::string_view::npos) {
                if (VersionAfter(line, tag, kTag) > ScanMajorMinor(kUpdateToolVersionText)) {
                    return FwUpdErrNewerToolRequired;
                }
                stage_ = Stage::kBody;
            }
            break;
        }
        case Stage::kBody: {
            const std::string_view element = WithoutLeadingBlanks(line);
            if (element.starts_with(kDataStart)) {
                return SkipData(element);
            }
            if (element.starts_with(kDataLengthStart)) {
                dataLength_ = DataLengthOf(element);
            }
            break;
        }
        case Stage::kDeclaration:
            break;
    }
    copy_.append(line);
    return kQsdmOk;
}

int HeaderCopy::SkipData(std::string_view line) {
    const std::string_view text = line.substr(kDataStart.size());
    if (const std::size_t end = text.find(kDataEnd); end != std::string_view::npos) {
        copy_.append(text.substr(end + kDataEnd.size()));
        return kQsdmOk;
    }
    if (dataLength_ > kJumpAboveDataLength && JumpOverData(text.size())) {
        std::string rest;
        reader_.ReadLine(rest);
        copy_.append(rest);
        return kQsdmOk;
    }
    return ReadThroughData(text);
}

bool HeaderCopy::JumpOverData(std::uint64_t textRead) {
    if (dataLength_ < textRead) {
        return false;
    }
    const std::uint64_t start = reader_.Position();
    const std::uint64_t remaining = dataLength_ - textRead;
    if (start > fileSize_ || remaining > fileSize_ - start ||
        fileSize_ - start - remaining < kDataEnd.size()) {
        return false;
    }
    if (reader_.Seek(start + remaining) && reader_.TakeIf(kDataEnd)) {
        return true;
    }
    reader_.Seek(start);
    return false;
}

int HeaderCopy::ReadThroughData(std::string_view textRead) {
    // The end tag may be cut between two pieces of a long line.
    const auto tail = [](std::string_view text) {
        return std::string(text.substr(text.size() - std::min(text.size(), kDataEnd.size() - 1)));
    };
    std::string carried = tail(textRead);
    std::string piece;
    while (reader_.ReadLine(piece)) {
        const std::string joined = carried + piece;
        if (const std::size_t end = joined.find(kDataEnd); end != std::string::npos) {
            copy_.append(std::string_view(joined).substr(end + kDataEnd.size()));
            return kQsdmOk;
        }
        carried = tail(joined);
    }
    return kXmlErrNotXmlDocument;
}

}  // namespace

int QSDM_XmlParser_FirmwareUpdateFileCommon::ReadHeaderOnly(std::string_view fileName,
                                                            std::string_view vendor,
                                                            std::string_view rootName,
                                                            std::string_view key, bool readData) {
    readDataBlocks_ = readData;
    if (readData) {
        textSupplied_ = false;
        return ReadDocument(fileName, vendor, rootName, key);
    }
    const auto fail = [this](int code) {
        owner_.DeleteAllParts();
        lastError_ = code;
        return code;
    };
    if (fileName.empty()) {
        return fail(kQsdmErrNullPointer);
    }
    const FileHandle file = OpenFileHandle(fileName, "rb");
    if (!file) {
        return fail(kQsdmErrFileOpen);
    }
    std::uint64_t fileSize = 0;
    if (const int code = MeasureFirmwareFile(fileName, fileSize); code != kQsdmOk) {
        return fail(code);
    }
    HeaderCopy copy(file.get(), fileSize, format_,
                    rootName.empty() ? format_.defaultRoot : rootName);
    if (const int code = copy.Build(); code != kQsdmOk) {
        return fail(code);
    }
    mode_ = XmlDocumentMode::kRead;
    if (const int code = ReadDocFromString(WidenBytes(copy.Text())); code != kQsdmOk) {
        DeleteAllTagItems();
        return fail(code);
    }
    textSupplied_ = true;
    const int code = ReadDocument(fileName, vendor, rootName, key);
    textSupplied_ = false;
    lastError_ = code;
    return code;
}
