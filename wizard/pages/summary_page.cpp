/*
 * Fills the Summary page each time it becomes current. OnActivatePage first stops the Select File
 * page's scan. It then gathers the detection facts from the frame, the reader and the shared
 * connection settings and turns them into text. PlanChosenFile appends either a load error or the
 * update plan, and its result decides whether Next is enabled. The plan's count and controller
 * index go into the engine and its labels into the frame's slots, which the Update page reads;
 * only after UpdateData has pushed the strings into the controls does AlignDetectionValues set the
 * view's tab stops from its own text widths.
 */
#include "wizard/pages/summary_page.h"

#include "fwupdate/fwupd_module.h"
#include "platform/path.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/pages/firmware_folder_scan.h"
#include "wizard/pages/select_file_page.h"
#include "wizard/pages/summary_text.h"
#include "wizard/pages/update_plan.h"
#include "wizard/resources/summary_template.h"
#include "wizard/settings/shared_settings.h"

QSDM_FwUpdDlgSummary::QSDM_FwUpdDlgSummary(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_SUMMARY, owner, parent) {}

void QSDM_FwUpdDlgSummary::DoDataExchange(CDataExchange* exchange) {
    QSDM_FwUpdBaseDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_SUMMARY_TEXT, summaryView);
    DDX_Text(exchange, IDC_SUMMARY_TEXT, summaryText);
    DDX_Text(exchange, IDC_SUMMARY_HINT, hintText);
    DDX_Text(exchange, IDC_SUMMARY_HEADER, headerText);
}

void QSDM_FwUpdDlgSummary::OnActivatePage() {
    // The engine's parser is ours alone from here on.
    if (owner->selectFilePage != nullptr) {
        owner->selectFilePage->StopScan();
    }

    DetectionSummary detection;
    detection.readerName = owner->readerName;
    detection.deviceId = DeviceIdOf(owner->reader->GetReaderInfo());
    detection.portType = g_ConnectionSettings.portType;
    detection.portText = owner->portText;
    detection.busAddress = owner->reader->GetBusAddress();
    detection.ipAddress = g_ConnectionSettings.ipAddress;
    detection.ipPort = g_ConnectionSettings.ipPort;
    detection.folder = owner->chosenFolder;
    detection.file = owner->chosenFile;
    summaryText = DescribeDetection(detection);

    const bool nextAllowed = PlanChosenFile();
    owner->EnableNextButton(nextAllowed ? TRUE : FALSE);
    hintText = "Please press the 'Next' button.";
    headerText = "The Assistant has collected the following informations:";
    UpdateData(FALSE);
    AlignDetectionValues();
}

void QSDM_FwUpdDlgSummary::AlignDetectionValues() {
    // The toolkit's own tab stops come every few characters, so that labels of different
    // lengths would leave their values at different stops.
    PARAFORMAT format;
    summaryView.GetParaFormat(format);
    format.dwMask |= PFM_TABSTOPS;
    format.tabStops = DetectionTabStops(
        [this](const std::string& text) { return summaryView.GetTextWidth(text); });
    summaryView.SetParaFormat(format);
}

bool QSDM_FwUpdDlgSummary::PlanChosenFile() {
    QSDM_FwUpdModule& engine = *owner->engine;
    // The path is stored in the engine before the header is read; the Update page later opens the
    // whole file from this same path.
    engine.firmwarePath = platform::PathAppend(owner->chosenFolder, owner->chosenFile);
    QSDM_XmlParser_Base* parser = owner->GetFirmwareFileParser(engine.firmwarePath);
    // A missing parser or a nonzero header result ends here with only the error line appended; no
    // plan is made and Next stays off.
    if (parser == nullptr ||
        ReadFirmwareFileHeader(*parser, engine.firmwarePath, owner->expectedVendor,
                               owner->expectedRoot) != 0) {
        summaryText += "\n\nError in loading the selected File!";
        return false;
    }
    summaryText += "\n\nThe following Updates will be performed:\n";
    const UpdatePlan plan = PlanUpdates(engine, engine.readerInfo);
    summaryText += plan.text;
    engine.plannedUpdateCount = plan.count;
    // Index 1 names the first planned update, whose box the Update page checks on progress; with
    // no update planned, 0 checks no box.
    engine.controllerIndex = plan.count > 0 ? 1 : 0;
    for (const auto& [slot, label] : plan.labels) {
        owner->SetControllerLabel(slot, label);
    }
    // Without a planned update the Update page would have nothing to do.
    return plan.possible && plan.count > 0;
}
