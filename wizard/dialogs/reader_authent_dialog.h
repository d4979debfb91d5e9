// QSDM_FwUpdDlgReaderAuthent: the modal dialog with which the wizard logs in to a reader that
// demands authentication (status 0x19). The user picks an AES key type and types the key as
// hexadecimal text; "Login" sends reader command 0xAE through the reader object and the dialog
// ends with OK only once the reader has accepted the key. Afterwards keyType and keyText hold
// exactly the key that the reader accepted.
//
// The key lives, while the dialog runs, in the reader object's request fields of command 0xAE
// (key type, key length, 32 key bytes), and the key field shows the first digits of those
// bytes that the current key type uses. The key is a secret: the field masks it, each showing
// starts with an empty key (the key of an earlier reader is wiped, not offered), and the key
// bytes are wiped from the request fields again when the dialog object goes.
//
// Thread-safety: UI thread only.
#pragma once

#include <string>

#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog.h"

class QSDM_VRXReaderModule;

class QSDM_FwUpdDlgReaderAuthent : public CDialog {
public:
    explicit QSDM_FwUpdDlgReaderAuthent(CWnd* parent = nullptr);
    ~QSDM_FwUpdDlgReaderAuthent() override;

    BOOL OnInitDialog() override;
    const ui::MessageMap* GetMessageMap() const override;

    // "Login" (also Enter): checks the key's length, sends 0xAE and ends with OK when the
    // reader accepted; otherwise tells why and stays open.
    void OnLogin();
    // Each change of the key field's text by the user: a text that is not hexadecimal is
    // pointed out.
    void OnChangeKey();
    void OnKillfocusKey();
    void OnSelchangeKeyType();
    // Shows why command 0xAE answered `result` (not 0).
    void Login(int result);

    int keyType = 2;  // 0 AES 128, 1 AES 192, 2 AES 256 Bit
    std::string keyText;
    CEdit keyLengthField;
    QSDM_VRXReaderModule* reader = nullptr;  // set by the caller; not owned
    int keyTextLength = 64;                  // hexadecimal digits of a complete key

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // The load direction's first step: key type and key from the request fields, then the
    // lengths of the key type.
    void LoadKeyFromRequest();
    // The save direction's last step: mode, key type and the key into the request fields.
    void StoreKeyInRequest();
    // Key-Length field, key length byte and keyTextLength for keyType, and keyText cut to it.
    void ApplyKeyTypeLengths();
    void WipeRequestKey();

    // Leading digits of the request key field that this showing has stored.
    std::size_t storedDigits_ = 0;
    // The key field holds a text that could not be stored (odd or not hexadecimal).
    bool keyTextUnstored_ = false;
    // The dialog itself is changing the key field's text.
    bool fillingKeyField_ = false;
};
