// Fixture of the Select File and Summary page tests: the wizard frame over an engine whose
// reader object holds a detected reader (its information pages stored as an identification
// leaves them, and copied into the engine), a folder of firmware files made by the test
// generator, and short forms of walking to the pages and waiting for the folder scan.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/wizard/wizard_fixture.h"
#include "tests/xml/firmware_file_generator.h"
#include "wizard/resources/select_file_template.h"
#include "wizard/resources/summary_template.h"

class FileChoiceTest : public WizardFrameTest {
public:
    // The reader that the tests detect unless they say otherwise.
    static constexpr std::uint32_t kReaderType = 41;

    void SetUp() override {
        WizardFrameTest::SetUp();
        DetectReader(kReaderType, {1, 2, 3});
    }

    // Makes the frame again with the repeat option, which shows the show-all box.
    void UseFrameWithRepeatOption() {
        frame = std::make_unique<QSDM_FwUpdMainDialog>(IDD_FWUPD_MAIN, engine.get(), &reader, true);
        frame->SetWorkingDirectory(logFolder.Path());
    }

    // Stores reader-information page 0x00 (and `moreInfo` pages) in the reader object as an
    // identification does, and hands the record to the engine as the Detect page does.
    void DetectReader(std::uint32_t readerType, std::vector<std::uint8_t> rfcVersion,
                      std::uint32_t deviceId = 0x01020304) {
        std::vector<std::uint8_t> page00(30, 0);
        std::copy(rfcVersion.begin(), rfcVersion.end(), page00.begin());
        page00[4] = static_cast<std::uint8_t>(readerType);
        page00[14] = static_cast<std::uint8_t>(readerType >> 8);
        std::vector<std::uint8_t> page80(30, 0);
        for (int i = 0; i < 4; ++i) {
            page80[i] = static_cast<std::uint8_t>(deviceId >> (24 - 8 * i));
        }
        StorePage(0x00, page00);
        StorePage(0x80, page80);
    }
    void StorePage(std::uint8_t page, const std::vector<std::uint8_t>& data) {
        ASSERT_EQ(0, reader.StoreReaderInfo(page, data)) << "page " << int{page};
        engine->readerInfo = reader.GetReaderInfo();
    }

    // A firmware file for `readerType` with one RF-controller part of `imageSize` bytes.
    static fwtest::GenFile FirmwareFor(std::uint32_t readerType, int format,
                                       std::size_t imageSize = 64) {
        fwtest::GenFile file;
        file.format = format;
        file.readerType = readerType;
        fwtest::GenController rfc;
        rfc.type = kFwControllerRfc;
        rfc.firmwareVersion = "01.04.00";
        rfc.data = fwtest::PatternBytes(imageSize, static_cast<std::uint32_t>(format));
        file.controllers = {rfc};
        return file;
    }
    static void WriteFirmware(const TempFolder& folder, const std::string& name,
                              const fwtest::GenFile& file) {
        folder.Write(name, fwtest::GenerateFirmwareFile(file));
    }

    void RememberFolder(const std::string& folder) {
        logFolder.Write("VORNFlashWizard.ini", "[LastPath]\r\nPath=" + folder + "\r\n");
    }
    // A copy of the firmware folder, remembered in place of it.
    void RememberCopyOfFirmwareFolder() {
        const std::string copy = logFolder.File("firmware copy");
        std::filesystem::copy(firmware.Path(), copy, std::filesystem::copy_options::recursive);
        RememberFolder(copy);
    }

    TempFolder firmware;

protected:
    // Next until `target` is current; the pages before it may keep Next off.
    void GoTo(WizardStep target) {
        while (frame->step != target) {
            frame->EnableNextButton(TRUE);
            Click(IDC_NEXT);
        }
    }
    void GoToSelectFile() {
        GoTo(WizardStep::SelectFile);
        WaitForScan();
    }

    QSDM_FwUpdDlgSelFile& Page() { return *frame->selectFilePage; }
    CListCtrl& List() { return Page().fileList; }
    CWnd& PageControl(int id) {
        CWnd* control = Page().GetDlgItem(id);
        EXPECT_NE(nullptr, control) << "control " << id;
        return *control;
    }
    bool NextEnabled() { return Control(IDC_NEXT).IsWindowEnabled() != FALSE; }

    // Runs the UI until the page's scan requests are handled and no scan runs.
    void WaitForScan() {
        ASSERT_TRUE(ui::testing::PumpUntil([this] { return !Page().ScanRuns(); }));
    }

    std::vector<std::string> ListedFiles() {
        std::vector<std::string> names;
        for (int row = 0; row < List().GetItemCount(); ++row) {
            names.push_back(List().GetItemText(row, 0));
        }
        return names;
    }
    int SelectedRow() { return List().GetNextItem(-1, LVNI_SELECTED); }
};
