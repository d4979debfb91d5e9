// CProgressCtrl: a smooth progress bar with a 32-bit range. Positions outside the range are
// held at its ends. UI thread only.
#pragma once

#include "platform/ui/window.h"

class CProgressCtrl : public CWnd {
public:
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int position);  // answers the previous position
    int GetPos() const;
};
