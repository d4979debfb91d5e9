// The Select File page: the folder field, the folder browser, the show-all box and the file
// list with the user's choice. The scan itself is in select_file_scan.cpp.
#include "wizard/pages/select_file_page.h"

#include <cstring>
#include <type_traits>

#include "fwupdate/fwupd_module.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/ui/folder_browser.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/resources/select_file_template.h"
#include "wizard/settings/shared_settings.h"
#include "xml/xml_parser_base.h"

namespace {

// The settings section and key of the remembered folder; the same pair is read on activation and
// written whenever the folder is taken over.
constexpr char kPathSection[] = "LastPath";
constexpr char kPathKey[] = "Path";
// Long enough for any path the system can name, so that a remembered folder is never cut.
constexpr std::size_t kPathBufferLength = 4096 + 1;

struct ListColumn {
    const char* heading;
    int widthPixels;
};
// Column 0 must stay the file name: RecordChoice and RememberedChoiceStillHolds read the name back
// from it.
constexpr ListColumn kColumns[] = {{"Firmware-Files", 278}, {"Date", 75}, {"Time", 75}};

// Makes a new IniFile on the frame's settings path for each call; nothing is kept between reads
// and writes.
platform::IniFile SettingsFile(const QSDM_FwUpdMainDialog& frame) {
    return platform::IniFile(frame.settingsFilePath);
}

}  // namespace

// The page has a shared control from the start, so the right-click handler can take its engine
// turn before any scan has run.
QSDM_FwUpdDlgSelFile::QSDM_FwUpdDlgSelFile(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_SELECT_FILE, owner, parent),
      scanControl(std::make_shared<FolderScanControl>()) {}

// A scan still running is stopped here, as on leaving the page, so the engine is free before the
// page goes away.
QSDM_FwUpdDlgSelFile::~QSDM_FwUpdDlgSelFile() {
    StopScan();
}

// Built once on the first call and shared by every instance, and chained to the base dialog's map.
const ui::MessageMap* QSDM_FwUpdDlgSelFile::GetMessageMap() const {
    static const ui::MessageMap map =
        ui::MessageMapOf<QSDM_FwUpdDlgSelFile>(QSDM_FwUpdBaseDialog::GetMessageMap())
            .OnNotify(IDC_FILE_LIST, LVN_ITEMCHANGED, &QSDM_FwUpdDlgSelFile::OnItemchangedFileList)
            .OnClicked(IDC_SELECT_PATH, &QSDM_FwUpdDlgSelFile::OnSelectPath)
            .OnEditChange(IDC_FOLDER_PATH, &QSDM_FwUpdDlgSelFile::OnChangePath)
            .OnClicked(IDC_SHOW_ALL_FILES, &QSDM_FwUpdDlgSelFile::OnShowAllFiles)
            .OnMessage(WM_FWUPD_PAGE_START, &QSDM_FwUpdDlgSelFile::OnStartScan)
            .OnMessage(WM_FWUPD_PROGRESS, &QSDM_FwUpdDlgSelFile::OnFileFound)
            .OnMessage(WM_FWUPD_SCAN_DONE, &QSDM_FwUpdDlgSelFile::OnScanFinished)
            .OnNotify(IDC_FILE_LIST, NM_RCLICK, &QSDM_FwUpdDlgSelFile::OnRclickFileList)
            .OnDestroy(&QSDM_FwUpdDlgSelFile::OnDestroy);
    return &map;
}

void QSDM_FwUpdDlgSelFile::DoDataExchange(CDataExchange* exchange) {
    QSDM_FwUpdBaseDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_FILE_LIST, fileList);
    DDX_Text(exchange, IDC_FOLDER_PATH, folderPath);
    DDX_Check(exchange, IDC_SHOW_ALL_FILES, showAllFiles);
}

BOOL QSDM_FwUpdDlgSelFile::OnInitDialog() {
    QSDM_FwUpdBaseDialog::OnInitDialog();
    // The show-all box is shown only when the frame's repeatOption is set; while hidden it keeps
    // its value, 0 at first, so scans verify.
    if (CWnd* showAll = GetDlgItem(IDC_SHOW_ALL_FILES)) {
        showAll->ShowWindow(owner->repeatOption ? SW_SHOW : SW_HIDE);
    }
    fileList.SetExtendedStyle(fileList.GetExtendedStyle() | LVS_EX_GRIDLINES |
                              LVS_EX_FULLROWSELECT);
    int column = 0;
    for (const ListColumn& each : kColumns) {
        fileList.InsertColumn(column++, each.heading, LVCFMT_LEFT, each.widthPixels);
    }
    return TRUE;
}

void QSDM_FwUpdDlgSelFile::OnActivatePage() {
    active_ = true;
    const platform::IniFile settings = SettingsFile(*owner);
    const std::string remembered =
        settings.ReadString(kPathSection, kPathKey, "", kPathBufferLength);
    // An empty stored folder also clears the g_ConnectionSettings copy and writes the empty value
    // back; a failed write is reported, but the page carries on.
    if (remembered.empty()) {
        g_ConnectionSettings.firmwareFolder.clear();
        if (!settings.WriteString(kPathSection, kPathKey, "")) {
            owner->ReportSettingsNotSaved();
        }
    } else {
        g_ConnectionSettings.firmwareFolder = remembered;
    }
    folderPath = g_ConnectionSettings.firmwareFolder;
    UpdateData(FALSE);
    // Next stays disabled until a row is selected or the scan selects the remembered choice again.
    RestartScan();
    owner->EnableNextButton(FALSE);
}

void QSDM_FwUpdDlgSelFile::OnLeavePage() {
    active_ = false;
    StopScan();
}

// Repeats what OnLeavePage does, so a page destroyed while it is current also lets its worker go.
void QSDM_FwUpdDlgSelFile::OnDestroy() {
    active_ = false;
    StopScan();
}

// The in-memory copy is updated even when the file write fails.
void QSDM_FwUpdDlgSelFile::RememberFolder() {
    g_ConnectionSettings.firmwareFolder = folderPath;
    if (!SettingsFile(*owner).WriteString(kPathSection, kPathKey, folderPath)) {
        owner->ReportSettingsNotSaved();
    }
}

void QSDM_FwUpdDlgSelFile::RestartScan() {
    fileList.DeleteAllItems();
    // A row of the old scan that is already on its way must not land in the emptied list.
    AbortRunningScan();
    // One request serves every restart until it is handled.
    if (!startRequested_) {
        // A failed post leaves the flag clear, so the next restart tries again.
        startRequested_ = PostMessage(WM_FWUPD_PAGE_START) != FALSE;
    }
}

// Runs on each edit of the field: each change saves the folder, drops the choice and asks for a
// new scan.
void QSDM_FwUpdDlgSelFile::OnChangePath() {
    UpdateData(TRUE);
    RememberFolder();
    owner->EnableNextButton(FALSE);
    owner->chosenRow = -1;
    RestartScan();
}

// The box changes what the scan verifies, so the list is rebuilt from scratch and any choice is
// dropped.
void QSDM_FwUpdDlgSelFile::OnShowAllFiles() {
    UpdateData(TRUE);
    owner->EnableNextButton(FALSE);
    owner->chosenRow = -1;
    RestartScan();
}

void QSDM_FwUpdDlgSelFile::OnSelectPath() {
    std::string chosen;
    if (!BrowseForFolder(chosen, "Please select a path", this, folderPath)) {
        return;
    }
    owner->EnableNextButton(FALSE);
    owner->chosenRow = -1;
    // A cancelled browser changes nothing; a confirmed but empty result still drops the choice and
    // disables Next, but keeps the folder.
    if (chosen.empty()) {
        return;
    }
    folderPath = chosen;
    RememberFolder();
    UpdateData(FALSE);
    RestartScan();
}

bool QSDM_FwUpdDlgSelFile::BrowseForFolder(std::string& result, const std::string& prompt,
                                           CWnd* ownerWindow, const std::string& initialFolder) {
    ui::FolderBrowserRequest request;
    request.owner = ownerWindow != nullptr ? ownerWindow->GetSafeHwnd() : nullptr;
    request.prompt = prompt;
    request.initialFolder = initialFolder;
    std::optional<std::string> chosen = ui::BrowseForFolder(request);
    if (!chosen) {
        result.clear();
        return false;
    }
    result = std::move(*chosen);
    return true;
}

void QSDM_FwUpdDlgSelFile::OnItemchangedFileList(NMHDR*, LRESULT* result) {
    *result = 0;
    // Only the first selected row counts; no selection drops the choice and disables Next.
    const int row = fileList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        owner->EnableNextButton(FALSE);
        owner->chosenRow = -1;
        return;
    }
    RecordChoice(row);
}

// Records the folder as it stands in the field and captures the detected reader, so a later scan
// can tell whether the choice still applies.
void QSDM_FwUpdDlgSelFile::RecordChoice(int row) {
    owner->EnableNextButton(TRUE);
    owner->chosenFile = fileList.GetItemText(row, 0);
    owner->chosenFolder = folderPath;
    g_ConnectionSettings.firmwareFolder = folderPath;
    owner->chosenRow = row;
    choiceReader_ = DetectedReader();
}

// Without a reader object the record is value-initialized, all zero.
ReaderInfo QSDM_FwUpdDlgSelFile::DetectedReader() const {
    return owner->reader != nullptr ? owner->reader->GetReaderInfo() : ReaderInfo{};
}

bool QSDM_FwUpdDlgSelFile::RememberedChoiceStillHolds() const {
    const int row = owner->chosenRow;
    // The row must be in range, and the folder and the file name in column 0 must be unchanged.
    if (row < 0 || row >= fileList.GetItemCount() || owner->chosenFolder != folderPath ||
        fileList.GetItemText(row, 0) != owner->chosenFile) {
        return false;
    }
    // The record is bytes only, so equal bytes are an equal record.
    static_assert(std::has_unique_object_representations_v<ReaderInfo>);
    const ReaderInfo detected = DetectedReader();
    // A change in any byte of the reader record voids the choice.
    return std::memcmp(&detected, &choiceReader_, sizeof detected) == 0;
}

void QSDM_FwUpdDlgSelFile::OnRclickFileList(NMHDR*, LRESULT* result) {
    *result = 0;
    // Without the show-all box this handler does nothing.
    if (showAllFiles == 0) {
        return;
    }
    const int row = fileList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        return;
    }
    // The right-clicked row becomes the choice before it is checked, so Next is enabled even if
    // the file then fails.
    RecordChoice(row);
    const std::string path = platform::PathAppend(folderPath, owner->chosenFile);
    int check = 0;
    std::string whyNot;
    {
        // A running scan waits meanwhile: the engine has one parser.
        const std::unique_lock<std::mutex> turn = scanControl->TakeEngineTurn();
        // All engine work happens under the turn; a null parser or a failed header read releases
        // the turn and shows nothing.
        QSDM_XmlParser_Base* parser = owner->GetFirmwareFileParser(path);
        if (parser == nullptr) {
            return;
        }
        // As the scan listed it: the box that lets this handler run also lists files whose
        // checksum does not match.
        parser->SetVerifyChecksum(showAllFiles == 0);
        if (ReadFirmwareFileHeader(*parser, path, owner->expectedVendor, owner->expectedRoot) !=
            0) {
            return;
        }
        // The result and its text are copied out under the turn, so the message box, which waits
        // for the user, does not hold a running scan up.
        check = owner->engine->CheckFirmwareFile();
        whyNot = owner->engine->lastErrorText;
    }
    if (check != 0) {
        MessageBox(whyNot, nullptr, MB_OK);
    }
}
