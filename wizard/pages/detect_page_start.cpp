// The Detect page's start-up after it became current: the settings file, the reader master
// database, and then the connection that is still open or the port the settings describe.
#include <memory>

#include "datamodel/program_keys.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/path.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/pages/detect_page.h"
#include "wizard/settings/shared_settings.h"
#include "xml/master_database.h"

void QSDM_FwUpdDlgDetect::OnTimer(UINT_PTR) {
    KillTimer(timerId);
    // Runs once per activation: not again after "Detect" ran it, and never beside a search,
    // which uses the reader object and the page until it ends.
    if (startUp_ != StartUp::kTimer || search_.Runs()) {
        return;
    }
    if (ReadSettingsAndDatabase()) {
        PostMessage(WM_FWUPD_PAGE_START, 0, 0);
    }
}

bool QSDM_FwUpdDlgDetect::ReadSettingsAndDatabase() {
    startUp_ = StartUp::kDone;
    // A page that was left again within the start-up time starts nothing.
    if (owner->currentPage != this) {
        return false;
    }
    ReadPortSettings();
    const std::string databaseFile = platform::PathAppend(
        g_ConnectionSettings.databaseFolder, QSRD_XmlParser_ReaderMasterDatabase::kFileName);
    const int result =
        masterDatabase->ReadDocument(databaseFile, owner->expectedVendor, owner->expectedRoot,
                                     program_keys::MasterDatabaseKey());
    if (result == 0) {
        startUp_ = StartUp::kTakeOver;
        return true;
    }
    // Nothing of a database that failed its checks names a reader.
    masterDatabase->ClearDatabase();
    MessageBox("Database file " + databaseFile + " cannot be read.\n" +
               Reader().ErrorTextOf(result));
    return false;
}

void QSDM_FwUpdDlgDetect::FinishStartUpBeforeSearch() {
    if (startUp_ == StartUp::kTimer) {
        KillTimer(timerId);
        ReadSettingsAndDatabase();
    }
    if (startUp_ == StartUp::kTakeOver) {
        // What it would list, the search lists afresh.
        TakeOverConnection(/*listing=*/false);
    }
}

void QSDM_FwUpdDlgDetect::ReadPortSettings() {
    using State = SettingRead::State;
    const WizardSettingsFile settings = SettingsFile();
    ConnectionSettings& connection = g_ConnectionSettings;

    if (const SettingRead type = settings.ReadPort(port_keys::kType); type.state == State::kValue) {
        if (const std::optional<int> parsed = ParsePortType(type.value)) {
            connection.portType = static_cast<std::uint32_t>(*parsed);
        }
    }
    if (const SettingRead com = settings.ReadPort(port_keys::kCom); com.state == State::kValue) {
        if (const std::optional<std::uint64_t> port = ParseDecimal(com.value)) {
            connection.comPort = static_cast<std::uint32_t>(*port);
        }
    }
    if (const SettingRead rts = settings.ReadPort(port_keys::kRts); rts.state == State::kValue) {
        connection.rts = ParseLineSwitch(rts.value);
    }
    if (const SettingRead dtr = settings.ReadPort(port_keys::kDtr); dtr.state == State::kValue) {
        connection.dtr = ParseLineSwitch(dtr.value);
    }
    const SettingRead bus = settings.ReadPort(port_keys::kBusAddress);
    if (bus.state == State::kMissing) {
        // The default just written is the bus address from now on.
        busAddress = 255;
        connection.busAddress = busAddress;
    } else if (const std::optional<std::uint8_t> address = ParseBusAddress(bus.value)) {
        busAddress = *address;
        connection.busAddress = busAddress;
    }
    if (const SettingRead ip = settings.ReadPort(port_keys::kIpAddress);
        ip.state == State::kValue) {
        if (const auto fields = ParseIpAddress(ip.value)) {
            ipAddressCtrl.SetAddress((*fields)[0], (*fields)[1], (*fields)[2], (*fields)[3]);
        }
    }
    if (const SettingRead port = settings.ReadPort(port_keys::kIpPort);
        port.state == State::kValue) {
        if (const std::optional<std::uint32_t> ipPort = ParseIpPort(port.value)) {
            connection.ipPort = *ipPort;
            tcpPort = *ipPort;
        }
    }
}

LRESULT QSDM_FwUpdDlgDetect::OnAdoptOpenPort(WPARAM, LPARAM) {
    if (startUp_ != StartUp::kTakeOver || search_.Runs()) {
        return 0;
    }
    TakeOverConnection(/*listing=*/true);
    return 0;
}

void QSDM_FwUpdDlgDetect::TakeOverConnection(bool listing) {
    startUp_ = StartUp::kDone;
    if (owner->currentPage != this) {
        return;
    }
    if (!Reader().IsConnected()) {
        ShowSettingsOnClosedPort(/*identify=*/listing);
        return;
    }
    AdoptOpenConnection();
    if (listing) {
        ListAdoptedReader();
    }
}

void QSDM_FwUpdDlgDetect::AdoptOpenConnection() {
    QSDM_VRXReaderModule& reader = Reader();
    switch (KindOfPortHandle(reader.GetPortHandle())) {
        case PortHandleKind::kSerial: {
            std::string portNumber;
            if (reader.GetPortParameter("PortNr", portNumber) < 0) {
                portNumber.clear();
            }
            if (SelectComEntry(portNumber)) {
                comText = portNumber;
            }
            UpdateData(TRUE);
            portType = 0;
            g_ConnectionSettings.portType = 0;
            busAddress = reader.GetBusAddress();
            ApplyPortControls(0);
            owner->portText = "COM" + portNumber;
            break;
        }
        case PortHandleKind::kUsb:
            portType = 1;
            g_ConnectionSettings.portType = 1;
            ApplyPortControls(1);
            owner->portText = "USB";
            break;
        case PortHandleKind::kTcp: {
            portType = 2;
            g_ConnectionSettings.portType = 2;
            std::string host;
            if (reader.GetPortParameter("HostAdr", host) >= 0) {
                if (const auto fields = ParseIpAddress(host)) {
                    ipAddressCtrl.SetAddress((*fields)[0], (*fields)[1], (*fields)[2],
                                             (*fields)[3]);
                }
            }
            std::string portNumber;
            if (reader.GetPortParameter("PortNr", portNumber) >= 0) {
                if (const std::optional<std::uint64_t> port = ParseDecimal(portNumber);
                    port && *port < 65535) {
                    tcpPort = static_cast<UINT>(*port);
                }
            }
            ApplyPortControls(2);
            owner->portText = "TCP/IP";
            break;
        }
        case PortHandleKind::kNone:
            break;
    }
    UpdateControls();
}

void QSDM_FwUpdDlgDetect::ListAdoptedReader() {
    QSDM_FwUpdModule& engine = *owner->engine;
    if (!engine.readerInfoOutdated) {
        // The reader was identified when it was detected; it is listed again without a
        // command.
        ListDetectedReader();
        return;
    }
    // An update run has changed the reader since (or another reader is on the line now): it
    // is listed from what it answers now, or not at all. The login recorded at its detection
    // stays for the next run: the reader may still be logged in with it and answer without
    // asking, yet want it again after the next run restarts it.
    auto read = std::make_shared<bool>(false);
    RunSearch([this, read] { *read = ReadReaderInfo(); },
              [this, read] {
                  if (*read) {
                      ListDetectedReader();
                  } else {
                      EnableNext(false);
                  }
              });
}

void QSDM_FwUpdDlgDetect::ShowSettingsOnClosedPort(bool identify) {
    const std::string savedPort = std::to_string(g_ConnectionSettings.comPort);
    if (SelectComEntry(savedPort)) {
        comText = savedPort;
    }
    UpdateData(TRUE);
    busAddress = g_ConnectionSettings.busAddress;
    tcpPort = g_ConnectionSettings.ipPort;
    if (g_ConnectionSettings.portType > 2) {
        UpdateControls();
        return;
    }
    portType = static_cast<int>(g_ConnectionSettings.portType);
    ApplyPortControls(portType);
    if (identify) {
        if (IdentifyReader()) {
            ListDetectedReader();
        } else {
            EnableNext(false);
        }
    }
    UpdateControls();
}
