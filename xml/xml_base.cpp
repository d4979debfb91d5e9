/*
 * Opens and closes the document's file and sets its text in memory. OpenDocument and SetDocText
 * store their code as the last error through Result, while CloseDoc leaves the last error
 * untouched.
 */
#include "xml/xml_base.h"

#include <sys/stat.h>

#include <new>

#include "datamodel/error_codes.h"
#include "platform/memory_advice.h"

QSDM_XMLBase::QSDM_XMLBase() = default;
QSDM_XMLBase::~QSDM_XMLBase() = default;

int QSDM_XMLBase::OpenDoc(std::string_view fileName, std::string_view mode, bool withComment) {
    // OpenDoc always prepares for reading; only the protected OpenDocument can skip the
    // reservation.
    return OpenDocument(fileName, mode, withComment, true);
}

int QSDM_XMLBase::OpenDocument(std::string_view fileName, std::string_view mode, bool withComment,
                               bool prepareReading) {
    if (fileName.empty() || mode.empty()) {
        return Result(kQsdmErrNullPointer);
    }
    FileHandle opened = OpenFileHandle(fileName, mode);
    if (!opened) {
        return Result(kQsdmErrFileOpen);
    }
    // The old file is released only here, after the new one has opened.
    file_ = std::move(opened);
    try {
        // Only the exact mode "w" starts a new text; "w+" or "wb" take the reading path.
        if (mode == "w") {
            std::u16string& text = document_.Edit();
            text = kXmlDeclaration;
            if (withComment) {
                text += commentText_;
            }
        } else if (prepareReading) {
            struct stat status {};
            // When fstat fails, no room is reserved and the open still succeeds. A 1000-byte file
            // reserves 1001 characters.
            if (::fstat(::fileno(file_.get()), &status) == 0 && status.st_size >= 0) {
                const auto room = static_cast<std::size_t>(status.st_size) + 1;
                if (document_.IsBytes() || document_.Size() == 0) {
                    // A load keeps one byte per character.
                    std::string& bytes = document_.EditBytes();
                    bytes.reserve(room);
                    platform::AdviseLargeBuffer(bytes.data(), bytes.capacity());
                } else {
                    document_.Edit().reserve(room);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // The file stays open after this failure.
        return Result(kQsdmErrOutOfMemory);
    }
    return Result(kQsdmOk);
}

int QSDM_XMLBase::CloseDoc() {
    file_.reset();
    return kQsdmOk;
}

int QSDM_XMLBase::SetDocText(std::u16string_view text) {
    document_.Edit() = text;
    return Result(kQsdmOk);
}
