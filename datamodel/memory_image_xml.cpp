// The XML form of the memory images and of the profile blocks, and the hand-over of the
// memory model to a reader file module.
//
// An image element ("data-array") names its memory and carries the block count and block
// size; each block is an empty element ("CFG<k>" in the configuration memories, "data<k>"
// elsewhere) with one attribute "b<j>" per byte, two upper-case hex digits. A profile block
// carries a "mask" attribute first, one mask byte per byte of memory 3.
//
// Reading trusts nothing in the element: the count and size are checked against the image
// (in 64 bits) before any block is read, the size must be the block size that the memory
// really uses, and every block is converted whole before any of its bytes is written, so a
// bad value ends the load with that block untouched.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/error_codes.h"
#include "datamodel/hex_text.h"
#include "datamodel/qsdm_database.h"
#include "platform/ascii.h"

namespace {

constexpr char kConfigImageName[] = "Reader EEPROM-Parameter";
constexpr unsigned char kLoadedBlockFlags = kBlockFlagReadFromReader | kBlockFlagChangedOnHost;

// How one memory is written as XML. A fixed size of 0 takes the memory's own block size.
struct ImageForm {
    int memoryId;
    const char* name;
    int fixedBlockSize;
    int firstBlock;
};

constexpr ImageForm kImageForms[] = {
    {kMemoryConfigPermanent, kConfigImageName, 0, 0},
    {kMemoryConfigWorking, "Reader RAM-Parameter", 0, 0},
    {kMemoryAccConfigPermanent, "Reader EEPROM-Parameter for ACC", 32, 64},
    {kMemoryAccConfigWorking, "Reader RAM-Parameter for ACC", 32, 64},
    {kMemoryProtocolData, "Temporary Protocol Data", 32, 0},
    {kMemoryMultijobProtocolData, "Temporary Multijob Protocol Data", 16, 0},
    {kMemoryTransponderSerialNumber, "Transponder Serial-Number", 16, 0},
    {kMemoryTransponderIdNumber, "Transponder ID-Number", 16, 0},
    {kMemoryTransponderAccount, "Transponder Account", 16, 0},
    {kMemoryTransponderPublic, "Transponder Public Memory", 0, 0},
    {kMemoryTransponderSecret, "Transponder Secret Memory", 16, 0},
    {kMemoryTransponderConfig, "Transponder Configuration Memory", 16, 0},
    {kMemoryTransponderDate, "Transponder Date Memory", 16, 0},
};

const ImageForm* FindImageForm(int memoryId) {
    for (const ImageForm& form : kImageForms) {
        if (form.memoryId == memoryId) {
            return &form;
        }
    }
    return nullptr;
}

std::string BlockElementName(int memoryId, std::int64_t block) {
    return (IsConfigurationMemory(memoryId) ? "CFG" : "data") + std::to_string(block);
}

std::string ByteAttributeName(int index) {
    return "b" + std::to_string(index);
}

std::string HexByte(unsigned char byte) {
    std::string text(2, '0');
    datamodel::WriteHexPair(byte, text.data());
    return text;
}

std::string HexBytes(const unsigned char* data, int length) {
    std::string text;
    QsdmBytesToHexString(data, length, &text);
    return text;
}

// A decimal attribute value as "%d" reads it (leading blanks, a sign, digits up to the first
// other character), kept in 64 bits and saturated instead of wrapping; 0 when no digit
// follows.
std::int64_t ReadDecimal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && platform::IsAsciiSpace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    std::int64_t value = 0;
    for (; at < text.size() && platform::IsAsciiDigit(text[at]); ++at) {
        value = value > kLimit ? kLimit : value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

// Exactly 2 x out.size() hex digits into `out`; -106 for any other text.
int ReadExactHex(const std::string& text, std::span<unsigned char> out) {
    if (text.size() != 2 * out.size()) {
        return kQsdmErrParameterOutOfRange;
    }
    for (char c : text) {
        if (!platform::IsAsciiHexDigit(c)) {
            return kQsdmErrParameterOutOfRange;
        }
    }
    const int converted = QsdmHexTextToBytes(text.data(), static_cast<int>(text.size()), out.data(),
                                             static_cast<int>(out.size()));
    return converted < 0 ? converted : kQsdmOk;
}

// The block count and size of an image element, checked against the memory it goes into:
// the count at least 1 (-206); the size one that the element form knows and the one the
// memory uses (-106, so that no block is shifted against the reader's layout); all blocks
// inside the image (-106).
struct ImageShape {
    std::int64_t blocks = 0;
    int blockSize = 0;
};

int CheckImageShape(const ElementAttributes& attributes, int expectedBlockSize,
                    std::size_t imageLength, ImageShape* shape) {
    std::int64_t blocks = 0;
    std::int64_t size = 0;
    if (attributes.size() > 1 && attributes[1].first == "blocks") {
        blocks = ReadDecimal(attributes[1].second);
    }
    if (attributes.size() > 2 && attributes[2].first == "size") {
        size = ReadDecimal(attributes[2].second);
    }
    if (blocks < 1) {
        return kXmlErrNoAttribute;
    }
    const bool knownSize = size == 4 || size == 16 || size == 32 || size == 64;
    if (!knownSize || size != expectedBlockSize) {
        return kQsdmErrParameterOutOfRange;
    }
    if (blocks > static_cast<std::int64_t>(imageLength) / size) {
        return kQsdmErrParameterOutOfRange;
    }
    shape->blocks = blocks;
    shape->blockSize = static_cast<int>(size);
    return kQsdmOk;
}

// Whether attribute `index` of a block element is the byte attribute of byte `byte`.
bool IsByteAttribute(const ElementAttributes& attributes, std::size_t index, int byte) {
    return index < attributes.size() && attributes[index].first == ByteAttributeName(byte);
}

// Hands `model` to `file` to read or write; -121 for a null file.
int Serialize(QSDM_DataBase* model, ReaderFileModule* file, bool read, const char* fileName) {
    if (file == nullptr) {
        return kQsdmErrNullPointer;
    }
    return read ? file->ReadFile(model, fileName) : file->WriteFile(model, fileName);
}

}  // namespace

int QSDM_DataBase::SerializeConfigModule(ReaderFileModule* file, bool read, const char* fileName) {
    return Serialize(this, file, read, fileName);
}

int QSDM_DataBase::SerializeProfileModule(ReaderFileModule* file, bool read, const char* fileName) {
    return Serialize(this, file, read, fileName);
}

int QSDM_DataBase::StoreMemoryImage(int memoryId, ImageDocument* document) {
    if (document == nullptr) {
        return kQsdmErrNullPointer;
    }
    const ImageForm* form = FindImageForm(memoryId);
    const MemoryImage* image = ImageOf(memoryId);
    if (form == nullptr || image == nullptr) {
        return Refuse(kQsdmErrParameterOutOfRange);
    }
    const int blocks = GetBlockCount(memoryId);
    const int size = form->fixedBlockSize != 0 ? form->fixedBlockSize : GetBlockSize(memoryId);
    if (blocks <= 0 || size <= 0 ||
        std::int64_t{blocks} * size > static_cast<std::int64_t>(image->size())) {
        return Refuse(kQsdmErrParameterOutOfRange);
    }
    const ElementAttributes header = {
        {"name", form->name}, {"blocks", std::to_string(blocks)}, {"size", std::to_string(size)}};
    if (const int result = document->AddImageElement(header); result != kQsdmOk) {
        return result;
    }
    const bool flagged = IsConfigurationMemory(memoryId);
    for (int block = form->firstBlock; block < blocks; ++block) {
        const unsigned char* bytes = image->data() + std::int64_t{block} * size;
        ElementAttributes attributes;
        attributes.reserve(static_cast<std::size_t>(size));
        for (int j = 0; j < size; ++j) {
            // A block that was never read or changed is stored as read and changed, so that
            // loading it marks it for writing to the reader.
            const bool flagByte = flagged && j == size - 1;
            const unsigned char value = flagByte && bytes[j] == 0 ? kLoadedBlockFlags : bytes[j];
            attributes.emplace_back(ByteAttributeName(j), HexByte(value));
        }
        const int result = document->AddBlockElement(BlockElementName(memoryId, block), attributes);
        if (result != kQsdmOk) {
            return result;
        }
    }
    return kQsdmOk;
}

int QSDM_DataBase::LoadMemoryImage(int memoryId, ImageDocument* document) {
    if (document == nullptr) {
        return kQsdmErrNullPointer;
    }
    const ImageForm* form = FindImageForm(memoryId);
    MemoryImage* image = ImageOf(memoryId);
    if (form == nullptr || image == nullptr) {
        return Refuse(kQsdmErrParameterOutOfRange);
    }
    ElementAttributes header;
    if (const int result = document->FindImageElement(form->name, &header); result != kQsdmOk) {
        return result;
    }
    const int expectedSize =
        form->fixedBlockSize != 0 ? form->fixedBlockSize : GetBlockSize(memoryId);
    ImageShape shape;
    if (const int result = CheckImageShape(header, expectedSize, image->size(), &shape);
        result != kQsdmOk) {
        return Refuse(result);
    }
    const bool flagged = IsConfigurationMemory(memoryId);
    const int size = shape.blockSize;
    std::vector<std::optional<unsigned char>> bytes(static_cast<std::size_t>(size));
    for (std::int64_t block = 0; block < shape.blocks; ++block) {
        ElementAttributes attributes;
        if (document->FindBlockElement(BlockElementName(memoryId, block), &attributes) != kQsdmOk) {
            continue;  // an absent block keeps its bytes
        }
        for (int j = 0; j < size; ++j) {
            bytes[j].reset();
            if (!IsByteAttribute(attributes, static_cast<std::size_t>(j), j)) {
                continue;
            }
            if (flagged && j == size - 1) {
                bytes[j] = kLoadedBlockFlags;
                continue;
            }
            unsigned char value = 0;
            if (const int result = ReadExactHex(attributes[j].second, {&value, 1});
                result != kQsdmOk) {
                return Refuse(result);
            }
            bytes[j] = value;
        }
        unsigned char* target = image->data() + block * size;
        for (int j = 0; j < size; ++j) {
            if (bytes[j]) {
                target[j] = *bytes[j];
            }
        }
    }
    return kQsdmOk;
}

int QSDM_DataBase::StoreProfileBlocks(ImageDocument* document) {
    if (document == nullptr) {
        return kQsdmErrNullPointer;
    }
    const MemoryImage& config = *ImageOf(kMemoryConfigPermanent);
    const MemoryImage& masks = *ImageOf(kMemoryProfileMask);
    const int blocks = GetBlockCount(kMemoryConfigPermanent);
    const int size = GetConfigBlockSize();
    const std::int64_t length = std::int64_t{blocks} * size;
    if (blocks <= 0 || size <= 0 || length > static_cast<std::int64_t>(config.size()) ||
        length > static_cast<std::int64_t>(masks.size())) {
        return Refuse(kQsdmErrParameterOutOfRange);
    }
    const ElementAttributes header = {{"name", kConfigImageName},
                                      {"blocks", std::to_string(blocks)},
                                      {"size", std::to_string(size)}};
    if (const int result = document->AddImageElement(header); result != kQsdmOk) {
        return result;
    }
    for (int block = 0; block < blocks; ++block) {
        const std::int64_t offset = std::int64_t{block} * size;
        ElementAttributes attributes;
        attributes.reserve(static_cast<std::size_t>(size) + 1);
        attributes.emplace_back("mask", HexBytes(masks.data() + offset, size));
        for (int j = 0; j < size; ++j) {
            attributes.emplace_back(ByteAttributeName(j), HexByte(config[offset + j]));
        }
        const int result =
            document->AddBlockElement(BlockElementName(kMemoryConfigPermanent, block), attributes);
        if (result != kQsdmOk) {
            return result;
        }
    }
    return kQsdmOk;
}

int QSDM_DataBase::LoadProfileBlocks(ImageDocument* document) {
    if (document == nullptr) {
        return kQsdmErrNullPointer;
    }
    MemoryImage& config = *ImageOf(kMemoryConfigPermanent);
    MemoryImage& masks = *ImageOf(kMemoryProfileMask);
    ElementAttributes header;
    if (const int result = document->FindImageElement(kConfigImageName, &header);
        result != kQsdmOk) {
        return result;
    }
    ImageShape shape;
    if (const int result = CheckImageShape(header, GetConfigBlockSize(),
                                           std::min(config.size(), masks.size()), &shape);
        result != kQsdmOk) {
        return Refuse(result);
    }
    const int size = shape.blockSize;
    std::vector<unsigned char> mask(static_cast<std::size_t>(size));
    std::vector<unsigned char> profile(static_cast<std::size_t>(size));
    std::vector<unsigned char> applied(static_cast<std::size_t>(size));
    for (std::int64_t block = 0; block < shape.blocks; ++block) {
        ElementAttributes attributes;
        const int found = document->FindBlockElement(
            BlockElementName(kMemoryConfigPermanent, block), &attributes);
        if (found != kQsdmOk) {
            return Refuse(found);
        }
        const std::string maskText = attributes.empty() ? std::string() : attributes[0].second;
        if (const int result = ReadExactHex(maskText, mask); result != kQsdmOk) {
            return Refuse(result);
        }
        for (int j = 0; j < size; ++j) {
            // A byte without its attribute keeps its value in memory 3.
            applied[j] = 0;
            if (mask[j] == 0 || !IsByteAttribute(attributes, static_cast<std::size_t>(j) + 1, j)) {
                continue;
            }
            if (const int result = ReadExactHex(attributes[j + 1].second, {&profile[j], 1});
                result != kQsdmOk) {
                return Refuse(result);
            }
            applied[j] = mask[j];
        }
        const std::int64_t offset = block * size;
        for (int j = 0; j < size; ++j) {
            masks[offset + j] = mask[j];
            config[offset + j] = static_cast<unsigned char>((config[offset + j] & ~applied[j]) |
                                                            (profile[j] & applied[j]));
        }
    }
    return kQsdmOk;
}
