// The Detect page's start-up after it became current: the settings file, the reader master
// database, and then the connection that is still open or the port the settings describe.
#include "datamodel/program_keys.h"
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
    // A page that was left again within the start-up time starts nothing.
    if (owner->currentPage != this) {
        return;
    }
    ReadPortSettings();
    const std::string databaseFile = platform::PathAppend(
        g_ConnectionSettings.databaseFolder, QSRD_XmlParser_ReaderMasterDatabase::kFileName);
    const int result =
        masterDatabase->ReadDocument(databaseFile, owner->expectedVendor, owner->expectedRoot,
                                     program_keys::MasterDatabaseKey());
    if (result == 0) {
        PostMessage(WM_FWUPD_PAGE_START, 0, 0);
        return;
    }
    // Nothing of a database that failed its checks names a reader.
    masterDatabase->ClearDatabase();
    MessageBox("Database file " + databaseFile + " cannot be read.\n" +
               Reader().ErrorTextOf(result));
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
    if (owner->currentPage != this) {
        return 0;
    }
    if (Reader().IsConnected()) {
        AdoptOpenConnection();
    } else {
        ShowSettingsOnClosedPort();
    }
    return 0;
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
    // The reader was identified when it was detected; it is listed again without a command.
    ListDetectedReader();
}

void QSDM_FwUpdDlgDetect::ShowSettingsOnClosedPort() {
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
    if (IdentifyReader()) {
        ListDetectedReader();
    } else {
        EnableNext(false);
    }
    UpdateControls();
}
