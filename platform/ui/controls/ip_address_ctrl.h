// CIPAddressCtrl: an IPv4 address in four fields of one byte each, one tab stop for the
// keyboard. Coming into it, the keyboard lands in the first field with its text selected. A
// field takes up to three digits and never holds more than 255: a number typed above it becomes
// 255, and a message box tells the user. "." (on the main keyboard or the keypad) moves on to
// the next field; a digit typed at the end of a full field goes on into the next field; Right at
// the end of a field and Left at its start move to the neighbour field; Backspace at the start
// of a field (an empty one too) goes back to the previous one. An empty field reads as blank.
// Text that comes in otherwise (pasted by Ctrl+V, Shift+Insert or a middle click, dropped, or
// put in by an input method) keeps the same rules, with what surrounds it on its line left
// out: a whole dotted address fills the four fields, digits go into the field as typed ones do,
// and anything else is refused as a whole, the field staying as it was (and dragged text where
// it came from, also when it was moved, and no composed character pending). Digits moved within
// a field are judged on what the move leaves there, as typed ones are. A refused text undoes no
// other edit: those made before or after it stand, also when their keys arrived together.
// UI thread only.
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
