// The Detect page: construction, data exchange, initialisation, its message map and the
// handlers of the port controls.
#include "wizard/pages/detect_page.h"

#include "reader/qscom.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/resources/detect_template.h"
#include "wizard/settings/shared_settings.h"

namespace {

// One column of the reader list: its heading and its width in pixels.
struct ListColumn {
    const char* heading;
    int widthPixels;
};
constexpr ListColumn kListColumns[] = {
    {"Reader", 143}, {"Reader-Family", 120}, {"Device-ID", 70}, {"FW-Version", 120}};

// Which port controls each port type uses: COM combo, IP address, TCP port, bus address,
// "More...".
struct PortControlSet {
    bool comPort;
    bool ipAddress;
    bool tcpPort;
    bool busAddress;
    bool moreOptions;
};
// Indexed by port type (0 serial, 1 USB, 2 TCP/IP), matching the radio group that DDX_Radio binds
// from IDC_PORT_COM onward; USB enables no port control at all.
constexpr PortControlSet kPortControls[] = {
    {true, false, false, true, true},     // serial
    {false, false, false, false, false},  // USB
    {false, true, true, false, false},    // TCP/IP
};

// The first combo entry, standing for no COM port; SelectComEntry relies on it sitting at index 0.
constexpr char kNoComPort[] = "-";

}  // namespace

QSDM_FwUpdDlgDetect::QSDM_FwUpdDlgDetect(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_DETECT, owner, parent) {}

const ui::MessageMap* QSDM_FwUpdDlgDetect::GetMessageMap() const {
    static const ui::MessageMap map =
        ui::MessageMapOf<QSDM_FwUpdDlgDetect>(QSDM_FwUpdBaseDialog::GetMessageMap())
            .OnClicked(IDC_DETECT, &QSDM_FwUpdDlgDetect::OnDetect)
            .OnSelChange(IDC_COM_PORT, &QSDM_FwUpdDlgDetect::OnSelchangeComPort)
            .OnClicked(IDC_PORT_COM, &QSDM_FwUpdDlgDetect::OnPortCom)
            .OnClicked(IDC_PORT_USB, &QSDM_FwUpdDlgDetect::OnPortUsb)
            .OnClicked(IDC_PORT_TCP, &QSDM_FwUpdDlgDetect::OnPortTcp)
            .OnEditChange(IDC_BUS_ADDRESS, &QSDM_FwUpdDlgDetect::OnChangeBusAddress)
            .OnDestroy(&QSDM_FwUpdDlgDetect::OnDestroy)
            .OnClicked(IDC_MORE_OPTIONS, &QSDM_FwUpdDlgDetect::OnMoreOptions)
            .OnNotify(IDC_READER_LIST, NM_CLICK, &QSDM_FwUpdDlgDetect::OnClickReaderList)
            .OnMessage(WM_FWUPD_PAGE_START, &QSDM_FwUpdDlgDetect::OnAdoptOpenPort)
            .OnTimer(&QSDM_FwUpdDlgDetect::OnTimer);
    return &map;
}

void QSDM_FwUpdDlgDetect::DoDataExchange(CDataExchange* exchange) {
    QSDM_FwUpdBaseDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_IP_ADDRESS, ipAddressCtrl);
    DDX_Control(exchange, IDC_COM_PORT, comPortCombo);
    DDX_Control(exchange, IDC_READER_LIST, readerList);
    DDX_Radio(exchange, IDC_PORT_COM, portType);
    DDX_Text(exchange, IDC_BUS_ADDRESS, busAddress);
    // The range checks run only when reading from the controls: the bus address must fit a byte,
    // and the TCP port must be 0 to 65535.
    DDV_MinMaxByte(exchange, busAddress, 0, 255);
    DDX_Text(exchange, IDC_TCP_PORT, tcpPort);
    DDV_MinMaxUInt(exchange, tcpPort, 0, 65535);
}

BOOL QSDM_FwUpdDlgDetect::OnInitDialog() {
    QSDM_FwUpdBaseDialog::OnInitDialog();
    readerList.SetExtendedStyle(readerList.GetExtendedStyle() | LVS_EX_FULLROWSELECT |
                                LVS_EX_GRIDLINES);
    // Defaults until the start-up reads the settings file.
    ipAddressCtrl.SetAddress(192, 168, 0, 0);
    g_ConnectionSettings.busAddress = 255;
    g_ConnectionSettings.ipPort = 10001;
    int column = 0;
    for (const ListColumn& heading : kListColumns) {
        readerList.InsertColumn(column++, heading.heading, LVCFMT_LEFT, heading.widthPixels);
    }
    FillComPorts();
    // Reads the controls into the members, so portType, busAddress and tcpPort start from what the
    // template holds.
    UpdateData(TRUE);
    masterDatabase = &owner->masterDatabase;
    // Set last: OnChangeBusAddress ignores edits until now, since the dialog's own setup fills the
    // field.
    initialised_ = true;
    return TRUE;
}

void QSDM_FwUpdDlgDetect::FillComPorts() {
    comPortCombo.ResetContent();
    comPortCombo.AddString(kNoComPort);
    // Each port from QSCOM_FIRST_PORT to QSCOM_LAST_PORT for which QSCOM_DetectPort answers 0 is
    // listed by its number as decimal text.
    for (int port = QSCOM_FIRST_PORT; port <= QSCOM_LAST_PORT; ++port) {
        if (QSCOM_DetectPort(port) == 0) {
            comPortCombo.AddString(std::to_string(port));
        }
    }
}

bool QSDM_FwUpdDlgDetect::SelectComEntry(const std::string& text) {
    // The search starts after "-", which stands for no port.
    const int entry = comPortCombo.FindStringExact(0, text);
    // The search wraps round to index 0, so a hit there is the "-" entry itself; that case and no
    // match (a negative answer) both select "-" and answer false.
    if (entry <= 0) {
        comPortCombo.SetCurSel(0);
        return false;
    }
    comPortCombo.SetCurSel(entry);
    return true;
}

QSDM_VRXReaderModule& QSDM_FwUpdDlgDetect::Reader() const {
    return *owner->reader;
}

WizardSettingsFile QSDM_FwUpdDlgDetect::SettingsFile() const {
    QSDM_FwUpdMainDialog* frame = owner;
    // Each call makes a new file object over the frame's path and passes the frame's
    // ReportSettingsNotSaved as its callback.
    return WizardSettingsFile(frame->settingsFilePath,
                              [frame] { frame->ReportSettingsNotSaved(); });
}

void QSDM_FwUpdDlgDetect::EnableNext(bool enable) {
    owner->EnableNextButton(enable ? TRUE : FALSE);
}

void QSDM_FwUpdDlgDetect::UpdateControls() {
    // The flag tells OnChangeBusAddress, which the bus address field fires while UpdateData(FALSE)
    // fills it, not to read the controls back.
    fillingControls_ = true;
    UpdateData(FALSE);
    fillingControls_ = false;
}

void QSDM_FwUpdDlgDetect::ApplyPortControls(int type) {
    // type must be 0, 1 or 2, as the table has three rows.
    const PortControlSet& set = kPortControls[type];
    const std::pair<int, bool> controls[] = {{IDC_COM_PORT, set.comPort},
                                             {IDC_IP_ADDRESS, set.ipAddress},
                                             {IDC_TCP_PORT, set.tcpPort},
                                             {IDC_BUS_ADDRESS, set.busAddress},
                                             {IDC_MORE_OPTIONS, set.moreOptions}};
    for (const auto& [id, enabled] : controls) {
        if (CWnd* control = GetDlgItem(id)) {
            control->EnableWindow(enabled ? TRUE : FALSE);
        }
    }
}

void QSDM_FwUpdDlgDetect::ClearReaderList() {
    readerList.DeleteAllItems();
    // The rows and listedReaders_ are cleared together, so they stay one per row.
    listedReaders_.clear();
}

void QSDM_FwUpdDlgDetect::OnActivatePage() {
    // Timer 1 at 200 ms drives the start-up in OnTimer; its ID is kept so that OnDestroy can kill
    // it.
    timerId = SetTimer(1, 200);
    startUp_ = StartUp::kTimer;
    ClearReaderList();
    EnableNext(false);
}

void QSDM_FwUpdDlgDetect::SelectPortType(int type) {
    ApplyPortControls(type);
    // The type goes to the shared settings and into the settings file as text, then the list is
    // emptied because it belonged to the old port.
    g_ConnectionSettings.portType = static_cast<std::uint32_t>(type);
    SettingsFile().WritePort(port_keys::kType, PortTypeText(type));
    ClearReaderList();
    EnableNext(false);
}

void QSDM_FwUpdDlgDetect::OnPortCom() {
    SelectPortType(0);
}

void QSDM_FwUpdDlgDetect::OnPortUsb() {
    SelectPortType(1);
}

void QSDM_FwUpdDlgDetect::OnPortTcp() {
    SelectPortType(2);
}

void QSDM_FwUpdDlgDetect::OnSelchangeComPort() {
    UpdateData(TRUE);
    comText = comPortCombo.GetLBText(comPortCombo.GetCurSel());
    // The selected entry is a number or "-"; only a number updates the shared COM port, while the
    // settings file gets the text either way.
    if (const std::optional<std::uint64_t> port = ParseDecimal(comText)) {
        g_ConnectionSettings.comPort = static_cast<std::uint32_t>(*port);
    }
    SettingsFile().WritePort(port_keys::kCom, comText);
    ClearReaderList();
    EnableNext(false);
}

void QSDM_FwUpdDlgDetect::OnChangeBusAddress() {
    // The template's empty field is filled while the page is made; that is no choice.
    if (!initialised_) {
        return;
    }
    // While the page fills the controls, the member already holds the new value, and the
    // controls after this one are not filled yet.
    if (!fillingControls_) {
        UpdateData(TRUE);
    }
    g_ConnectionSettings.busAddress = busAddress;
    SettingsFile().WritePort(port_keys::kBusAddress, std::to_string(busAddress));
    ClearReaderList();
    EnableNext(false);
}

void QSDM_FwUpdDlgDetect::OnDestroy() {
    // The wizard takes no input during a search, so only a teardown from elsewhere ends one
    // early: the reader object, the engine and this page stay until the worker has let go.
    search_.Abandon();
    searchCursor_.reset();
    KillTimer(timerId);
    ClearReaderList();
    // The base class's handler runs last, after the page's own state is released.
    QSDM_FwUpdBaseDialog::OnDestroy();
}
