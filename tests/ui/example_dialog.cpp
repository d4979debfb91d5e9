/*
 * Registers three dialog templates (the example dialog, a child page sized to fill its page area,
 * and a centred system-modal prompt) and implements the example dialog and page, whose handlers
 * append one short string per message to their `events` vector. The constructors name a template
 * by id, so RegisterTemplates enters the layouts they are built from. Each message map takes
 * CDialog's map as its base and routes control notifications, two private messages, the timer and
 * destruction to handlers here. DoDataExchange binds controls first and then members, in a fixed
 * order, so a failed check leaves every later member unchanged.
 */
#include "tests/ui/example_dialog.h"

#include <chrono>

namespace example {

using namespace ui;

void RegisterTemplates() {
    DialogTemplate dialog;
    dialog.id = kExampleTemplate;
    dialog.caption = "Example";
    dialog.style = kPopup | kCaption | kSystemMenu | kModalFrame;
    dialog.cx = 200;
    dialog.cy = 170;
    // Controls are listed in tab order. kGroup on kRadioOne starts the radio group that DDX_Radio
    // counts from, so kRadioTwo, which has no kGroup, is choice 1.
    dialog.controls = {
        {IDOK, ControlKind::PushButton, "OK", kDefault | kTabStop, {140, 7, 50, 14}},
        {IDCANCEL, ControlKind::PushButton, "Cancel", kTabStop, {140, 24, 50, 14}},
        {kNumberEdit,
         ControlKind::Edit,
         "",
         kNumber | kAlignRight | kBorder | kTabStop,
         {10, 10, 40, 12}},
        {kNameEdit, ControlKind::Edit, "", kUpperCase | kBorder | kTabStop, {10, 26, 60, 12}},
        {kCheck, ControlKind::CheckBox, "Check", kAutoButton | kTabStop, {10, 42, 60, 10}},
        {kRadioOne,
         ControlKind::RadioButton,
         "One",
         kAutoButton | kGroup | kTabStop,
         {10, 56, 40, 10}},
        {kRadioTwo, ControlKind::RadioButton, "Two", kAutoButton, {10, 68, 40, 10}},
        {IDC_STATIC, ControlKind::GroupBox, "Group", kNoStyle, {5, 50, 60, 30}},
        {kCombo, ControlKind::ComboBox, "", kVScroll | kTabStop, {80, 42, 50, 60}, {"A", "B", "C"}},
        {kList,
         ControlKind::ListView,
         "",
         kSingleSelection | kShowSelectionAlways | kStaticEdge,
         {10, 84, 120, 40}},
        {kProgress, ControlKind::ProgressBar, "", kSmooth, {140, 44, 50, 8}},
        {kIpAddress, ControlKind::IpAddress, "", kTabStop, {140, 56, 55, 11}},
        {kLog,
         ControlKind::RichEdit,
         "",
         kMultiLine | kReadOnly | kVScroll | kAutoVScroll,
         {140, 70, 55, 30}},
        {kFrame, ControlKind::Frame, "", kBlackFrame, {140, 104, 50, 20}},
        {kOther, ControlKind::PushButton, "Other", kTabStop, {80, 128, 50, 14}},
        {kPageArea, ControlKind::Frame, "", kBlackFrame | kTransparent, {10, 128, 60, 36}},
    };
    RegisterTemplate(dialog);

    // At 60 by 36, the page matches the kPageArea rectangle {10, 128, 60, 36} in the dialog. It is
    // a bordered child with no caption.
    DialogTemplate page;
    page.id = kPageTemplate;
    page.style = kChild | kThinBorder;
    page.cx = 60;
    page.cy = 36;
    page.controls = {
        {kPageEdit, ControlKind::Edit, "", kBorder | kTabStop, {4, 4, 50, 12}},
        {kPageButton, ControlKind::PushButton, "Go", kDefault | kTabStop, {4, 20, 30, 12}},
    };
    RegisterTemplate(page);

    DialogTemplate prompt;
    prompt.id = kPromptTemplate;
    prompt.caption = "Info Message";
    // Unlike the other two templates, the prompt is created visible, centred and system-modal, and
    // it sets its own font.
    prompt.style = kPopup | kCaption | kModalFrame | kSystemModal | kCentered | kVisible;
    prompt.cx = 120;
    prompt.cy = 60;
    prompt.font = TemplateFont{"System", 10, true};
    prompt.controls = {
        {kPromptText,
         ControlKind::Static,
         "Please press the\n\nbutton",
         kAlignCenter | kGroup,
         {7, 7, 106, 41}},
    };
    RegisterTemplate(prompt);
}

// The dialog's controls come from the kExampleTemplate layout registered above.
ExampleDialog::ExampleDialog(CWnd* parent) : CDialog(kExampleTemplate, parent) {}

const ui::MessageMap* ExampleDialog::GetMessageMap() const {
    // The static local is built once, on the first call, and then shared by every instance.
    // Messages not routed here fall to CDialog's map, which is its base.
    static const ui::MessageMap map =
        ui::MessageMapOf<ExampleDialog>(CDialog::GetMessageMap())
            .OnEditChange(kNumberEdit, &ExampleDialog::OnChangeNumber)
            .OnEditKillFocus(kNumberEdit, &ExampleDialog::OnKillFocusNumber)
            .OnClicked(kCheck, &ExampleDialog::OnCheckClicked)
            .OnClicked(kRadioOne, &ExampleDialog::OnRadioOneClicked)
            .OnClicked(kRadioTwo, &ExampleDialog::OnRadioTwoClicked)
            .OnClicked(kOther, &ExampleDialog::OnOtherClicked)
            .OnSelChange(kCombo, &ExampleDialog::OnComboChanged)
            .OnNotify(kList, LVN_ITEMCHANGED, &ExampleDialog::OnListChanged)
            .OnNotify(kList, NM_CLICK, &ExampleDialog::OnListClick)
            .OnNotify(kList, NM_RCLICK, &ExampleDialog::OnListRightClick)
            .OnMessage(kPrivateMessage, &ExampleDialog::OnPrivate)
            .OnMessage(kSecondMessage, &ExampleDialog::OnSecond)
            .OnTimer(&ExampleDialog::OnTimer)
            .OnDestroy(&ExampleDialog::OnDestroy);
    return &map;
}

void ExampleDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The two DDX_Control calls attach `list` and `numberEdit` before any text is exchanged.
    // OnChangeNumber reads numberEdit, so it must already be attached when a load changes the
    // number field.
    DDX_Control(pDX, kList, list);
    DDX_Control(pDX, kNumberEdit, numberEdit);
    DDX_Text(pDX, kNumberEdit, number);
    // On save, a number that parses as a byte but lies outside 0..200 fails here, after it has
    // been stored in `number`.
    DDV_MinMaxByte(pDX, number, 0, 200);
    DDX_Text(pDX, kNameEdit, name);
    // On load this sets the field's limit to 8. On save, a longer text stored in `name` by code
    // still fails the check.
    DDV_MaxChars(pDX, name, 8);
    DDX_Check(pDX, kCheck, checked);
    DDX_Radio(pDX, kRadioOne, choice);
    DDX_CBIndex(pDX, kCombo, comboIndex);
}

BOOL ExampleDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    list.InsertColumn(0, "Reader", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Family", LVCFMT_LEFT, 80);
    // Full-row selection and grid lines are added to the list's existing extended style rather
    // than replacing it.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    events.push_back("init");
    return TRUE;
}

void ExampleDialog::OnOK() {
    // "ok" is recorded before the base runs, so it appears even if the base does not end the
    // dialog.
    events.push_back("ok");
    CDialog::OnOK();
}

void ExampleDialog::OnCancel() {
    events.push_back("cancel");
    CDialog::OnCancel();
}

void ExampleDialog::OnChangeNumber() {
    // The entry carries the field's text at the moment of the change. For example, a load of
    // number 42 records "change:42".
    events.push_back("change:" + numberEdit.GetWindowText());
}

void ExampleDialog::OnKillFocusNumber() {
    events.push_back("killfocus");
}

void ExampleDialog::OnCheckClicked() {
    events.push_back("check");
}

void ExampleDialog::OnRadioOneClicked() {
    events.push_back("radio:one");
}

void ExampleDialog::OnRadioTwoClicked() {
    events.push_back("radio:two");
}

void ExampleDialog::OnOtherClicked() {
    events.push_back("other");
}

void ExampleDialog::OnComboChanged() {
    events.push_back("selchange");
}

void ExampleDialog::OnListChanged(NMHDR* header, LRESULT* result) {
    // The header is read as the NMLISTVIEW that begins with it. A state change with the selected
    // bit clear, including one unrelated to selection, records "off". For example, row 3 losing
    // selection gives "itemchanged:3:off".
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    events.push_back("itemchanged:" + std::to_string(change->iItem) + ":" +
                     ((change->uNewState & LVIS_SELECTED) != 0 ? "on" : "off"));
    *result = 0;
}

void ExampleDialog::OnListClick(NMHDR* header, LRESULT* result) {
    events.push_back("click:" + std::to_string(reinterpret_cast<const NMLISTVIEW*>(header)->iItem));
    *result = 0;
}

void ExampleDialog::OnListRightClick(NMHDR* header, LRESULT* result) {
    events.push_back("rclick:" +
                     std::to_string(reinterpret_cast<const NMLISTVIEW*>(header)->iItem));
    *result = 0;
}

LRESULT ExampleDialog::OnPrivate(WPARAM wParam, LPARAM) {
    // The atomic flag lets another thread see that the handler is still running while it sleeps.
    inPrivateHandler = true;
    handlerThreads.push_back(std::this_thread::get_id());
    // Long enough that a sender which did not wait would be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    events.push_back("private:" + std::to_string(wParam));
    inPrivateHandler = false;
    // The answer is twice wParam; for example, 21 gives 42.
    return static_cast<LRESULT>(wParam * 2);
}

LRESULT ExampleDialog::OnSecond(WPARAM wParam, LPARAM) {
    handlerThreads.push_back(std::this_thread::get_id());
    events.push_back("second:" + std::to_string(wParam));
    return 0;
}

void ExampleDialog::OnTimer(UINT_PTR id) {
    events.push_back("timer:" + std::to_string(id));
    // One count is shared by every timer id. With killTimerAfter 3, the third tick kills the timer
    // that fired. With 0, the pre-incremented count starts at 1, so no timer is killed.
    if (++timerTicks_ == killTimerAfter) {
        KillTimer(id);
    }
    CDialog::OnTimer(id);
}

void ExampleDialog::OnDestroy() {
    events.push_back("destroy");
    CDialog::OnDestroy();
}

const ui::MessageMap* ExamplePage::GetMessageMap() const {
    // The page routes only its Go button and destruction; Cancel reaches it through the OnCancel
    // override.
    static const ui::MessageMap map = ui::MessageMapOf<ExamplePage>(CDialog::GetMessageMap())
                                          .OnClicked(kPageButton, &ExamplePage::OnGo)
                                          .OnDestroy(&ExamplePage::OnDestroy);
    return &map;
}

void ExamplePage::OnCancel() {
    events.push_back("cancel");
    CDialog::OnCancel();
}

void ExamplePage::OnGo() {
    events.push_back("go");
}

void ExamplePage::OnDestroy() {
    events.push_back("destroy");
}

}  // namespace example
