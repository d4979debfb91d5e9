// Writing and reading the reader configuration file.
#include "xml/reader_config_file.h"

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_database.h"
#include "xml/byte_text.h"
#include "xml/element_builder.h"
#include "xml/reader_file_text.h"
#include "xml/xml_image_document.h"

namespace {

// The document-type text that both writing and reading expect in the header.
constexpr char kDocumentType[] = "Reader Configuration File";
// A reader family name longer than this many characters is refused when read.
constexpr std::size_t kMaxFamilyLength = 4;
// A reader-type word longer than this is ignored when read.
constexpr std::size_t kMaxReaderTypeWord = 31;

// The connection elements of the file header, from the port library of the reader's port.
// -121 when the library's function is missing.
int AddConnection(QSDM_DataBase& reader, int portHandle, ElementBuilder& tree,
                  XmlTreeItem* header) {
    std::string value;
    // A missing library function (-121) stops the whole write; any other failure to fetch a
    // parameter only leaves out the elements that depend on it.
    switch (PortLibraryOf(portHandle)) {
        case PortLibrary::kUsb: {
            const int result = reader.GetPortLibraryParameter(portHandle, "Device-ID", &value);
            if (result == kQsdmErrNullPointer) {
                return result;
            }
            if (result == kQsdmOk) {
                tree.Leaf(header, u"device-id", value);
                // For USB, the communication mode is written only when the device ID was found.
                tree.Leaf(header, u"communication-mode", "USB");
            }
            return kQsdmOk;
        }
        case PortLibrary::kTcp:
            for (const auto& [key, element] :
                 {std::pair{"HostAdr", u"host-address"}, std::pair{"PortNr", u"port-number"}}) {
                const int result = reader.GetPortLibraryParameter(portHandle, key, &value);
                if (result == kQsdmErrNullPointer) {
                    return result;
                }
                if (result == kQsdmOk) {
                    tree.Leaf(header, element, value);
                }
            }
            // For TCP, the mode is written even when neither the host address nor the port number
            // was found.
            tree.Leaf(header, u"communication-mode", "TCP");
            return kQsdmOk;
        case PortLibrary::kSerial: {
            // For serial, the bus address is written in every case; the port and the mode only
            // when the port number is known.
            tree.Leaf(header, u"bus-address", FormatText("%d", reader.GetBusAddress()));
            const int result = reader.GetPortLibraryParameter(portHandle, "PortNr", &value);
            if (result == kQsdmErrNullPointer) {
                return result;
            }
            if (result == kQsdmOk) {
                tree.Leaf(header, u"com-port", value);
                tree.Leaf(header, u"communication-mode", "Serial");
            }
            return kQsdmOk;
        }
    }
    return kQsdmOk;
}

}  // namespace

int QSDM_ReaderConfigFile::WriteFile(QSDM_DataBase* reader, const char* fileName) {
    if (reader == nullptr || fileName == nullptr || *fileName == '\0') {
        return Fail(kQsdmErrNullPointer);
    }
    const int portHandle = reader->GetPortHandle();
    // Clears any earlier tree before building the new one.
    DeleteAllTagItems();
    ElementBuilder tree(*this);
    XmlTreeItem* root = tree.Root(u"VORN");
    XmlTreeItem* header = tree.Container(root, u"file-header");
    tree.Leaf(header, u"document-type", kDocumentType);
    tree.Leaf(header, u"document-version", kReaderFileDocumentVersion);
    tree.Leaf(header, u"reader-family", reader->GetFamilyName());
    tree.Leaf(header, u"reader-name", reader->GetReaderName());
    tree.Leaf(header, u"reader-type", FormatText("%u", reader->GetReaderType()));
    // A connection error is returned at once, even though header leaves were already built.
    if (const int result = AddConnection(*reader, portHandle, tree, header); result != kQsdmOk) {
        return Fail(result);
    }
    // USB connections have no frame-support element; for the others, frame support 2 becomes
    // "advanced" and any other value "standard".
    if (PortLibraryOf(portHandle) != PortLibrary::kUsb) {
        const bool advanced = reader->GetFrameSupport() == 2;
        tree.Leaf(header, u"protocol-frame-support", advanced ? "advanced" : "standard");
    }
    // The comment element is written only when a comment is set.
    if (!comment_.empty()) {
        tree.Leaf(header, u"comment", comment_);
    }
    tree.Leaf(header, u"program-name", programName_);
    tree.Leaf(header, u"program-version", programVersion_);
    tree.Leaf(header, u"qsdm-version", kReaderFileLibraryVersion);
    const WritingTime now = LocalWritingTime();
    tree.Leaf(header, u"date", now.date);
    tree.Leaf(header, u"time", now.time);
    // The builder's result is checked once, after all header leaves are built.
    if (tree.Result() != kQsdmOk) {
        return Fail(tree.Result());
    }
    // The reader-information part is added only when readerInfo_ is set, after the header has been
    // built without error.
    if (readerInfo_) {
        if (const int result = WriteReaderInfo(reader, root); result != kQsdmOk) {
            return Fail(result);
        }
    }
    return StoreFile(reader, root, &QSDM_DataBase::StoreConfigImages, fileName);
}

int QSDM_ReaderConfigFile::ReadElements(QSDM_DataBase* reader, XmlTreeItem* holder) {
    auto find = [&](std::u16string_view name) { return FindValue(name, holder); };
    // The document kind must match the configuration file type before any value is taken over into
    // the reader.
    if (const int result = ReadDocumentKind(holder, kDocumentType); result != kQsdmOk) {
        return result;
    }
    const std::optional<std::string> family = find(u"reader-family");
    // A missing family reports the reader's last error, which the failed lookup left.
    if (!family) {
        return GetLastError();
    }
    // The family must fit in 4 characters and equal the connected reader's family exactly;
    // otherwise nothing else is read.
    if (family->size() > kMaxFamilyLength || *family != reader->GetFamilyName()) {
        return kXmlErrReaderFamily;
    }

    // A missing reader type sets 0; a type present but with a first word over 31 characters or not
    // decimal leaves the reader's type unchanged.
    if (const std::optional<std::string> readerType = find(u"reader-type"); !readerType) {
        reader->SetReaderType(0);
    } else if (const std::string_view word = FirstWord(*readerType);
               word.size() <= kMaxReaderTypeWord) {
        if (const auto code = ReadDecimalU32(word)) {
            reader->SetReaderType(*code);
        }
    }
    if (const auto busAddress = find(u"bus-address")) {
        // A bus address is taken only when it fits in one byte: "12" gives 12, and "300" is
        // ignored.
        if (const auto value = ReadDecimalU32(*busAddress); value && *value <= 0xFF) {
            reader->SetBusAddress(static_cast<std::uint8_t>(*value));
        }
    }
    for (const auto& [name, text] :
         {std::pair{u"host-address", &hostAddress_}, std::pair{u"port-number", &portNumber_},
          std::pair{u"communication-mode", &communicationMode_},
          std::pair{u"comment", &comment_}}) {
        // Each text is replaced only when its element is found, so a missing element keeps the
        // earlier value.
        if (auto value = find(name)) {
            *text = std::move(*value);
        }
    }
    if (const auto frames = find(u"protocol-frame-support")) {
        // "advanced" maps to 2, matching the writer; any other text, including "standard", gives
        // 1.
        reader->SetFrameSupport(*frames == "advanced" ? 2 : 1);
    }
    // The image elements below the same holder are read last, through the reader's own loader, and
    // its result is returned.
    XmlImageDocument images(*this, holder);
    return reader->LoadConfigImages(&images);
}
