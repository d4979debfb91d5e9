// The Detect page's actions that open a connection: "Detect" on a serial port, USB or TCP/IP
// (searched on a worker, see detect_page.h), the click on one of several listed USB readers,
// and "More..." (the serial line options).
#include <array>
#include <utility>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/clock.h"
#include "platform/ui/app.h"
#include "reader/qscom.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/qsusb.h"
#include "wizard/dialogs/serial_options_dialog.h"
#include "wizard/frame/library_log_files.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/maker_calls/maker_text_calls.h"
#include "wizard/pages/detect_page.h"
#include "wizard/pages/reader_listing.h"
#include "wizard/resources/detect_template.h"
#include "wizard/settings/shared_settings.h"
#include "xml/master_database.h"

namespace {

// The pause after a connection was closed, before the port is opened again.
constexpr std::uint32_t kReopenPauseMilliseconds = 500;
// The USB scan over every reader class.
constexpr int kUsbScanAllReaders = 0x0F;

constexpr char kNoReaderDetected[] = "No Reader detected";
constexpr char kSearchingText[] = "Searching for a Reader...";

// A USB device ID as hexadecimal text of one to eight digits; nothing for any other text.
std::optional<std::uint32_t> ParseUsbDeviceId(std::string text) {
    constexpr std::size_t kDigits = 8;
    if (text.empty() || text.size() > kDigits || !QsdmIsHexString(text)) {
        return std::nullopt;
    }
    text.insert(0, kDigits - text.size(), '0');
    unsigned int deviceId = 0;
    if (QsdmHexTextToU32(text.c_str(), static_cast<int>(kDigits), &deviceId) != 0) {
        return std::nullopt;
    }
    return deviceId;
}

}  // namespace

void QSDM_FwUpdDlgDetect::OnDetect() {
    if (search_.Runs()) {
        return;  // the wizard takes no input meanwhile; this is only the last line
    }
    // Pressed at once after the page became current, it searches with what the start-up
    // reads, and the start-up never runs beside the search.
    FinishStartUpBeforeSearch();
    UpdateData(TRUE);
    RunSearch([this] { Search(); }, [] {});
}

void QSDM_FwUpdDlgDetect::RunSearch(std::function<void()> search,
                                    std::function<void()> afterwards) {
    BeginSearch();
    const auto finished = [this, afterwards] {
        EndSearch();
        afterwards();
    };
    if (!search_.Start(search, finished)) {
        // Without a thread to search with, the search runs here and the window waits for it.
        search();
        finished();
    }
}

void QSDM_FwUpdDlgDetect::BeginSearch() {
    searchCursor_.emplace();
    CWnd* focus = CWnd::GetFocus();
    focusBeforeSearch_ = focus != nullptr ? focus->GetSafeHwnd() : nullptr;
    if (CWnd* status = GetDlgItem(IDC_DETECT_STATUS)) {
        status->SetWindowText(kSearchingText);
    }
    // Not Detect again, no port control, not Back, Next or Cancel, nor the close box or a key:
    // the search uses the reader object, the settings and this page until it ends.
    owner->EnableWindow(FALSE);
}

void QSDM_FwUpdDlgDetect::EndSearch() {
    owner->EnableWindow(TRUE);
    if (CWnd* status = GetDlgItem(IDC_DETECT_STATUS)) {
        status->SetWindowText("");
    }
    // A disabled window loses the keyboard focus; the keys go on where they were.
    CWnd* focus = CWnd::FromHandle(std::exchange(focusBeforeSearch_, nullptr));
    if (focus != nullptr && focus->IsWindowEnabled() && focus->IsWindowVisible()) {
        focus->SetFocus();
    }
    searchCursor_.reset();
}

void QSDM_FwUpdDlgDetect::Search() {
    if (Reader().IsConnected()) {
        CloseOpenConnection();
    }
    g_ConnectionSettings.protocolLogWanted = protocolLogWanted;
    g_ConnectionSettings.portLogWanted = portLogWanted;
    // Nothing is listed and nothing may be updated until a reader answers.
    OnUiThread([this] {
        ClearReaderList();
        EnableNext(false);
    });
    switch (portType) {
        case 0:
            DetectSerial();
            break;
        case 1:
            DetectUsb();
            break;
        case 2:
            DetectTcp();
            break;
        default:
            break;
    }
}

void QSDM_FwUpdDlgDetect::ShowAndDisableNext(const std::string& text) {
    OnUiThread([this, &text] {
        MessageBox(text);
        EnableNext(false);
    });
}

void QSDM_FwUpdDlgDetect::CloseOpenConnection() {
    QSDM_VRXReaderModule& reader = Reader();
    const int portHandle = reader.GetPortHandle();
    if (KindOfPortHandle(portHandle) == PortHandleKind::kSerial &&
        g_ConnectionSettings.portLogActive) {
        // Switched off first, so that the library has closed the file when it is deleted.
        RemoveLogFileQuietly(SwitchSerialLogOff(reader, portHandle));
        g_ConnectionSettings.portLogActive = false;
        owner->engine->portLogPath.clear();
    }
    reader.Disconnect();
    platform::Sleep(kReopenPauseMilliseconds);
}

void QSDM_FwUpdDlgDetect::ReportConnectFailure(const char* what, int error) {
    ShowAndDisableNext(std::string(what) + "\nError in Modul " + Reader().ErrorTextOf(error));
}

void QSDM_FwUpdDlgDetect::DetectSerial() {
    QSDM_VRXReaderModule& reader = Reader();
    const std::optional<std::uint64_t> number = ParseDecimal(comText);
    // "-" (no port) and anything unreadable try port 0, which the serial library refuses.
    const int portNumber = number && *number <= QSCOM_LAST_PORT ? static_cast<int>(*number) : 0;
    const int result = reader.ConnectSerial(portNumber);
    if (result < 0) {
        ReportConnectFailure("The opening of the serial port failed.", result);
        return;
    }
    reader.SetPortParameter("SetDTR", g_ConnectionSettings.dtr ? "ON" : "OFF");
    reader.SetPortParameter("SetRTS", g_ConnectionSettings.rts ? "ON" : "OFF");
    reader.SetPortParameter("TxTimeControl", "1");
    reader.SetPortParameter("TxDelayTime", "12");
    reader.SetBusAddress(busAddress);
    if (!IdentifyReader()) {
        ShowAndDisableNext(kNoReaderDetected);
        return;
    }
    CopyReaderInfoToEngine();
    if (reader.GetReaderInfo().GetReaderType() == kSerialRefusedReaderType) {
        ShowAndDisableNext(kSerialRefusalText);
        return;
    }
    OnUiThread([this] { ListDetectedReader(); });
}

void QSDM_FwUpdDlgDetect::DetectUsb() {
    QSDM_VRXReaderModule& reader = Reader();
    int count = QSUSB_Scan(kUsbScanAllReaders, 0);
    if (count >= 0) {
        count = QSUSB_GetScanListSize();
    }
    if (count < 0) {
        ReportConnectFailure("The detecting of USB devices failed.", count);
        return;
    }
    const bool single = count == 1;
    for (int index = 0; index < count; ++index) {
        std::string idText;
        if (GetUsbScanListText(index, "Device-ID", idText) < 0) {
            continue;
        }
        const std::optional<std::uint32_t> deviceId = ParseUsbDeviceId(idText);
        if (!deviceId) {
            continue;
        }
        int deviceHandle = 0;
        if (single) {
            const int result = reader.ConnectUsb(*deviceId);
            if (result < 0) {
                ReportConnectFailure("The opening of a USB device failed.", result);
                return;
            }
            if (const std::optional<std::uint32_t> connected = ConnectedUsbDeviceId()) {
                g_ConnectionSettings.usbDeviceId = *connected;
            }
        } else {
            deviceHandle = QSUSB_OpenDevice(*deviceId);
            if (deviceHandle < 1) {
                continue;
            }
            reader.SetPortHandle(deviceHandle);
        }
        reader.SetPortParameter("Timeout", "3000");
        reader.SetBusAddress(0);
        const bool identified = IdentifyReader();
        if (identified) {
            if (single) {
                CopyReaderInfoToEngine();
            }
            OnUiThread([this] { ListDetectedReader(); });
        }
        if (!single) {
            // Of several readers none stays open; a click on its row opens the one wanted.
            QSUSB_CloseDevice(deviceHandle);
            reader.SetPortHandle(0);
            OnUiThread([this] { EnableNext(false); });
        }
        if (!identified) {
            ShowAndDisableNext(kNoReaderDetected);
            return;
        }
    }
}

void QSDM_FwUpdDlgDetect::DetectTcp() {
    QSDM_VRXReaderModule& reader = Reader();
    std::string host;
    OnUiThread([this, &host] {
        UpdateData(TRUE);
        std::array<BYTE, 4> fields{};
        ipAddressCtrl.GetAddress(fields[0], fields[1], fields[2], fields[3]);
        host = FormatIpAddress(fields);
        const WizardSettingsFile settings = SettingsFile();
        settings.WritePort(port_keys::kIpAddress, host);
        settings.WritePort(port_keys::kIpPort, std::to_string(tcpPort));
    });
    const int result = reader.ConnectTcp(host.c_str(), static_cast<int>(tcpPort));
    if (result < 0) {
        ReportConnectFailure("The connection to the Reader failed.", result);
        return;
    }
    g_ConnectionSettings.ipAddress = host;
    g_ConnectionSettings.ipPort = tcpPort;
    reader.SetBusAddress(0);
    if (!IdentifyReader()) {
        ShowAndDisableNext(kNoReaderDetected);
        return;
    }
    CopyReaderInfoToEngine();
    OnUiThread([this] { ListDetectedReader(); });
}

std::optional<std::uint32_t> QSDM_FwUpdDlgDetect::ConnectedUsbDeviceId() {
    std::string idText;
    if (Reader().GetPortParameter("Device-ID", idText) < 0) {
        return std::nullopt;
    }
    return ParseUsbDeviceId(idText);
}

std::uint32_t QSDM_FwUpdDlgDetect::UsbDeviceIdOfRow(int row) const {
    const std::size_t index = static_cast<std::size_t>(row);
    if (index < listedReaders_.size() && listedReaders_[index].usbDeviceId) {
        return *listedReaders_[index].usbDeviceId;
    }
    // The row's device number, which a USB reader reports as its device ID.
    const std::optional<std::uint64_t> cell = ParseDecimal(readerList.GetItemText(row, 2));
    return cell && *cell <= UINT32_MAX ? static_cast<std::uint32_t>(*cell) : 0;
}

void QSDM_FwUpdDlgDetect::OnClickReaderList(NMHDR*, LRESULT* result) {
    *result = 0;
    const int row = readerList.GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0 && portType == 1) {
        QSDM_VRXReaderModule& reader = Reader();
        const std::uint32_t deviceId = UsbDeviceIdOfRow(row);
        if (reader.IsConnected()) {
            reader.Disconnect();
        }
        const int opened = reader.ConnectUsb(deviceId);
        if (opened < 0) {
            ReportConnectFailure("The opening of the USB device failed.", opened);
            return;
        }
        const bool read = ReadReaderInfo();
        g_ConnectionSettings.usbDeviceId = deviceId;
        const MasterDbMap* readers =
            masterDatabase != nullptr ? &masterDatabase->ReaderMap : nullptr;
        EnableNext(read && NameDetectedReader(reader.GetReaderInfo(), readers).mayUpdate);
        CopyReaderInfoToEngine();
    }
    owner->readerName = row >= 0 ? readerList.GetItemText(row, 0) : std::string();
    owner->readerFamily = row >= 0 ? readerList.GetItemText(row, 1) : std::string();
}

void QSDM_FwUpdDlgDetect::OnMoreOptions() {
    QSDM_FwUpdDlgSerialOptions dialog;
    dialog.dtrChecked = g_ConnectionSettings.dtr ? 1 : 0;
    dialog.rtsChecked = g_ConnectionSettings.rts ? 1 : 0;
    if (dialog.DoModal() != IDOK) {
        return;
    }
    const WizardSettingsFile settings = SettingsFile();
    g_ConnectionSettings.dtr = dialog.dtrChecked != 0;
    settings.WritePort(port_keys::kDtr, LineSwitchText(g_ConnectionSettings.dtr));
    g_ConnectionSettings.rts = dialog.rtsChecked != 0;
    settings.WritePort(port_keys::kRts, LineSwitchText(g_ConnectionSettings.rts));
}
