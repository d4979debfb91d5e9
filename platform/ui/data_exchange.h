// Dialog data exchange: moves values between a dialog's members and its controls, in one
// direction at a time. Loading (controls from members) sets a control's text only when it
// differs, so change notifications fire exactly on real changes. Saving (members from
// controls) parses and checks each value; the first value that fails shows the standard
// message for it, puts the focus on its control and ends the exchange, leaving the members
// after it unchanged (UpdateData then answers FALSE). A text that does not parse leaves its
// member unchanged; a parsed value is stored before its range check runs. UI thread only.
//
//   void MyDialog::DoDataExchange(CDataExchange* pDX) {
//       CDialog::DoDataExchange(pDX);
//       DDX_Control(pDX, 1015, readerList);
//       DDX_Radio(pDX, 1001, portType);
//       DDX_Text(pDX, 1030, busAddress);
//       DDV_MinMaxByte(pDX, busAddress, 0, 255);
//   }
#pragma once

#include <string>

#include "platform/ui/win_types.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    // Looks up the control, remembers it for the checks that follow and answers its handle.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends a failed save: the last prepared control gets the focus (an edit field also has
    // its text selected) and the exchange stops.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    HWND LastControl() const { return lastControl_; }
    bool LastWasEdit() const { return lastWasEdit_; }

private:
    HWND lastControl_ = nullptr;
    bool lastWasEdit_ = false;
};

namespace ui {
// Thrown by CDataExchange::Fail and caught by CDialog::UpdateData.
struct DataExchangeFailure {};
}  // namespace ui

// Binds a member wrapper to the control, so that it controls it and receives its messages.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, BYTE& value);

// Range checks of the value just exchanged (only when saving).
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minimum, UINT maximum);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minimum, BYTE maximum);
// When loading, limits what the user may type into the last edit field; when saving, a
// longer text fails.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);

// Check box state 0 (unchecked) or 1 (checked).
void DDX_Check(CDataExchange* pDX, int id, int& value);
// Index of the checked radio button of the group that starts with the control, -1 for none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Selected entry of a drop-down list, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
