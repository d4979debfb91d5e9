// QSDM_FwUpdDlgDetect: the second wizard page, on which the user chooses how the PC reaches the
// reader (a serial port with a bus address, USB, or TCP/IP with host address and port), presses
// "Detect" and sees the readers found in a four-column list.
//
// Each time the page becomes current it clears its list and, 200 ms later, reads the settings
// file (wizard/settings/settings_file.h), loads the reader master database and then either
// takes over a connection that is still open or tries the port the settings describe. A
// connection taken over after an update run is read anew (the run changed the reader), on the
// search's worker; otherwise the reader listed is the one identified when it was detected.
// "Detect" pressed before the start-up has run runs it first, so that it searches with the
// settings and the database of the start-up; the start-up then does nothing more. "Detect"
// closes any open connection, opens the chosen port (every USB reader found, one after the
// other, when there are several) and lists what answers; a click on one of several USB readers
// opens that one. A reader that asks for a login gets the authentication dialog.
//
// The frame's Next button is enabled only while exactly one reader is listed, connected and
// allowed to be updated; every change of port type, COM port or bus address clears the list
// and disables Next.
//
// "Detect" searches on a worker thread (DetectSearch), so that the wizard keeps painting;
// meanwhile the page shows a busy cursor and a status text, and the whole wizard takes no
// input, so that no second search starts and nothing leaves the page until the search ends.
//
// The work is split by concern: detect_page.cpp (the page, its controls and their handlers),
// detect_page_start.cpp (the start-up after activation), detect_page_connect.cpp ("Detect",
// the list click, "More...") and detect_page_identify.cpp (identifying and listing a reader).
//
// Thread-safety: UI thread, except the searches ("Detect", and the new read of a reader taken
// over after a run): they run the connecting, identifying and reading operations on their
// worker and hand everything that touches a window to the UI thread (OnUiThread), while the
// rest of the wizard waits for them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/controls/list_ctrl.h"
#include "wizard/frame/base_dialog.h"
#include "wizard/pages/detect_page_search.h"
#include "wizard/settings/settings_file.h"

class QSDM_VRXReaderModule;
class QSRD_XmlParser_ReaderMasterDatabase;

class QSDM_FwUpdDlgDetect : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgDetect(QSDM_FwUpdMainDialog* owner, CWnd* parent);

    BOOL OnInitDialog() override;
    // Clears the list, disables Next (nothing is listed) and starts the start-up timer.
    void OnActivatePage() override;
    const ui::MessageMap* GetMessageMap() const override;

    // --- Handlers ------------------------------------------------------------------------------

    void OnDetect();
    void OnSelchangeComPort();
    void OnPortCom();
    void OnPortUsb();
    void OnPortTcp();
    void OnChangeBusAddress();
    void OnDestroy();
    void OnMoreOptions();
    void OnClickReaderList(NMHDR* notification, LRESULT* result);
    // WM_FWUPD_PAGE_START, posted once the master database was read: lists the reader of a
    // connection that is still open, else sets the controls from the settings. Answers 0.
    // Neither this nor the timer does anything once "Detect" has run the start-up, nor while
    // a search runs.
    LRESULT OnAdoptOpenPort(WPARAM, LPARAM);
    // The start-up timer: reads the settings file and the master database.
    void OnTimer(UINT_PTR timer);

    // Whether a search that "Detect" started still runs.
    bool SearchRuns() const { return search_.Runs(); }

    // --- Identification and listing -------------------------------------------------------------

    // True when a reader answered on the open port of the page's port type and its reader
    // information was read (and, for a port type other than the three, without doing anything).
    bool IdentifyReader();
    // True when the complete reader information, page 0x00 included, was read; logs in through
    // the authentication dialog when the reader asks for it. Leaves authUsed set with the key
    // type and key after such a login, and as it was otherwise.
    bool ReadReaderInfo();
    // Applies the refusal rules, names the reader, adds its row and decides about Next.
    void ListDetectedReader();

    // --- Controls and values --------------------------------------------------------------------

    CIPAddressCtrl ipAddressCtrl;
    CComboBox comPortCombo;
    CListCtrl readerList;
    int portType = 0;  // 0 serial ("COM-Port"), 1 USB, 2 TCP/IP
    BYTE busAddress = 0;
    UINT tcpPort = 0;
    std::string comText;  // the chosen COM entry: a port number or "-"
    UINT_PTR timerId = 0;
    QSRD_XmlParser_ReaderMasterDatabase* masterDatabase = nullptr;  // the frame's; not owned

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // What the page keeps of a listed row beside its texts.
    struct ListedReader {
        bool mayUpdate = false;
        std::optional<std::uint32_t> usbDeviceId;  // the USB device it was found on
    };

    // Where the start-up after an activation stands.
    enum class StartUp {
        kDone,      // ran, or was given up (the page was left, the database not read)
        kTimer,     // waits for the timer
        kTakeOver,  // the settings and the database are read; WM_FWUPD_PAGE_START is posted
    };

    QSDM_VRXReaderModule& Reader() const;
    WizardSettingsFile SettingsFile() const;

    // Start-up.
    // Reads the settings file and the master database; true when the database was read (the
    // take-over is due then).
    bool ReadSettingsAndDatabase();
    // What WM_FWUPD_PAGE_START does: the open connection taken over, else the controls set
    // from the settings; with `listing` also the reader listed (or looked for on the closed
    // port), which a search that follows at once does itself.
    void TakeOverConnection(bool listing);
    // "Detect" pressed before the start-up has run: it runs now, without its listing.
    void FinishStartUpBeforeSearch();
    void ReadPortSettings();
    void AdoptOpenConnection();
    // Lists the reader of the connection taken over: as identified when it was detected, or,
    // after an update run, from its reader information read anew on the search's worker.
    void ListAdoptedReader();
    void ShowSettingsOnClosedPort(bool identify);
    // Selects the COM entry with exactly `text` (never "-"); false when there is none.
    bool SelectComEntry(const std::string& text);
    void FillComPorts();

    // Port controls.
    void SelectPortType(int type);
    void ApplyPortControls(int type);
    // Moves the members into the controls; the page's own changes of the bus address are not
    // read back from the controls while they are being filled.
    void UpdateControls();

    // The list.
    void ClearReaderList();
    void AddReaderRow(bool append, const ListedReader& reader, const std::string& name,
                      const std::string& family);
    void EnableNext(bool enable);

    // Searching: the wizard's busy state, and the search itself on the worker.
    // Runs `search` on the worker while the wizard shows it searches and takes no input, then
    // `afterwards` on the UI thread.
    void RunSearch(std::function<void()> search, std::function<void()> afterwards);
    void BeginSearch();
    void EndSearch();
    void Search();
    // Runs `work` on the UI thread, at once when called there.
    void OnUiThread(const std::function<void()>& work) { search_.OnUiThread(work); }
    // A message box, and Next disabled: how a search ends that found no reader to offer.
    void ShowAndDisableNext(const std::string& text);

    // Connecting.
    void CloseOpenConnection();
    void DetectSerial();
    void DetectUsb();
    void DetectTcp();
    // The message of a failed connect with the error's text; disables Next.
    void ReportConnectFailure(const char* what, int error);
    // The device ID of the open USB connection.
    std::optional<std::uint32_t> ConnectedUsbDeviceId();
    std::uint32_t UsbDeviceIdOfRow(int row) const;

    // Identification.
    void SwitchProtocolLogOn();
    void SwitchLibraryLogsOff(int portHandle);
    void TakeOverAnsweringBusAddress();
    // Whether the reader is a type-82 reader that this program must not update over USB.
    bool IsRefusedUsbAccessReader(int portHandle);
    void CopyReaderInfoToEngine();

    std::vector<ListedReader> listedReaders_;  // one per row of the reader list
    StartUp startUp_ = StartUp::kDone;
    bool initialised_ = false;
    bool fillingControls_ = false;
    std::optional<CWaitCursor> searchCursor_;  // while a search runs
    HWND focusBeforeSearch_ = nullptr;
    // Last, so that it is the first to go: a search still running is abandoned and waited for
    // while everything it uses is still there.
    DetectSearch search_;
};
