// QSDM_VRXReader: the host-side image of one reader, on the memory model of QSDM_DataBase.
//
// It adds what needs the reader protocol library (reader/qsvrx.h): the command dispatcher
// ExecuteCommand, through which every reader command of the system runs by its control byte
// (request fields from the temporary protocol data, memory 10; answers back into it, into the
// configuration images and into the ReaderInfo and DiagnosticInfo records); the reader type
// selection; the texts of errors and status bytes; the last frames; the port handle and frame
// support of the library's reader object; configuration parameters by name; and the three
// transponder tables with their operations.
//
// The library's reader object is made and released by the reader module on top of this class
// (SetReaderHandle); until then every library operation answers -110.
//
// Outcome record: the operations that record their outcome write it into memory 10 - a negative
// result as the 32-bit last error at "03 10 00 01 04 00 00" with last status 0, a result of 0
// or more as the last status byte at "03 10 00 00 01 00 00" with last error 0 - and into the
// object's last error. GetLastErrorCode and GetLastStatusByte read it back.
//
// Thread-safety: none; one thread uses the object at a time. ErrorTextOf and StatusTextOf
// answer a buffer of the calling thread that its next call overwrites.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "datamodel/qsdm_database.h"
#include "datamodel/transponder_tables.h"
#include "reader/reader_info.h"

class ReaderCommandContext;
class QsdmVrxPeripheralDevice;

// Protocol frames of the library's reader object.
enum FrameSupport : int {
    kFrameStandard = 1,
    kFrameAdvanced = 2,
};

// Called before each probe of the serial search with the port number, the bus address, the
// baud rate and character frame ("8E1", "8N1", "8O1") and the frame support it probes with.
using SerialScanCallback = void (*)(void* user, int portNumber, int busAddress, const char* baud,
                                    const char* frame, int frameSupport);

// Texts given to FormatErrorText and FormatStatusText hold at least this many characters,
// terminator included.
inline constexpr int kReaderTextCapacity = 256;

class QSDM_VRXReader : public QSDM_DataBase {
public:
    // `files` makes the reader configuration file of SerializeConfigFile (and, for the reader
    // module, its profile file); without a maker that file answers -118.
    explicit QSDM_VRXReader(const ReaderFileKinds& files = {});
    ~QSDM_VRXReader() override;

    int UnsupportedOperation(std::uint32_t operation) override;
    // Reads (`read`) or writes the reader configuration file `fileName` through a fresh
    // configuration file module: its result, -118 without a maker; recorded.
    int SerializeConfigFile(bool read, const char* fileName) override;

    // Runs the reader command `controlByte`: 0 or more the reader's status, negative an error
    // (-110 no library reader, -111 no port, -112 no such command, a request field's error, a
    // library error, or the error of storing the answer). The outcome is always recorded.
    int ExecuteCommand(std::uint8_t controlByte) override;

    // Finds the speed, character frame and protocol frame of the reader on a serial port by
    // probing with 0x52: each character frame ("8E1", "8N1", "8O1") at each baud rate from
    // 921600 down to 4800. `frameMode` 1 probes only the standard frame, 2 only the advanced
    // one, 3 both at each setting, 0 the current one first and then the other. `timeoutMs`
    // (0 to 99999) bounds each probe; the search ends early once `*cancel` is 1 (null: never),
    // which another thread may set (it is read as an atomic byte).
    // Returns the status of the probe that was answered, 0 or 0x19 (the reader wants a
    // login), and leaves its settings on the port; otherwise the port's settings are restored
    // and the result is -120 (not found or cancelled) or the error that ended the search
    // (-110 no library reader, -111 no port, -135 not a serial port, -106 time-out out of
    // range, -121 serial library missing, or the serial library's error).
    virtual int ScanSerialSettings(std::uint8_t* cancel, int timeoutMs, int frameMode,
                                   SerialScanCallback callback, void* user);

    // "SEND" or "REC": the last sent or received frame; "SENDSTR" or "RECSTR" the library's
    // parameter of that name; the key in any case. -121 null argument, -105 no room, -106
    // another key, -110 no library reader.
    int GetLastFrames(const char* which, char* text, int textSize) override;
    int SetPortHandle(int portHandle) override;
    // The port handle attached to the library's reader ("PortHnd"), 0 for none.
    int GetPortHandle() override;
    // kFrameStandard or kFrameAdvanced; -106 for another mode.
    int SetFrameSupport(int mode) override;
    int GetFrameSupport() override;
    // Describes reader type `readerType`: model name, configuration block size and counts,
    // desktop flag and parameter namespace. 0, or -122 (unknown) or -123 (refused); recorded.
    int SetReaderType(std::uint32_t readerType) override;
    // The configuration images of a configuration file: memory 3, then memory 4 - stored only
    // when the reader type has a working copy, and not loaded for type 140. The last result.
    int LoadConfigImages(ImageDocument* document) override;
    int StoreConfigImages(ImageDocument* document) override;

    int GetLastErrorCode() override;
    int GetLastStatusByte() override;
    const char* ErrorTextOf(int code) override;
    // `text` holds kReaderTextCapacity characters. 0 "OK"; the text of a code of the class
    // library or of one of the maker's libraries; -116 with the unknown-code text otherwise.
    int FormatErrorText(char* text, int code) override;
    const char* StatusTextOf(std::uint8_t status) override;
    int FormatStatusText(char* text, std::uint8_t status) override;

    // Overwrites the key in the request fields of the login (0xAE) with zeros: a key is kept
    // there only while it is used. Not recorded.
    void WipeLoginKey();

    // The model name of the current reader type from the class library's name table.
    const char* GetReaderTypeName() const;
    bool IsDesktopReader() const { return desktopReader_; }

    // A configuration parameter by name, as a 32-bit value of the permanent (eeprom) or the
    // working copy. -107 empty name (recorded), -121 null value, -150 unknown name.
    int GetNamedParameter(const std::string& name, std::uint32_t* value, bool eeprom);
    int SetNamedParameter(const std::string& name, std::uint32_t value, bool eeprom);

    // Stores reader-information page `page` (one page's 30 data bytes), or for page 0xFF a
    // count and that many entries of page number and data, as far as `data` holds them.
    // Page 0x00 also sets the reader type. 0, or the error of page 0x00 (recorded).
    int StoreReaderInfo(std::uint8_t page, std::span<const std::uint8_t> data);
    // The same for diagnostic mode `mode` of command 0x6E into `record`; 0, or -121 for a
    // null record.
    int StoreDiagnosticData(std::uint8_t mode, std::span<const std::uint8_t> data,
                            DiagnosticInfo* record) const;

    const ReaderInfo& GetReaderInfo() const { return readerInfo_; }
    const DiagnosticInfo& GetDiagnosticInfo() const { return diagnosticInfo_; }

    // The devices on the reader's own bus by bus address, as page 0x61 last listed them.
    using PeripheralDeviceMap = std::map<std::uint8_t, std::unique_ptr<QsdmVrxPeripheralDevice>>;
    const PeripheralDeviceMap& GetPeripheralDevices() const { return peripheralDevices_; }
    // Brings the devices in line with the page-0x61 list of the record: drops those no longer
    // listed, replaces those whose type changed, keeps the others with their data, and adds
    // the new ones (types 1 to 4; other types make no device).
    void CreatePeripheralDevices();

    // The name of a transponder type of page 0x08; "" for a type without a name.
    static const char* TransponderTypeName(std::uint8_t type);

    // ---- Transponder tables (datamodel/transponder_tables.h) ----

    int GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                      std::string* hexText) override;
    int GetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                      unsigned char* buffer, int bufferLength) override;
    int GetTableValue(int index, std::uint32_t table, TableDataId id,
                      std::string* hexText) override;
    int GetTableValue(int index, std::uint32_t table, TableDataId id, char* text,
                      int textLength) override;
    int GetTableValue(int index, std::uint32_t table, TableDataId id,
                      std::uint64_t* value) override;
    int GetTableValue(int index, std::uint32_t table, TableDataId id, unsigned int* value) override;
    int GetTableValue(int index, std::uint32_t table, TableDataId id, unsigned char* buffer,
                      int bufferLength) override;
    int GetTableValue(int index, std::uint32_t table, TableDataId id,
                      unsigned char* value) override;
    int GetTableValue(int index, std::uint32_t table, TableDataId id, bool* value) override;
    int SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                      std::string hexText) override;
    int SetTableValue(int index, std::uint32_t table, TableDataId id, int element,
                      const unsigned char* data, int length) override;
    int SetTableValue(int index, std::uint32_t table, TableDataId id, std::string hexText) override;
    int SetTableValue(int index, std::uint32_t table, TableDataId id, std::uint64_t value) override;
    int SetTableValue(int index, std::uint32_t table, TableDataId id, unsigned int value) override;
    int SetTableValue(int index, std::uint32_t table, TableDataId id, unsigned char value) override;
    int SetTableValue(int index, std::uint32_t table, TableDataId id, bool value) override;
    int VerifyTableData(int index, std::uint32_t table, int firstBlock, int blockCount) override;
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                         std::string text) override;
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                         std::uint64_t value) override;
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                         unsigned int value) override;
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id,
                         unsigned char value) override;
    int LocateTableEntry(int startIndex, std::uint32_t table, TableDataId id, bool value) override;
    int ResizeTable(std::uint32_t table, int size) override;
    int GetTableCapacity(std::uint32_t table) override;
    int GetTableFill(std::uint32_t table) override;
    int ClearTable(std::uint32_t table, int mode) override;
    // A whole field of an ISO entry from bytes.
    virtual int SetTableValue(int index, std::uint32_t table, TableDataId id,
                              const unsigned char* data, int length);
    // The entries of table 1 or 2 in a layout of their own.
    virtual int ResizeTable(std::uint32_t table, int size, int blocks, int blockSize, int blocks2,
                            int blockSize2);

    // Stores the records of a buffered-read answer of `controlByte` (0x21, 0x22 or 0x74), the
    // bytes `data` received, into table 1 from entry 0, as the record format and count in the
    // temporary protocol data say; the fill counts the records stored. 0; -121 null data, -126
    // table 1 without entries, -117 another control byte, -104 more records than entries, or
    // the error of a record (-109 when the records run past the data). Recorded, but -121.
    int StoreBufferedReadData(std::uint8_t controlByte, std::span<const std::uint8_t> data);
    // Stores an answer of the channel analysis 0x68 in `mode` into table 3; recorded.
    virtual int StoreChannelAnalysis(std::uint8_t mode,
                                     std::span<const std::uint32_t, kChannelAnalysisWords> words);

    const TransponderTables& GetTransponderTables() const { return transponderTables_; }

    // ---- Transponder host commands (iso_*_codec.cpp) ----
    // Builders write the request data of a sub-command from the temporary protocol data and
    // the ISO table into `request` (room for 65528 bytes) and answer its length or a negative
    // error (-121 null buffer); parsers store `length` bytes of an answer and answer 0 or an
    // error (-109 an answer shorter than its layout, nothing stored). 0xB0 for ISO host
    // commands, 0xB1 for manufacturer commands, 0xB2 for the second set, 0xB5 for custom ones.
    virtual int BuildRequest0xB0(std::uint8_t subCommand, std::uint8_t* request);
    virtual int BuildRequest0xB0Cmd24(std::uint8_t* request);
    virtual int BuildRequest0xB0Cmd27(std::uint8_t* request);
    virtual int BuildRequest0xB0Cmd29(std::uint8_t* request);
    virtual int BuildRequest0xB0CmdA1(std::uint8_t* request);
    // 0, a status (an inventory answered 0x83 or 0x84 without data), or a negative error.
    virtual int StoreResponse0xB0(const std::uint8_t* response, int length, int status);
    virtual int StoreResponse0xB0Cmd23(const std::uint8_t* response, int length);
    virtual int StoreResponse0xB0Cmd25(const std::uint8_t* response, int length);
    virtual int StoreResponse0xB0Cmd26(const std::uint8_t* response, int length);
    virtual int StoreResponse0xB0Cmd2B(const std::uint8_t* response, int length, int status);
    virtual int StoreResponse0xB0Cmd2C(const std::uint8_t* response, int length);
    virtual int StoreResponse0xB0CmdA0(const std::uint8_t* response, int length);
    virtual int BuildRequest0xB1(std::uint8_t subCommand, std::uint8_t* request);
    int StoreResponse0xB1(std::uint8_t subCommand, const std::uint8_t* response, int length);
    // The 0xB1 builder and parser of each IC manufacturer code served; the two above pick one
    // by the code in the protocol data. A builder records and answers -118 for a sub-command
    // its maker does not have.
    int BuildRequest0xB1Mfr02(std::uint8_t subCommand, std::uint8_t* request);
    int BuildRequest0xB1Mfr04(std::uint8_t subCommand, std::uint8_t* request);
    int BuildRequest0xB1Mfr05(std::uint8_t subCommand, std::uint8_t* request);
    int BuildRequest0xB1Mfr07(std::uint8_t subCommand, std::uint8_t* request);
    int BuildRequest0xB1Mfr08(std::uint8_t subCommand, std::uint8_t* request);
    int BuildRequest0xB1Mfr16(std::uint8_t subCommand, std::uint8_t* request);
    int BuildRequest0xB1Mfr17(std::uint8_t subCommand, std::uint8_t* request);
    int BuildRequest0xB1Mfr36(std::uint8_t subCommand, std::uint8_t* request);
    int StoreResponse0xB1Mfr02(std::uint8_t subCommand, const std::uint8_t* response, int length);
    int StoreResponse0xB1Mfr04(std::uint8_t subCommand, const std::uint8_t* response, int length);
    int StoreResponse0xB1Mfr05(std::uint8_t subCommand, const std::uint8_t* response, int length);
    int StoreResponse0xB1Mfr07(std::uint8_t subCommand, const std::uint8_t* response, int length);
    int StoreResponse0xB1Mfr08(std::uint8_t subCommand, const std::uint8_t* response, int length);
    int StoreResponse0xB1Mfr16(std::uint8_t subCommand, const std::uint8_t* response, int length);
    int StoreResponse0xB1Mfr17(std::uint8_t subCommand, const std::uint8_t* response, int length);
    int StoreResponse0xB1Mfr36(std::uint8_t subCommand, const std::uint8_t* response, int length);
    virtual int BuildRequest0xB2(std::uint8_t subCommand, std::uint8_t* request);
    virtual int StoreResponse0xB2(const std::uint8_t* response, int length, int status);
    virtual int StoreResponse0xB2Cmd2B(const std::uint8_t* response, int length);
    virtual int BuildRequest0xB5(std::uint8_t subCommand, std::uint8_t* request);
    int StoreResponse0xB5(std::uint8_t subCommand, const std::uint8_t* response, int length);
    // EPC commands (0xB3) and custom UHF commands of a chip maker (0xB4): request length or
    // error; 0 or error for a stored answer.
    virtual int BuildRequest0xB3(std::uint8_t command, std::uint8_t* request);
    // What BuildRequest0xB3 appends after the addressing from `position` (0 to 65528) for
    // command 0x24 (write blocks of ISO entry `entryIndex`), 0x25 (write words) and 0x26 (read
    // words): the request's new length, or an error (-121 null buffer, -106 a position or
    // entry index out of range). A subclass may build these three its own way.
    virtual int BuildRequest0xB3Variant1(std::uint8_t* request, int position, int entryIndex);
    virtual int BuildRequest0xB3Variant2(std::uint8_t* request, int position);
    virtual int BuildRequest0xB3Variant3(std::uint8_t* request, int position);
    virtual int StoreResponse0xB3(const std::uint8_t* response, int length);
    virtual int BuildRequest0xB4(std::uint8_t command, std::uint8_t* request);
    int StoreResponse0xB4(std::uint8_t command, const std::uint8_t* response, int length);
    // The 0xB4 builder and parser of each manufacturer code served, picked as for 0xB1. A
    // builder records and answers -106 for a command its maker does not have.
    int BuildRequest0xB4Mfr04(std::uint8_t command, std::uint8_t* request);
    int BuildRequest0xB4Mfr16(std::uint8_t command, std::uint8_t* request);
    int BuildRequest0xB4Mfr36(std::uint8_t command, std::uint8_t* request);
    int StoreResponse0xB4Mfr04(std::uint8_t command, const std::uint8_t* response, int length);
    int StoreResponse0xB4Mfr16(std::uint8_t command, const std::uint8_t* response, int length);
    int StoreResponse0xB4Mfr36(std::uint8_t command, const std::uint8_t* response, int length);
    // Smart-card commands: the data after the header fields, and the answers of status 0.
    int BuildRequest0xC1(std::uint8_t cardCommand, std::uint8_t* data);
    int BuildRequest0xC2(std::uint8_t cardCommand, std::uint8_t* data);
    int BuildRequest0xC3(std::uint8_t cardCommand, std::uint8_t mode, std::uint8_t* data);
    int StoreResponse0xC1(std::uint8_t cardCommand, const std::uint8_t* response, int length);
    int StoreResponse0xC2(std::uint8_t cardCommand, const std::uint8_t* response, int length);
    int StoreResponse0xC3(std::uint8_t cardCommand, const std::uint8_t* response, int length);

protected:
    // Writes the outcome record for `result` and returns it.
    int RecordLastError(int result);
    ReaderInfo& MutableReaderInfo() { return readerInfo_; }
    TransponderTables& MutableTransponderTables() { return transponderTables_; }
    using QSDM_DataBase::SetReaderHandle;

private:
    friend class ReaderCommandContext;

    // Waits for a USB reader to come back after a reset; returns at once on other ports.
    void WaitAfterReset();
    // Copies `count` output records of 0x72 from memory 10 into `records` (room for 8).
    int BuildOutputRecords(std::uint8_t count, std::uint8_t* records);

    ReaderFileKinds readerFiles_;
    bool desktopReader_ = false;
    DiagnosticInfo diagnosticInfo_{};
    ReaderInfo readerInfo_{};
    PeripheralDeviceMap peripheralDevices_;
    TransponderTables transponderTables_;
    // Request and answer of the command being run.
    std::vector<std::uint8_t> commandData_;
    // The last answer of the channel analysis 0x68, as the library leaves it.
    std::array<std::uint32_t, kChannelAnalysisWords> channelAnalysisData_{};
    // The inventory of 0xB0: records appended to the ISO table.
    int StoreInventory0xB0(const std::uint8_t* response, int length, int status);
    // The manufacturer codecs of 0xB1 and 0xB4 over their shared tables, for one maker.
    int BuildRequest0xB1ForMaker(std::uint8_t manufacturer, std::uint8_t subCommand,
                                 std::uint8_t* request);
    int StoreResponse0xB1ForMaker(std::uint8_t manufacturer, std::uint8_t subCommand,
                                  const std::uint8_t* response, int length);
    int BuildRequest0xB4ForMaker(std::uint8_t manufacturer, std::uint8_t command,
                                 std::uint8_t* request);
    int StoreResponse0xB4ForMaker(std::uint8_t manufacturer, std::uint8_t command,
                                  const std::uint8_t* response, int length);
    int BuildRequest0xB5Mfr04(std::uint8_t subCommand, std::uint8_t* request);
    int StoreResponse0xB5Mfr04(std::uint8_t subCommand, const std::uint8_t* response, int length);
};
