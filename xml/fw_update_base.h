// QSDM_FwUpdBase: one parsed firmware update file, the part of the update engine that holds
// it.
//
// It owns the document object of the file's format version (chosen by
// SelectFirmwareFileParser), the controller parts of the file keyed by controller type, the
// update list (the controller type of every part in file order) and the target reader's
// requirements. The document object fills them when it reads a file and writes them back as
// a file. The holder also supplies the two CRCs that an update needs. The update engine
// derives from it; the engine's last error is the XML base's last error.
//
// Thread-safety: one thread at a time per holder, together with its parser.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "xml/fw_update_records.h"
#include "xml/xml_base.h"

class QSDM_XmlParser_Base;

class QSDM_FwUpdBase : public QSDM_XMLBase {
public:
    // Parts of one controller type keep their file order.
    using PartMap = std::multimap<std::uint32_t, std::unique_ptr<FwUpdControllerPart>>;

    QSDM_FwUpdBase();
    ~QSDM_FwUpdBase();

    // Makes sure the parser matches the file's format version, judged from the file's first
    // lines: a version-1 file (root VORN, version 1.3) or a version-2 file (root ORVI, version
    // 2.0). A parser of the right kind is kept with its switches; one of the other kind is
    // replaced by a new one. -427 when the file is neither (also when it cannot be opened),
    // with the parser left as it was. An empty file counts as version 1.
    int SelectFirmwareFileParser(std::string_view fileName);

    // The document object of the selected file; null before the first selection.
    QSDM_XmlParser_Base* Parser() const { return parser_.get(); }

    PartMap& Parts() { return parts_; }
    const PartMap& Parts() const { return parts_; }
    std::vector<std::uint32_t>& UpdateList() { return updateList_; }
    const std::vector<std::uint32_t>& UpdateList() const { return updateList_; }
    FwUpdReaderRecord& ReaderRecord() { return readerRecord_; }
    const FwUpdReaderRecord& ReaderRecord() const { return readerRecord_; }

    // Frees every part with its buffers and empties the part map and the update list.
    void DeleteAllParts();
    // Frees the part's buffers and resets every flag, number and text of it.
    static void ClearPart(FwUpdControllerPart& part);

    // CRC-16 of the data blocks and document checksums (polynomial 0x1021 processed least
    // significant bit first, no final XOR), continued from `start`; with start 0xFFFF this is
    // CRC-16/MCRF4XX. No data returns `start`.
    static std::uint32_t Crc16(std::span<const std::uint8_t> data, std::uint32_t start);
    // CRC-16/XMODEM of one 128-byte packet (polynomial 0x1021, start 0, most significant bit
    // first, no final XOR).
    static std::uint32_t Crc16Ccitt128(std::span<const std::uint8_t, 128> packet);

private:
    std::unique_ptr<QSDM_XmlParser_Base> parser_;
    PartMap parts_;
    std::vector<std::uint32_t> updateList_;
    FwUpdReaderRecord readerRecord_;
};
