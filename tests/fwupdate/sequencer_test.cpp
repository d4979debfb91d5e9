// The update sequencer against recording flash procedures and decoders: which procedure runs
// for which parts on which reader type, in which order, with which image and reset flags; the
// bootloader rules; how a run ends (failures, cancellation, the closing phase).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/fwupdate/sequencer_fixture.h"
#include "xml/fw_update_error_codes.h"

namespace {

using enum FlashProcedureId;
using fixture::DecodeCall;
using fixture::kPartImage;
using fixture::PartLayout;
using fixture::ProcedureCall;

// Expected call of a recording procedure on a part laid out by AddPart, whose data is always
// kPartImage. By default the part has no bank; the order of the initialiser follows ProcedureCall:
// procedure, type, noReset, hasBank, bank, image.
ProcedureCall Call(FlashProcedureId procedure, std::uint32_t type, bool noReset,
                   std::uint32_t bank = 0, bool hasBank = false) {
    return {procedure, type, noReset, hasBank, bank, kPartImage};
}

// Partitioned parts are laid out with empty data, so their expected call carries an empty image
// and no bank.
ProcedureCall PartitionedCall(FlashProcedureId procedure, std::uint32_t type, bool noReset) {
    return {procedure, type, noReset, false, 0, {}};
}

// One dispatch case: calls and decodes are compared in order with what the recorder and the
// decoding engine saw. The three flags set engine state before the run, and the last two count
// only for reader types 91 and 92.
struct DispatchCase {
    const char* what;
    std::uint32_t readerType;
    std::vector<PartLayout> parts;
    std::vector<ProcedureCall> calls;
    std::vector<DecodeCall> decodes;
    bool repeatRequested = false;
    bool rfcHardwareBit7 = false;
    bool bootloaderPageRead = false;
};

class Dispatch : public fixture::SequencerTest {};

// Table of reader types and part layouts, each with the procedure calls and decoder calls it must
// produce. Every case must return 0 and leave runFailed unset.
TEST_F(Dispatch, EachPartGoesToTheProcedureOfItsControllerAndReaderType) {
    constexpr std::uint32_t F = kFwControllerFpga, R = kFwControllerRfc, A = kFwControllerAcc,
                            B = kFwControllerBootloader;
    // noReset is not simply "not the last part". The lone access controller on 44 and the
    // partitioned one on 94 carry it, and the FPGA that follows the RF controller on 42 does not.
    // Parts decoded as S3 records show 's', S2 'S', Intel HEX 'H', and file-byte parts no decode
    // at all.
    const DispatchCase cases[] = {
        {"one RF-controller part",
         83,
         {{R}},
         {Call(kUpdateRfc_KDR14, R, false)},
         {{'S', R, false, 0}}},
        {"FPGA then RF controller",
         42,
         {{F}, {R}},
         {Call(kUpdateFpga_GH420, F, true), Call(kUpdateRfc_GH420, R, false)},
         {{'S', R, false, 0}}},
        {"the RF controller of 42 comes back without reset rule",
         42,
         {{R}, {F}},
         {Call(kUpdateRfc_GH420, R, false), Call(kUpdateFpga_GH420, F, false)},
         {{'S', R, false, 0}}},
        {"access controller alone on 44", 44, {{A}}, {Call(kUpdateAcc_GH425A, A, true)}, {}},
        {"access controller alone on 84", 84, {{A}}, {Call(kUpdateAcc, A, false)}, {}},
        {"access controller in partitions on 94",
         94,
         {{A, {}, true}},
         {PartitionedCall(kUpdateAccPartitions_GH425A, A, true)},
         {}},
        {"two access controllers on 44: the last one resets",
         44,
         {{A}, {A}},
         {Call(kUpdateAcc_GH425A, A, true, 1), Call(kUpdateAcc_GH425A, A, false, 2)},
         {}},
        {"two banks of the RF controller",
         45,
         {{R, 1}, {R, 2}},
         {Call(kUpdateRfcBanks_GH412, R, true, 1, true),
          Call(kUpdateRfcBanks_GH412, R, false, 2, true)},
         {{'s', R, true, 1}, {'s', R, true, 2}}},
        {"RF controller of 91 as S3 records",
         91,
         {{R}},
         {Call(kUpdateRfcBanks_GH412, R, false)},
         {{'s', R, false, 0}}},
        {"RF controller of 91 with hardware bit 7 as file bytes",
         91,
         {{R}},
         {Call(kUpdateRfcBanks_GH412, R, false)},
         {},
         false,
         true},
        {"RF controller of 92 without bootloader page",
         92,
         {{R}, {A}},
         {Call(kUpdateRfcViaBootloaderTerminal, R, false), Call(kUpdateAcc, A, false)},
         {{'S', R, false, 0}}},
        {"RF controller of 92 with bootloader page",
         92,
         {{R}},
         {Call(kUpdateRfc_GH420, R, false)},
         {{'S', R, false, 0}},
         false,
         false,
         true},
        {"RF controller of an unknown type",
         999,
         {{R}, {A}},
         {Call(kUpdateRfcViaBootloaderTerminal, R, false), Call(kUpdateAcc, A, false)},
         {}},
        {"doorWISE as file bytes", 102, {{R}}, {Call(kUpdateRfc_DoorWise, R, false)}, {}},
        {"bootloader and RF controller",
         89,
         {{B}, {R}},
         {Call(kUpdateBl_KDR16, B, true), Call(kUpdateRfc_KDR16, R, false)},
         {{'s', B, false, 0}, {'s', R, false, 0}}},
        {"keyboard as Intel HEX",
         100,
         {{kFwControllerKeyboard}},
         {Call(kUpdateKeyboard_KDR18, kFwControllerKeyboard, false)},
         {{'H', kFwControllerKeyboard, false, 0}}},
        {"people counter of 43",
         43,
         {{kFwControllerHbn}},
         {Call(kUpdateHbn_GH425B, kFwControllerHbn, false)},
         {{'s', kFwControllerHbn, false, 0}}},
        {"type 7 is never flashed", 83, {{kFwControllerScr}}, {}, {}},
        {"WLAN module as file bytes",
         64,
         {{kFwControllerWlan}},
         {Call(kUpdateWlanModule_TBJ71, kFwControllerWlan, false)},
         {}},
        {"module bank",
         121,
         {{0x60011}},
         {Call(kUpdateSveJotaBank, 0x60011, false)},
         {{'s', 0x60011, false, 0}}},
        {"a Repeat run comes back ready",
         83,
         {{R}},
         {Call(kUpdateRfc_KDR14, R, true)},
         {{'S', R, false, 0}},
         true},
    };
    // All cases share one engine, so parts, update list and decode log are cleared. A
    // ProcedureRecorder made inside the loop is the one whose calls are compared.
    for (const DispatchCase& test : cases) {
        SCOPED_TRACE(test.what);
        fixture::DecodeRecordingEngine& engine = engine_;
        engine.Parts().clear();
        engine.UpdateList().clear();
        engine.decodes.clear();
        fixture::ProcedureRecorder recorder;
        SetReaderType(test.readerType);
        engine.repeatRequested = test.repeatRequested;
        // 0x80 is the value with bit 7 set; on 91 it turns off decoding, so that case expects no
        // decode.
        engine.readerInfo.rfcHardwareType = test.rfcHardwareBit7 ? 0x80 : 0;
        // Page 0x05 is the bootloader page in the 92 cases: read, the RF controller goes to the
        // GH420 procedure; unread, to the bootloader terminal.
        engine.readerInfo.pageRead[ReaderInfoPageIndex(0x05)] = test.bootloaderPageRead;
        for (const PartLayout& part : test.parts) {
            AddPart(part);
        }
        EXPECT_EQ(engine.ProcessUpdates(), 0);
        EXPECT_EQ(recorder.Calls(), test.calls);
        EXPECT_EQ(engine.decodes, test.decodes);
        EXPECT_FALSE(engine.runFailed);
    }
}

// A part for a controller that the reader type does not have is passed over with a line that
// names both; the other parts are flashed, and a run that flashes none of them fails.
TEST_F(Dispatch, PartsForAControllerTheReaderLacksArePassedOverAndSaidSo) {
    // The line shown for a keyboard part on reader type 42; also checked in the log after the
    // loop.
    const std::string keyboard42 =
        "Firmware Update of Keyboard Controller skipped: reader type 42 (RV VRX.GH420) has no "
        "such controller\n";
    // texts lists every callback text of the run. With several parts each one opens with "Update
    // n:" and an empty text comes between parts. A single part gets no header, and the recording
    // procedures add no text of their own.
    const struct {
        const char* what;
        std::uint32_t readerType;
        std::vector<PartLayout> parts;
        std::vector<FlashProcedureId> procedures;
        int result;
        std::vector<std::string> texts;
    } cases[] = {
        {"keyboard alone",
         42,
         {{kFwControllerKeyboard}},
         {},
         FwUpdErrUnsupportedControllerType,
         {keyboard42}},
        {"bootloader alone",
         83,
         {{kFwControllerBootloader}},
         {},
         FwUpdErrUnsupportedControllerType,
         {"Firmware Update of Bootloader skipped: reader type 83 (RV KDR14.xx) has no such "
          "controller\n"}},
        {"two parts, neither fitted",
         50,
         {{kFwControllerFpga}, {kFwControllerHbn}},
         {},
         FwUpdErrUnsupportedControllerType,
         {"Update 1:\n",
          "Firmware Update of FPGA skipped: reader type 50 (RV VRX.DW07) has no such "
          "controller\n",
          "\n", "Update 2:\n",
          "Firmware Update of Gate People Counter Controller skipped: reader type 50 "
          "(RV VRX.DW07) has no such controller\n"}},
        {"RF controller and keyboard",
         55,
         {{kFwControllerRfc}, {kFwControllerKeyboard}},
         {kUpdateRfc_DKW71},
         0,
         {"Update 1:\n", "\n", "Update 2:\n",
          "Firmware Update of Keyboard Controller skipped: reader type 55 (RV VRX.DKW71) has no "
          "such controller\n"}},
        // A bootloader that the reader does not need (its version is unknown here, its firmware
        // new enough) fits the reader: alone it makes a run without failure; beside a part that
        // is passed over, nothing of the file is flashed.
        {"bootloader not needed alone",
         64,
         {{kFwControllerBootloader}},
         {},
         0,
         {"Firmware Update of BL not nessesary\n"}},
        {"bootloader not needed and keyboard",
         64,
         {{kFwControllerBootloader}, {kFwControllerKeyboard}},
         {},
         FwUpdErrUnsupportedControllerType,
         {"Update 1:\n", "Firmware Update of BL not nessesary\n", "\n", "Update 2:\n",
          "Firmware Update of Keyboard Controller skipped: reader type 64 (RV VRX.TBJ71) has no "
          "such controller\n"}},
    };
    // Firmware from 1.1 on: type 64 does not take every bootloader.
    engine_.readerInfo.rfcFirmwareVersion[0] = 2;
    // Callbacks and beeps are cleared with the parts, because texts are compared whole and beeps
    // tell whether the closing phase ran.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        engine_.Parts().clear();
        engine_.UpdateList().clear();
        callbacks_.clear();
        beeps_.clear();
        fixture::ProcedureRecorder recorder;
        SetReaderType(test.readerType);
        for (const PartLayout& part : test.parts) {
            AddPart(part);
        }
        // The return value and GetLastError must agree, and runFailed is set exactly when the
        // result is not 0.
        EXPECT_EQ(engine_.ProcessUpdates(), test.result);
        EXPECT_EQ(engine_.GetLastError(), test.result);
        EXPECT_EQ(engine_.runFailed, test.result != 0);
        EXPECT_EQ(recorder.Procedures(), test.procedures);
        EXPECT_EQ(Texts(), test.texts);
        // Nothing flashed, nothing to close: no update result read, no beeps.
        EXPECT_EQ(beeps_.empty(), test.result != 0);
    }
    // The log holds the same line with its final \n replaced by \r\n; substr drops the last
    // character of the report line before the log ending is appended.
    EXPECT_NE(Log().find(keyboard42.substr(0, keyboard42.size() - 1) + "\r\n"), std::string::npos)
        << Log();
}

// Each part gets "Update n:" in the report and an empty text between parts. In the log every
// header is preceded by an extra \r\n that the report lacks, and each \n becomes \r\n.
TEST_F(Dispatch, PartsOfOneRunAreNumberedInTheReportsAndTheLog) {
    SetReaderType(42);
    AddPart({kFwControllerFpga});
    AddPart({kFwControllerRfc});
    ASSERT_EQ(engine_.ProcessUpdates(), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Update 1:\n", "\n", "Update 2:\n"}));
    EXPECT_EQ(Log(), "\r\nUpdate 1:\r\n\r\n\r\nUpdate 2:\r\n");
    // controllerIndex ends at the number of the last part, 2, and severalUpdates is set because
    // the run had more than one.
    EXPECT_EQ(engine_.controllerIndex, 2);
    EXPECT_TRUE(engine_.severalUpdates);
}

// Both access parts are laid out without a bank. The run numbers them 1 and 2 in update-list order
// and writes that into bankNumber.
TEST_F(Dispatch, AccessControllerPartsGetTheirOccurrenceAsBank) {
    SetReaderType(84);
    FwUpdControllerPart& first = AddPart({kFwControllerAcc});
    FwUpdControllerPart& second = AddPart({kFwControllerAcc});
    ASSERT_EQ(engine_.ProcessUpdates(), 0);
    EXPECT_EQ(first.bankNumber, 1u);
    EXPECT_EQ(second.bankNumber, 2u);
}

// With reuseDecodedImage set, no decoder runs, yet the procedure still receives the part's data,
// kPartImage.
TEST_F(Dispatch, ARepeatRunFlashesThePreviousImagesWithoutDecoding) {
    SetReaderType(83);
    AddPart({kFwControllerRfc});
    engine_.reuseDecodedImage = true;
    ASSERT_EQ(engine_.ProcessUpdates(), 0);
    EXPECT_TRUE(engine_.decodes.empty());
    EXPECT_EQ(recorder_.Calls(), (std::vector{Call(kUpdateRfc_KDR14, kFwControllerRfc, false)}));
}

TEST_F(Dispatch, PartsThatCannotBeChosenEndTheRunWithMultipleBanks) {
    // Several parts are taken one per entry for FPGA, RF and access controllers only.
    const struct {
        std::uint32_t readerType;
        std::vector<PartLayout> parts;
    } cases[] = {
        {64, {{kFwControllerBootloader}, {kFwControllerBootloader}}},
        {43, {{kFwControllerLed}, {kFwControllerLed}}},
    };
    for (const auto& test : cases) {
        engine_.Parts().clear();
        engine_.UpdateList().clear();
        fixture::ProcedureRecorder recorder;
        SetReaderType(test.readerType);
        for (const PartLayout& part : test.parts) {
            AddPart(part);
        }
        // The last error is cleared first, so the check below shows that the run itself set
        // FwUpdErrMultipleBanks.
        engine_.SetLastError(0);
        EXPECT_EQ(engine_.ProcessUpdates(), FwUpdErrMultipleBanks);
        // The caller learns the failure from the last error as well.
        EXPECT_EQ(engine_.GetLastError(), FwUpdErrMultipleBanks);
        EXPECT_TRUE(engine_.runFailed);
        EXPECT_TRUE(recorder.Calls().empty());
    }
}

// Two RF parts but three list entries: the first two entries take one part each, and the third
// finds none and ends the run after two recorded calls.
TEST_F(Dispatch, AnUpdateListEntryWithoutAPartBeyondItsCountIsMultipleBanks) {
    SetReaderType(83);
    AddPart({kFwControllerRfc});
    AddPart({kFwControllerRfc});
    engine_.UpdateList().push_back(kFwControllerRfc);
    EXPECT_EQ(engine_.ProcessUpdates(), FwUpdErrMultipleBanks);
    EXPECT_EQ(recorder_.Calls().size(), 2u);
}

// Controller type 11 has no procedure on reader type 83 and is refused as
// FwUpdErrUnsupportedControllerType.
TEST_F(Dispatch, UnknownControllersAndMissingProceduresAreRefusedAsUnsupported) {
    SetReaderType(83);
    AddPart({11});
    EXPECT_EQ(engine_.ProcessUpdates(), FwUpdErrUnsupportedControllerType);
    EXPECT_EQ(engine_.GetLastError(), FwUpdErrUnsupportedControllerType);

    // A procedure that this version does not have: refused rather than pretended.
    engine_.Parts().clear();
    engine_.UpdateList().clear();
    AddPart({kFwControllerRfc});
    // Clearing the table entry makes a supported part unsupported: the sequencer checks for a null
    // procedure and calls nothing.
    engine_.flashProcedures[kUpdateRfc_KDR14] = nullptr;
    EXPECT_EQ(engine_.ProcessUpdates(), FwUpdErrUnsupportedControllerType);
    EXPECT_TRUE(engine_.runFailed);
    EXPECT_TRUE(recorder_.Calls().empty());
}

// A row of the built-in table is non-null exactly when its id is in this set. Adding a procedure
// to the table without listing it here fails the check at its index, and so does listing one that
// stays null.
TEST(BuiltInProcedures, EveryMissingOneIsNull) {
    const FlashProcedureTable table = BuiltInFlashProcedures();
    // The families built so far; each fills its own rows.
    const std::set<FlashProcedureId> built = {
        kUpdateRfc_DKW63, kUpdateRfc_DKW71, kUpdateRfc_DW07, kUpdateRfc_KE61, kUpdateRfc_DoorWise,
        kUpdateRfc_KDR14, kUpdateRfc_KDR13, kUpdateRfc_KDR16, kUpdateRfc_DoorWiseHighEnd,
        kUpdateRfc_YOC, kUpdateRfc_GH425B, kUpdateRfc_GH420, kUpdateRfcBanks_GH412,
        kUpdateSveJotaBank, kUpdateRfcViaBootloaderTerminal,
        // Bootloaders, keyboard controller, controllers on the reader's bus.
        kUpdateBl_KDR18, kUpdateBl_KDR16, kUpdateBl_GH425B, kUpdateBl_DKW71, kUpdateBl_GH412,
        kUpdateKeyboard_KDR18, kUpdateHbn_GH420, kUpdateHbn_GH425B, kUpdateLedController_GH425B,
        kUpdateHwnController_YOCU45,
        // Handheld readers.
        kUpdateRfc_TBJ71, kUpdateRfc_TBJ63, kUpdateBl_TBJ71, kUpdateWlanModule_TBJ71,
        // Access controller, FPGA and the combined RF-controller/FPGA image.
        kUpdateAcc, kUpdateAcc_GH425A, kUpdateAccPartitions_GH425A, kUpdateFpga_GH420,
        kUpdateFpga_GH425B, kUpdateRfcFpga_GH425A};
    // Walks every id from 0 to kFlashProcedureCount - 1 and prints the index of any row that
    // disagrees with the set.
    for (std::size_t index = 0; index < kFlashProcedureCount; ++index) {
        const auto id = static_cast<FlashProcedureId>(index);
        EXPECT_EQ(table[id] != nullptr, built.contains(id)) << index;
    }
}

// --- Bootloader parts of reader types 55 and 64 ------------------------------------------------

class Bootloader : public fixture::SequencerTest {
protected:
    // A bootloader part offered at `version` beside an RF-controller part.
    void TwoParts(const char* version) {
        // The bootloader part comes first in the update list, so when it is flashed its procedure
        // is procedures[0] or front() in the tests below.
        AddPart({kFwControllerBootloader, {}, false, version});
        AddPart({kFwControllerRfc});
    }
    // Sets the RF controller's firmware version, which for type 64 decides whether an old firmware
    // forces the bootloader.
    void Firmware(std::uint8_t major, std::uint8_t minor) {
        engine_.readerInfo.rfcFirmwareVersion[0] = major;
        engine_.readerInfo.rfcFirmwareVersion[1] = minor;
    }
};

// Alone, the type 55 bootloader is always flashed. Beside an RF-controller part it needs the page
// read, a port other than the serial handle 5, and boot version 2.0. At 2.1 it is passed over
// although 2.2.0 is offered.
TEST_F(Bootloader, OfType55IsFlashedAloneOrOverTheNetworkFromVersion20) {
    const struct {
        const char* what;
        bool alone;
        int portHandle;
        bool pageRead;
        std::uint8_t major, minor;
        bool flashed;
    } cases[] = {
        {"alone", true, 5, false, 0, 0, true},
        {"with RFC over serial", false, 5, true, 2, 0, false},
        {"with RFC over USB, 2.0", false, 0x10000001, true, 2, 0, true},
        {"with RFC over TCP/IP, 2.0", false, 0x20000001, true, 2, 0, true},
        {"with RFC over TCP/IP, 2.1", false, 0x20000001, true, 2, 1, false},
        {"with RFC over USB, page not read", false, 0x10000001, false, 2, 0, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        engine_.Parts().clear();
        engine_.UpdateList().clear();
        callbacks_.clear();
        fixture::ProcedureRecorder recorder;
        SetReaderType(55);
        engine_.Reader().portHandle = test.portHandle;
        engine_.readerInfo.pageRead[ReaderInfoPageIndex(0x05)] = test.pageRead;
        engine_.readerInfo.bootFirmwareVersion[0] = test.major;
        engine_.readerInfo.bootFirmwareVersion[1] = test.minor;
        if (test.alone) {
            AddPart({kFwControllerBootloader});
        } else {
            TwoParts("2.2.0");
        }
        ASSERT_EQ(engine_.ProcessUpdates(), 0);
        const std::vector<FlashProcedureId> procedures = recorder.Procedures();
        // A flashed bootloader runs first, as kUpdateBl_DKW71; one that is passed over leaves
        // exactly one "not nessesary" line instead.
        EXPECT_EQ(!procedures.empty() && procedures[0] == kUpdateBl_DKW71, test.flashed);
        const std::vector<std::string> texts = Texts();
        EXPECT_EQ(std::ranges::count(texts, "Firmware Update of BL not nessesary\n"),
                  test.flashed ? 0 : 1);
    }
}

// Only major and minor of the offered version are compared: boot 1.5 against "1.5.9" counts as the
// same and is not flashed. Firmware below 1.1 forces flashing even over a newer bootloader, while
// an unread page or an unreadable offer flashes nothing.
TEST_F(Bootloader, OfType64IsFlashedWhenOlderThanOfferedOrOnOldFirmware) {
    const struct {
        const char* what;
        bool pageRead;
        std::uint8_t bootMajor, bootMinor, firmwareMajor, firmwareMinor;
        const char* offered;
        bool flashed;
    } cases[] = {
        {"older minor", true, 1, 4, 2, 0, "1.5.0", true},
        {"older major", true, 1, 9, 2, 0, "2.0.0", true},
        {"same version", true, 1, 5, 2, 0, "1.5.9", false},
        {"newer", true, 1, 6, 2, 0, "1.5.0", false},
        {"firmware below 1.1", true, 1, 6, 1, 0, "1.5.0", true},
        {"unread page is no version 0.0", false, 0, 0, 2, 0, "1.5.0", false},
        {"offered version unreadable", true, 1, 4, 2, 0, "new", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        engine_.Parts().clear();
        engine_.UpdateList().clear();
        fixture::ProcedureRecorder recorder;
        SetReaderType(64);
        engine_.readerInfo.pageRead[ReaderInfoPageIndex(0x05)] = test.pageRead;
        engine_.readerInfo.bootFirmwareVersion[0] = test.bootMajor;
        engine_.readerInfo.bootFirmwareVersion[1] = test.bootMinor;
        Firmware(test.firmwareMajor, test.firmwareMinor);
        TwoParts(test.offered);
        ASSERT_EQ(engine_.ProcessUpdates(), 0);
        const std::vector<FlashProcedureId> procedures = recorder.Procedures();
        // The RF-controller part is always flashed, so a run with the bootloader records two
        // procedures and one without it records one.
        EXPECT_EQ(procedures.size(), test.flashed ? 2u : 1u);
        EXPECT_EQ(procedures.front() == kUpdateBl_TBJ71, test.flashed);
    }
}

// --- How a run ends --------------------------------------------------------------------------

class RunEnd : public fixture::SequencerTest {
protected:
    // Every test here starts with reader type 43 and an LED-controller part followed by an
    // RF-controller part.
    RunEnd() {
        SetReaderType(43);
        AddPart({kFwControllerLed});
        AddPart({kFwControllerRfc});
    }
    // Makes the procedure leave lastError and the failed flag as given, so the sequencer must
    // judge the outcome from those two fields alone.
    void Leave(FlashProcedureId procedure, int lastError, bool failed = true) {
        recorder_.SetAction(procedure, [lastError, failed](QSDM_FwUpdModule& engine) {
            engine.SetLastError(lastError);
            engine.runFailed = failed;
        });
    }
};

// An RF-controller failure ends the run before the LED part. A code is passed through unchanged,
// even a reader status such as 0x84; a failure without a code becomes FwUpdErrFlash. No beeps
// sound, so no closing phase ran.
TEST_F(RunEnd, AFailedProcedureEndsTheRunWithItsOutcome) {
    const struct {
        const char* what;
        int lastError;
        bool runFailed;
        int result;
    } cases[] = {
        {"an error code", FwUpdErrUpload, true, FwUpdErrUpload},
        {"a reader status of a closing read", 0x84, true, 0x84},
        {"a failure without a code", 0, true, FwUpdErrFlash},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        fixture::ProcedureRecorder recorder;
        // Puts the RF controller first, so a run that stops after its failure never reaches the
        // LED controller.
        engine_.UpdateList() = {kFwControllerRfc, kFwControllerLed};
        recorder.SetAction(kUpdateRfc_GH425B, [&test](QSDM_FwUpdModule& engine) {
            engine.SetLastError(test.lastError);
            engine.runFailed = test.runFailed;
        });
        EXPECT_EQ(engine_.ProcessUpdates(), test.result);
        EXPECT_EQ(engine_.GetLastError(), test.result);
        EXPECT_TRUE(engine_.runFailed);
        EXPECT_EQ(recorder.Procedures(), std::vector{kUpdateRfc_GH425B});
        EXPECT_TRUE(beeps_.empty());
    }
}

// An LED-controller failure lets the RF controller still run, then makes FwUpdErrReconnect the
// result with runFailed set.
TEST_F(RunEnd, AFailedLedControllerLetsTheRunGoOnButFailsItInTheEnd) {
    Leave(kUpdateLedController_GH425B, FwUpdErrReconnect);
    EXPECT_EQ(engine_.ProcessUpdates(), FwUpdErrReconnect);
    EXPECT_EQ(recorder_.Procedures(),
              (std::vector{kUpdateLedController_GH425B, kUpdateRfc_GH425B}));
    EXPECT_EQ(engine_.GetLastError(), FwUpdErrReconnect);
    EXPECT_TRUE(engine_.runFailed);
    // The closing phase still ran for the RF controller.
    EXPECT_EQ(beeps_, (std::vector<unsigned>{220, 440, 880}));
}

TEST_F(RunEnd, EachProcedureIsJudgedByItsOwnOutcome) {
    // The LED controller's failure does not count against the RF controller that follows.
    Leave(kUpdateLedController_GH425B, FwUpdErrReconnect);
    // Inside the RF procedure both fields are already cleared, so the LED controller's outcome has
    // been reset before the next procedure starts.
    recorder_.SetAction(kUpdateRfc_GH425B, [](QSDM_FwUpdModule& engine) {
        EXPECT_EQ(engine.GetLastError(), 0);
        EXPECT_FALSE(engine.runFailed);
    });
    engine_.ProcessUpdates();
    EXPECT_EQ(recorder_.Calls().size(), 2u);
}

TEST_F(RunEnd, ACancelEndsTheRunWithTheCancelCode) {
    recorder_.SetAction(kUpdateLedController_GH425B,
                        [](QSDM_FwUpdModule& engine) { engine.cancelRequested = true; });
    EXPECT_EQ(engine_.ProcessUpdates(), FwUpdErrUserCanceled);
    EXPECT_EQ(engine_.GetLastError(), FwUpdErrUserCanceled);
    EXPECT_EQ(recorder_.Procedures(), std::vector{kUpdateLedController_GH425B});
    EXPECT_TRUE(beeps_.empty());

    // Cancelled before it began: nothing is flashed.
    fixture::ProcedureRecorder untouched;
    // cancelRequested is still set from the first run, so this second run stops before any
    // procedure and returns the cancel code again.
    EXPECT_EQ(engine_.ProcessUpdates(), FwUpdErrUserCanceled);
    EXPECT_TRUE(untouched.Calls().empty());
}

// The decoder's code becomes the run's result and last error unchanged, and no procedure is
// called.
TEST_F(RunEnd, ADecoderFailureEndsTheRunBeforeTheProcedure) {
    engine_.decodeResult = FwUpdErrFileCorruption;
    EXPECT_EQ(engine_.ProcessUpdates(), FwUpdErrFileCorruption);
    EXPECT_EQ(engine_.GetLastError(), FwUpdErrFileCorruption);
    EXPECT_TRUE(recorder_.Calls().empty());
}

// --- The closing phase -------------------------------------------------------------------------

class Closing : public fixture::SequencerTest {
protected:
    // Unlike the base fixture, command 0x6E is answered with status 0. On each 0x6E the reader
    // stores the result text, with its terminating zero (size + 1), under the data id that the
    // closing phase reads.
    Closing() {
        engine_.Reader().answers[0x6E] = 0;
        engine_.Reader().onCommand = [](fixture::ScriptedReader& reader, std::uint8_t command) {
            if (command == 0x6E) {
                const std::string text = "FW 02.00.00 OK";
                reader.SetDataById("03 10 07 01 31 00 00",
                                   reinterpret_cast<const unsigned char*>(text.c_str()),
                                   static_cast<int>(text.size() + 1));
            }
        };
    }
    const std::vector<fixture::SentCommand>& Sent() { return engine_.Reader().sent; }
};

// The status 0x17 answering command 0x80 becomes the run's result and last error, yet runFailed
// stays unset. The closing phase sends 0x6E with 0x20, then 0x80 with 0x01, and ends with three
// beeps.
TEST_F(Closing, ReadsTheUpdateResultAndAnActivationDemand) {
    SetReaderType(45);
    AddPart({kFwControllerRfc});
    engine_.Reader().answers[0x80] = 0x17;
    EXPECT_EQ(engine_.ProcessUpdates(), 0x17);
    EXPECT_EQ(engine_.GetLastError(), 0x17);
    EXPECT_FALSE(engine_.runFailed);
    EXPECT_EQ(Sent(), (std::vector<fixture::SentCommand>{{0x6E, 0x20}, {0x80, 0x01}}));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "\n>> Result of Firmware Update: FW 02.00.00 OK\n",
                  "\n>> Firmware Activation required: Please contact your Distributor\n"}));
    EXPECT_NE(Log().find("\n>> Result of Firmware Update: FW 02.00.00 OK\r\n"), std::string::npos);
    EXPECT_EQ(beeps_, (std::vector<unsigned>{220, 440, 880}));
}

// Type 83 asks nothing, and type 45 asks nothing when only an access-controller part was flashed.
// Type 93 asks after an FPGA part, and type 140 follows 0x6E with 0x8A 0x00 instead of 0x80.
TEST_F(Closing, OnlyReaderTypesWithAResultAreAsked) {
    const struct {
        std::uint32_t readerType;
        std::uint32_t part;
        std::vector<fixture::SentCommand> sent;
    } cases[] = {
        {83, kFwControllerRfc, {}},
        {45, kFwControllerAcc, {}},  // no FPGA or RF-controller part
        {93, kFwControllerFpga, {{0x6E, 0x20}, {0x80, 0x01}}},
        {140, kFwControllerRfc, {{0x6E, 0x20}, {0x8A, 0x00}}},
    };
    for (const auto& test : cases) {
        engine_.Parts().clear();
        engine_.UpdateList().clear();
        engine_.Reader().sent.clear();
        SetReaderType(test.readerType);
        AddPart({test.part});
        EXPECT_EQ(engine_.ProcessUpdates(), 0) << test.readerType;
        EXPECT_EQ(Sent(), test.sent) << test.readerType;
    }
    // Preset to 0xFF, so the check shows that the value was read from the reader's data.
    std::uint8_t location = 0xFF;
    engine_.Reader().GetDataById("03 10 01 10 01 00 00", &location);
    EXPECT_EQ(location, 0x01);  // bit 0 set on a cleared byte
}

// A procedure that leaves readerRestartPending set makes the closing phase send 0x63 with 0 and
// show the note. Type 83 reads no update result, so 0x63 is the only command sent.
TEST_F(Closing, AResetConfigurationIsFollowedByACpuResetAndTheNote) {
    SetReaderType(83);
    AddPart({kFwControllerRfc});
    recorder_.SetAction(kUpdateRfc_KDR14,
                        [](QSDM_FwUpdModule& engine) { engine.readerRestartPending = true; });
    ASSERT_EQ(engine_.ProcessUpdates(), 0);
    EXPECT_EQ(Sent(), (std::vector<fixture::SentCommand>{{0x63, 0}}));
    // The note is framed by two rules of 63 '#' characters.
    const std::string rule(63, '#');
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"\n\n" + rule + "\n" +
                                        "              I M P O R T A N T   N O T E !!\n"
                                        "Due to the significant Firmware Version step,\n"
                                        "all Configuration Parameters of the Reader are set\n"
                                        "to factory default values.\n"
                                        "The Reader was resetted with command CPU-Reset.\n" +
                                        rule + "\n\n\n"}));
}

// In wizard mode the handheld's closing goes through the dialog: the first message asks the user
// to press the reader's button, and the second carries the note. With 0x10 as the answer to 0x80
// the run returns 0 and ends with a CPU reset.
TEST_F(Closing, TheBluetoothHandheldIsConfirmedByTheUserInTheWizard) {
    auto shown = std::make_shared<fixture::UserInterfaceRecord>();
    engine_.mainDialog = std::make_unique<fixture::ScriptedUserInterface>(shown);
    engine_.startMode = FWUPD_MODE_WIZARD;
    const platform::ClockSpeedScope fast(100);  // the pause before the reader is asked
    // Type 62 with page 0x10 read and byte 7 of the additional hardware info at 0x20 is the reader
    // that the first message names.
    SetReaderType(62);
    ReadPage(0x10);
    engine_.readerInfo.additionalHardwareInfo[7] = 0x20;
    AddPart({kFwControllerRfc});
    engine_.Reader().answers[0x80] = 0x10;
    ASSERT_EQ(engine_.ProcessUpdates(), 0);
    ASSERT_EQ(shown->messages.size(), 2u);
    EXPECT_EQ(shown->messages[0],
              "The Handheld-Reader RV VRX.TBJS63-B with Bluetooth interface\n"
              "is now updated.\n\n"
              "To finish the update process press the button at the Reader shortly,\n"
              "wait until the Reader is reconnected and then close this message dialog.");
    EXPECT_EQ(shown->messages[1].rfind("             I M P O R T A N T   N O T E !!\n\n", 0), 0u);
    // Block 1 after the message, the result, the activation read, the CPU reset.
    EXPECT_EQ(Sent(), (std::vector<fixture::SentCommand>{
                          {0x80, 0x01}, {0x6E, 0x20}, {0x80, 0x01}, {0x63, 0}}));
    EXPECT_TRUE(engine_.readerRestartPending);
}

}  // namespace
