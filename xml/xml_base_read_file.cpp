// Loading a document file into the engine and the quick checks on the open file.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "datamodel/error_codes.h"
#include "platform/memory_advice.h"
#include "xml/byte_text.h"
#include "xml/text_search.h"
#include "xml/xml_base.h"

namespace {

// The file is read in chunks of this many characters; a zero byte ends its chunk, the rest of
// that chunk is dropped and reading goes on with the next one.
constexpr std::size_t kReadChunk = 100;
constexpr std::size_t kFileBlock = 64 * 1024;
// "<?xml" must start within the file's first bytes.
constexpr std::size_t kDeclarationWindow = 16;
constexpr std::size_t kCheckBlock = 128;

std::string DropChunkTailsAfterZero(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t chunk = 0; chunk < text.size(); chunk += kReadChunk) {
        const std::string_view piece = text.substr(chunk, kReadChunk);
        kept.append(piece.substr(0, std::min(piece.size(), FindChar(piece, u'\0', 0))));
    }
    return kept;
}

// The length of the open file in bytes, or -1; leaves the position at its end.
long FileLength(std::FILE* file) {
    return std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
}

}  // namespace

int QSDM_XMLBase::ReadDoc() {
    if (!file_) {
        return Result(kQsdmErrNullPointer);
    }
    const long length = FileLength(file_.get());
    if (std::fseek(file_.get(), 0, SEEK_SET) != 0) {
        return Result(kQsdmErrFileRead);
    }
    try {
        // One byte per character, as the file stores them.
        std::string& text = document_.EditBytes();
        text.clear();
        // Sized once from the file's length: one character per byte at most.
        if (length > 0) {
            text.reserve(static_cast<std::size_t>(length));
            platform::AdviseLargeBuffer(text.data(), text.capacity());
        }
        StoredTextDecoder decoder(text);
        std::vector<char> block(kFileBlock);
        // Each byte becomes one character, so the text holds a zero only where a block did.
        bool zeroRead = false;
        for (;;) {
            const std::size_t count = std::fread(block.data(), 1, block.size(), file_.get());
            if (count == 0) {
                if (std::ferror(file_.get())) {
                    return Result(kQsdmErrFileRead);
                }
                break;
            }
            zeroRead = zeroRead || std::memchr(block.data(), 0, count) != nullptr;
            decoder.Feed(std::string_view(block.data(), count));
            document_.IndexAppended();
        }
        decoder.Finish();
        document_.IndexAppended();

        std::string_view firstChunk = std::string_view(text).substr(0, kReadChunk);
        firstChunk = firstChunk.substr(0, std::min(firstChunk.size(), FindChar(firstChunk, 0, 0)));
        ParseXmlDeclaration(firstChunk);

        if (zeroRead && FindChar(text, u'\0', 0) != std::string_view::npos) {
            document_.EditBytes() = DropChunkTailsAfterZero(text);
        }
    } catch (const std::bad_alloc&) {
        document_.EditBytes().clear();
        return Result(kQsdmErrOutOfMemory);
    }
    DeleteAllTagItems();
    return Result(kQsdmOk);
}

int QSDM_XMLBase::CheckXmlDeclaration() {
    if (!file_) {
        return Result(kQsdmErrNullPointer);
    }
    if (std::fseek(file_.get(), 0, SEEK_SET) != 0) {
        return Result(kQsdmErrFileRead);
    }
    std::array<char, kDeclarationWindow> start{};
    const std::size_t count = std::fread(start.data(), 1, start.size(), file_.get());
    if (count < start.size()) {
        if (std::ferror(file_.get())) {
            return Result(kQsdmErrFileRead);
        }
        return Result(kXmlErrNotXmlDocument);
    }
    std::string_view head(start.data(), start.size());
    head = head.substr(0, std::min(head.size(), head.find('\0')));
    if (head.find("<?xml") == std::string_view::npos) {
        return Result(kXmlErrNotXmlDocument);
    }
    return Result(kQsdmOk);
}

int QSDM_XMLBase::CheckRootTag() {
    return SearchFileForPattern("<VORN>", kXmlErrNoRootElement);
}

int QSDM_XMLBase::CheckTag(std::string_view name) {
    std::string pattern;
    pattern.reserve(name.size() + 2);
    pattern.append("<").append(name).append(">");
    return SearchFileForPattern(pattern, kXmlErrElementMissing);
}

// Reads the file in blocks and keeps the tail of each block in front of the next one, so that
// a tag lying across a block boundary is found as well.
int QSDM_XMLBase::SearchFileForPattern(std::string_view pattern, int notFoundCode) {
    if (!file_) {
        return Result(kQsdmErrNullPointer);
    }
    if (std::fseek(file_.get(), 0, SEEK_SET) != 0) {
        return Result(kQsdmErrFileRead);
    }
    const std::size_t carry = pattern.empty() ? 0 : pattern.size() - 1;
    std::string window;
    std::array<char, kCheckBlock> block{};
    for (;;) {
        const std::size_t count = std::fread(block.data(), 1, block.size(), file_.get());
        if (count == 0) {
            return Result(std::ferror(file_.get()) ? int{kQsdmErrFileRead} : notFoundCode);
        }
        window.append(block.data(), count);
        if (window.find(pattern) != std::string::npos) {
            return Result(kQsdmOk);
        }
        if (window.size() > carry) {
            window.erase(0, window.size() - carry);
        }
    }
}

int QSDM_XMLBase::ParseXmlDeclaration(std::string_view firstChunk) {
    declarationVersion_.clear();
    declarationEncoding_.clear();
    declarationStandalone_.clear();
    constexpr std::string_view kDelimiters = "<?=> \"";
    std::vector<std::string_view> tokens;
    std::size_t pos = firstChunk.find_first_not_of(kDelimiters);
    while (pos != std::string_view::npos) {
        const std::size_t end =
            std::min(firstChunk.size(), firstChunk.find_first_of(kDelimiters, pos));
        tokens.push_back(firstChunk.substr(pos, end - pos));
        pos = firstChunk.find_first_not_of(kDelimiters, end);
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        std::u16string* field = nullptr;
        if (tokens[i] == "version") {
            field = &declarationVersion_;
        } else if (tokens[i] == "encoding") {
            field = &declarationEncoding_;
        } else if (tokens[i] == "standalone") {
            field = &declarationStandalone_;
        }
        if (field != nullptr && field->empty()) {
            *field = WidenBytes(tokens[i + 1]);
        }
    }
    const bool complete = !declarationVersion_.empty() && !declarationEncoding_.empty() &&
                          !declarationStandalone_.empty();
    return Result(complete ? int{kQsdmOk} : int{kXmlErrNotXmlDocument});
}
