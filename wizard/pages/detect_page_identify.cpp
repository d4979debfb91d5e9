// The Detect page identifies the reader on an open port (the library logs as wanted, the
// serial search, the reader information with a login when the reader asks for one) and lists
// it by the listing rules.
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "reader/qscom.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/qsvrx.h"
#include "wizard/dialogs/reader_authent_dialog.h"
#include "wizard/frame/library_log_files.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/maker_calls/maker_text_calls.h"
#include "wizard/pages/detect_page.h"
#include "wizard/pages/reader_listing.h"
#include "wizard/settings/shared_settings.h"
#include "xml/master_database.h"

namespace {

// The reader's answer when it wants a login first.
constexpr int kStatusAuthenticationRequired = 0x19;
// The serial search: each probe waits this long, and both protocol frames are tried.
constexpr int kSerialProbeMilliseconds = 300;
constexpr int kSerialProbeBothFrames = 3;

// Reader types whose update must run without the library logs.
bool RunsWithoutLibraryLogs(std::uint32_t readerType) {
    return readerType == 44 || readerType == 94;
}

}  // namespace

void QSDM_FwUpdDlgDetect::CopyReaderInfoToEngine() {
    owner->engine->readerInfo = Reader().GetReaderInfo();
}

void QSDM_FwUpdDlgDetect::SwitchProtocolLogOn() {
    ::SwitchProtocolLogOn(*owner->engine);
    g_ConnectionSettings.protocolLogActive = true;
}

bool QSDM_FwUpdDlgDetect::IdentifyReader() {
    QSDM_VRXReaderModule& reader = Reader();
    if (g_ConnectionSettings.protocolLogWanted) {
        SwitchProtocolLogOn();
    }
    // Also when the search below finds no reader to read.
    g_ConnectionSettings.authUsed = false;
    switch (portType) {
        case 0: {
            const std::string portText = "COM" + comText;
            if (g_ConnectionSettings.portLogWanted) {
                SwitchSerialLogOn(reader.GetPortHandle(), g_ConnectionSettings.portLogLevel);
                g_ConnectionSettings.portLogActive = true;
            }
            // The search answers the status of the reader that answered: 0, or 0x19 for one
            // that wants a login, which the reader information read then asks for. Its cancel
            // flag rises only when the wizard is torn down during the search.
            const int found =
                reader.ScanSerialSettings(search_.AbandonFlag(), kSerialProbeMilliseconds,
                                          kSerialProbeBothFrames, nullptr, nullptr);
            if (found < 0 || !ReadReaderInfo()) {
                return false;
            }
            g_ConnectionSettings.portType = 0;
            owner->portText = portText;
            return true;
        }
        case 1:
        case 2:
            if (!ReadReaderInfo()) {
                return false;
            }
            g_ConnectionSettings.portType = static_cast<std::uint32_t>(portType);
            owner->portText = portType == 1 ? "USB" : "TCP/IP";
            return true;
        default:
            return true;
    }
}

bool QSDM_FwUpdDlgDetect::ReadReaderInfo() {
    QSDM_VRXReaderModule& reader = Reader();
    // The recorded login stays: a reader that answers without asking may only be still logged
    // in with it (after a run that failed before its restart, say), and nothing on the line
    // tells that from a reader that wants no login. Only an identification forgets it.
    const ReaderInfo* info = reader.ReadCompleteReaderInfo(reader.GetFrameSupport());
    if (info == nullptr) {
        if (reader.GetLastStatusByte() != kStatusAuthenticationRequired) {
            return false;
        }
        // The dialog logs in through the reader object while the search waits for it.
        bool loggedIn = false;
        int keyType = 0;
        std::string keyText;
        OnUiThread([&] {
            QSDM_FwUpdDlgReaderAuthent login;
            login.reader = &reader;
            if (login.DoModal() == IDOK) {
                loggedIn = true;
                keyType = login.keyType;
                keyText = std::move(login.keyText);
            }
        });
        if (!loggedIn) {
            return false;
        }
        info = reader.ReadCompleteReaderInfo(kFrameStandard);
        if (info == nullptr) {
            return false;
        }
        // The key the reader accepted, for the logins that follow a restart during the update.
        g_ConnectionSettings.authUsed = true;
        g_ConnectionSettings.authKeyType = static_cast<std::uint8_t>(keyType & 0xFF);
        g_ConnectionSettings.authKey = std::move(keyText);
    }
    if (!info->WasRead(0x00)) {
        return false;
    }
    CopyReaderInfoToEngine();
    owner->engine->readerInfoOutdated = false;
    return true;
}

void QSDM_FwUpdDlgDetect::TakeOverAnsweringBusAddress() {
    QSDM_VRXReaderModule& reader = Reader();
    std::string answered;
    if (GetReaderParameterText(reader.GetReaderHandle(), "RecBusAdr", answered) >= 0) {
        if (const std::optional<std::uint8_t> address = ParseBusAddress(answered)) {
            busAddress = *address;
            g_ConnectionSettings.busAddress = busAddress;
            reader.SetBusAddress(busAddress);
        }
    }
    UpdateControls();
    OnChangeBusAddress();
}

bool QSDM_FwUpdDlgDetect::IsRefusedUsbAccessReader(int portHandle) {
    const ReaderInfo& info = Reader().GetReaderInfo();
    if (info.GetReaderType() != kAccessReaderType ||
        KindOfPortHandle(portHandle) != PortHandleKind::kUsb ||
        !RfcFirmwareAtLeast(info, 2, 1, 0)) {
        return false;
    }
    std::string name;
    return GetUsbDeviceText(portHandle, "PCSC-Name", name) >= 0 && name == kRefusedAccessReaderName;
}

void QSDM_FwUpdDlgDetect::SwitchLibraryLogsOff(int portHandle) {
    g_ConnectionSettings.protocolLogWanted = false;
    QSVRX_SetReaderPara(Reader().GetReaderHandle(), "LogFile", "0");
    g_ConnectionSettings.portLogWanted = false;
    QSCOM_SetPortPara(portHandle, "LogFile", "0");
}

void QSDM_FwUpdDlgDetect::ListDetectedReader() {
    QSDM_VRXReaderModule& reader = Reader();
    const ReaderInfo& info = reader.GetReaderInfo();
    const std::uint32_t readerType = info.GetReaderType();
    const int portHandle = reader.GetPortHandle();
    const PortHandleKind port = KindOfPortHandle(portHandle);

    if (port == PortHandleKind::kSerial) {
        TakeOverAnsweringBusAddress();
        if (readerType == kSerialRefusedReaderType) {
            MessageBox(kSerialRefusalText);
            EnableNext(false);
            return;
        }
    }
    if (readerType == kOtherVersionReaderType) {
        MessageBox(kOtherVersionText);
        EnableNext(false);
        return;
    }
    if (IsRefusedUsbAccessReader(portHandle)) {
        MessageBox(kRefusedAccessReaderText);
        EnableNext(false);
        return;
    }
    if (RunsWithoutLibraryLogs(readerType)) {
        SwitchLibraryLogsOff(portHandle);
    }

    const ReaderListing listing =
        NameDetectedReader(info, masterDatabase != nullptr ? &masterDatabase->ReaderMap : nullptr);
    owner->readerName = listing.name;
    owner->readerFamily = listing.family;
    ListedReader row;
    row.mayUpdate = listing.mayUpdate;
    if (port == PortHandleKind::kUsb) {
        row.usbDeviceId = ConnectedUsbDeviceId();
    }
    // Several USB readers are listed one below the other; any other port lists one reader.
    AddReaderRow(portType == 1, row, listing.name, listing.family);

    const bool single = listedReaders_.size() == 1;
    if (listing.mayUpdate && single) {
        EnableNext(true);
        CopyReaderInfoToEngine();
    } else {
        EnableNext(false);
    }
}

void QSDM_FwUpdDlgDetect::AddReaderRow(bool append, const ListedReader& reader,
                                       const std::string& name, const std::string& family) {
    if (!append) {
        ClearReaderList();
    }
    const ReaderInfo& info = Reader().GetReaderInfo();
    const int row = readerList.InsertItem(readerList.GetItemCount(), name);
    if (row < 0) {
        return;
    }
    readerList.SetItemText(row, 1, family);
    readerList.SetItemText(row, 2, DeviceIdCell(info));
    readerList.SetItemText(row, 3, FirmwareVersionCell(info));
    listedReaders_.push_back(reader);
}
