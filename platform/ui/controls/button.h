// CButton: push buttons, check boxes, radio buttons and group boxes of a dialog. A click
// (by the user, by Space, or by Enter on a focused push button) sends BN_CLICKED to the
// dialog; setting the check state from code sends nothing. UI thread only, like every
// control wrapper (the window operations of CWnd may be used from any thread).
#pragma once

#include "platform/ui/window.h"

class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);
};
