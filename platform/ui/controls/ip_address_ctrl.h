// CIPAddressCtrl: an IPv4 address in four fields of one byte each. Fields take digits
// only; a field above 255 reads as 255, an empty one as blank. UI thread only.
#pragma once

#include "platform/ui/window.h"

class CIPAddressCtrl : public CWnd {
public:
    void SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3);
    // Answers the number of fields that are not blank; blank fields read as 0.
    int GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const;
    void ClearAddress();
    BOOL IsBlank() const;
};
