/*
 * Builds the Detect page template on the shared page frame and registers it. The page holds the
 * reader list, the port settings group with its type radios and fields, the More... and Detect
 * buttons, and a status text beside Detect.
 */
#include "wizard/resources/detect_template.h"

#include "wizard/resources/page_resources.h"

using namespace ui;

void RegisterDetectTemplate() {
    // One style for both numeric fields, the bus address and the TCP port: right-aligned, numbers
    // only, scrolling sideways, bordered and reachable by Tab.
    constexpr std::uint32_t kNumberField =
        kAlignRight | kNumber | kAutoHScroll | kBorder | kTabStop;
    // Starts from the shared frame, so size, style and font match the other pages.
    DialogTemplate page = PageTemplate(IDD_FWUPD_DETECT);
    // kGroup on COM-Port opens the port-type radio group, and USB and TCP/IP join it by following
    // it in this list without kGroup. Detect carries kDefault, making it the page's default
    // button.
    page.controls = {
        {IDC_DETECT, ControlKind::PushButton, "&Detect", kDefault | kTabStop, {223, 178, 50, 14}},
        {IDC_PORT_COM,
         ControlKind::RadioButton,
         "COM-Port",
         kAutoButton | kGroup | kTabStop,
         {126, 120, 47, 8}},
        {IDC_PORT_USB, ControlKind::RadioButton, "USB", kAutoButton, {126, 137, 29, 8}},
        {IDC_PORT_TCP, ControlKind::RadioButton, "TCP/IP", kAutoButton, {126, 154, 40, 8}},
        {IDC_COM_LABEL, ControlKind::Static, "Nr.", kNoStyle, {193, 120, 10, 8}},
        {IDC_COM_PORT, ControlKind::ComboBox, "", kVScroll | kTabStop, {218, 118, 28, 114}},
        {IDC_BUS_ADDRESS_LABEL, ControlKind::Static, "BusAdr.", kNoStyle, {304, 121, 24, 8}},
        {IDC_BUS_ADDRESS, ControlKind::Edit, "", kNumberField, {338, 118, 26, 12}},
        {IDC_IP_ADDRESS_LABEL, ControlKind::Static, "IP-Adr.", kNoStyle, {193, 154, 22, 8}},
        {IDC_IP_ADDRESS, ControlKind::IpAddress, "IPAddress1", kTabStop, {218, 152, 80, 11}},
        {IDC_TCP_PORT_LABEL, ControlKind::Static, "Port", kNoStyle, {313, 154, 14, 8}},
        {IDC_TCP_PORT, ControlKind::Edit, "", kNumberField, {338, 152, 26, 12}},
        PageIconTop({10, 10, 21, 20}),
        PageIconBottom({11, 155, 21, 20}),
        {IDC_STATIC,
         ControlKind::Static,
         "Please detect and select the Reader and press the 'Next' button.",
         kNoStyle,
         {110, 10, 227, 8}},
        {IDC_READER_LIST,
         ControlKind::ListView,
         "",
         kSingleSelection | kShowSelectionAlways | kNoSortHeader | kStaticEdge,
         {110, 29, 305, 72}},
        {IDC_STATIC, ControlKind::GroupBox, "Port Settings", kNoStyle, {110, 107, 305, 64}},
        {IDC_MORE_OPTIONS, ControlKind::PushButton, "More...", kTabStop, {375, 117, 29, 14}},
        {IDC_DETECT_STATUS, ControlKind::Static, "", kNoStyle, {280, 181, 135, 8}},
    };
    // The template is moved into the registry, so `page` is not used afterwards.
    RegisterTemplate(std::move(page));
}
