// A small dialog built from a template, with one control of each kind, that records every
// message its handlers receive. The tests drive it; it also shows what a dialog of the
// program looks like on top of the framework.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/framework.h"

namespace example {

inline constexpr UINT kExampleTemplate = 9001;
inline constexpr UINT kPageTemplate = 9002;
inline constexpr UINT kPromptTemplate = 9003;

enum ControlId : int {
    kNumberEdit = 1100,
    kNameEdit = 1101,
    kCheck = 1102,
    kRadioOne = 1103,
    kRadioTwo = 1104,
    kCombo = 1105,
    kList = 1106,
    kProgress = 1107,
    kIpAddress = 1108,
    kLog = 1109,
    kFrame = 1110,
    kOther = 1111,
    kPageArea = 1112,
    kPageEdit = 1200,
    kPageButton = 1201,
    kPromptText = 1300,
};

inline constexpr UINT kPrivateMessage = WM_USER + 37;
inline constexpr UINT kSecondMessage = WM_USER + 73;

// Enters the example templates into the registry (idempotent).
void RegisterTemplates();

class ExampleDialog : public CDialog {
public:
    explicit ExampleDialog(CWnd* parent = nullptr);

    // Members exchanged with the controls.
    BYTE number = 0;
    std::string name;
    int checked = 0;
    int choice = 0;
    int comboIndex = -1;

    CListCtrl list;
    CEdit numberEdit;

    // Everything the handlers saw, in order.
    std::vector<std::string> events;
    // Threads on which private messages were handled.
    std::vector<std::thread::id> handlerThreads;
    std::atomic<bool> inPrivateHandler{false};
    int killTimerAfter = 0;

    const ui::MessageMap* GetMessageMap() const override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnChangeNumber();
    void OnKillFocusNumber();
    void OnCheckClicked();
    void OnRadioOneClicked();
    void OnRadioTwoClicked();
    void OnOtherClicked();
    void OnComboChanged();
    void OnListChanged(NMHDR* header, LRESULT* result);
    void OnListClick(NMHDR* header, LRESULT* result);
    void OnListRightClick(NMHDR* header, LRESULT* result);
    LRESULT OnPrivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnSecond(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    int timerTicks_ = 0;
};

// A child page for a page area, with its own default button.
class ExamplePage : public CDialog {
public:
    explicit ExamplePage(CWnd* parent) : CDialog(kPageTemplate, parent) {}
    std::vector<std::string> events;
    const ui::MessageMap* GetMessageMap() const override;
    void OnCancel() override;

private:
    void OnGo();
    void OnDestroy();
};

}  // namespace example
