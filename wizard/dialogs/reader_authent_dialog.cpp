/*
 * Keeps the dialog's key members and the reader's request fields of command 0xAE in step. Every
 * load exchange first reads the key type and key back from the request, and every save exchange
 * ends by writing the mode, the key type and a valid key into it. The key type decides the key's
 * byte and digit counts. OnLogin saves, checks the text and runs the command, and Login turns a
 * refusal into a message. Three private members track how many digits this showing stored, whether
 * the field holds an unstorable text, and whether the dialog itself is filling the field.
 */
#include "wizard/dialogs/reader_authent_dialog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "datamodel/hex_text.h"
#include "fwupdate/port_handle_kind.h"
#include "platform/sound.h"
#include "reader/protocol_data_fields.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/maker_calls/maker_text_calls.h"
#include "wizard/resources/reader_authent_template.h"

namespace {

// The request fields of reader command 0xAE in the temporary protocol data.
constexpr const char* kModeField = protocol_data::kLoginMode;
constexpr const char* kKeyTypeField = protocol_data::kLoginKeyType;
constexpr const char* kKeyLengthField = protocol_data::kLoginKeyLength;
constexpr const char* kKeyField = protocol_data::kLoginKey;

constexpr std::uint8_t kReaderAuthentCommand = 0xAE;
constexpr int kNoPortHandleError = -111;

// Key length in bytes by key type (list index).
constexpr std::array<int, 3> kKeyBytesOfType = {16, 24, 32};

// Only indices 0 to 2 have a length; any other keyType leaves the lengths as they are.
bool IsKnownKeyType(int keyType) {
    return keyType >= 0 && keyType < static_cast<int>(kKeyBytesOfType.size());
}

// What a refused login with error -111 adds: the connection the user still has to choose.
const char* PortHint(int portHandle) {
    switch (KindOfPortHandle(portHandle)) {
        case PortHandleKind::kSerial:
            return "Please select a serial Port";
        case PortHandleKind::kUsb:
            return "Please select a USB-Reader";
        case PortHandleKind::kTcp:
            return "Please connect a TCP/IP Reader-Server";
        case PortHandleKind::kNone:
            break;
    }
    return "Undefined Communication Mode";
}

// Sets a flag for the life of the guard.
class FlagScope {
public:
    // The destructor clears the flag on every way out of the scope, also when a failed check
    // leaves the exchange early.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

QSDM_FwUpdDlgReaderAuthent::QSDM_FwUpdDlgReaderAuthent(CWnd* parent)
    : CDialog(IDD_FWUPD_READER_AUTHENT, parent) {}

QSDM_FwUpdDlgReaderAuthent::~QSDM_FwUpdDlgReaderAuthent() {
    WipeRequestKey();
}

const ui::MessageMap* QSDM_FwUpdDlgReaderAuthent::GetMessageMap() const {
    static const ui::MessageMap map =
        ui::MessageMapOf<QSDM_FwUpdDlgReaderAuthent>(CDialog::GetMessageMap())
            .OnClicked(IDC_AUTHENT_LOGIN, &QSDM_FwUpdDlgReaderAuthent::OnLogin)
            .OnEditChange(IDC_AUTHENT_KEY, &QSDM_FwUpdDlgReaderAuthent::OnChangeKey)
            .OnEditKillFocus(IDC_AUTHENT_KEY, &QSDM_FwUpdDlgReaderAuthent::OnKillfocusKey)
            .OnSelChange(IDC_AUTHENT_KEY_TYPE, &QSDM_FwUpdDlgReaderAuthent::OnSelchangeKeyType);
    return &map;
}

void QSDM_FwUpdDlgReaderAuthent::WipeRequestKey() {
    if (reader == nullptr) {
        return;
    }
    reader->WipeLoginKey();
    // Resetting the count makes the next load show an empty key, since the load cuts the key it
    // reads to this many digits.
    storedDigits_ = 0;
}

void QSDM_FwUpdDlgReaderAuthent::LoadKeyFromRequest() {
    if (reader == nullptr) {
        return;
    }
    unsigned char storedType = 0;
    if (reader->GetDataById(kKeyTypeField, &storedType) == 0) {
        keyType = storedType;
    }
    // A text the user typed that could not be stored stays as it was typed.
    if (!keyTextUnstored_) {
        std::string digits;
        if (reader->GetDataById(kKeyField, &digits) == 0) {
            // Only the digits this showing stored are shown; with storedDigits_ at 0 the field
            // comes up empty.
            keyText = digits.substr(0, storedDigits_);
        }
    }
    ApplyKeyTypeLengths();
}

void QSDM_FwUpdDlgReaderAuthent::ApplyKeyTypeLengths() {
    if (!IsKnownKeyType(keyType)) {
        return;
    }
    const int keyBytes = kKeyBytesOfType[static_cast<std::size_t>(keyType)];
    // Example: key type 0 gives 16 bytes and 32 digits, so a 64-digit text is cut to its first 32.
    keyTextLength = 2 * keyBytes;
    if (keyText.size() > static_cast<std::size_t>(keyTextLength)) {
        keyText.resize(static_cast<std::size_t>(keyTextLength));
    }
    if (reader != nullptr) {
        reader->SetDataById(kKeyLengthField, static_cast<unsigned char>(keyBytes));
    }
    if (keyLengthField.GetSafeHwnd() != nullptr) {
        keyLengthField.SetWindowText(std::to_string(keyBytes));
    }
}

void QSDM_FwUpdDlgReaderAuthent::StoreKeyInRequest() {
    if (reader == nullptr) {
        return;
    }
    reader->SetDataById(kModeField, static_cast<unsigned char>(0));
    reader->SetDataById(kKeyTypeField, static_cast<unsigned char>(keyType & 0xFF));
    if (keyText.empty()) {
        // A field the user emptied starts the key afresh.
        WipeRequestKey();
        keyTextUnstored_ = false;
        return;
    }
    // Example: "ABC" is odd, so nothing is stored, the request keeps its earlier key, and the next
    // load leaves "ABC" in the field.
    keyTextUnstored_ = keyText.size() % 2 != 0 || !QsdmIsHexString(keyText);
    if (!keyTextUnstored_ && reader->SetDataById(kKeyField, keyText) >= 0) {
        // The count only grows within a showing; only WipeRequestKey sets it back.
        storedDigits_ = std::max(storedDigits_, keyText.size());
    }
}

void QSDM_FwUpdDlgReaderAuthent::DoDataExchange(CDataExchange* exchange) {
    CDialog::DoDataExchange(exchange);
    const bool loading = exchange->m_bSaveAndValidate == FALSE;
    // Filling the key field is not the user's typing.
    std::optional<FlagScope> filling;
    if (loading) {
        // Set for the whole load, so OnChangeKey does not take the change notice that DDX_Text
        // causes as typing.
        filling.emplace(fillingKeyField_);
        LoadKeyFromRequest();
    }
    DDX_CBIndex(exchange, IDC_AUTHENT_KEY_TYPE, keyType);
    DDX_Text(exchange, IDC_AUTHENT_KEY, keyText);
    // In the load direction keyTextLength was just set by ApplyKeyTypeLengths, so the field takes
    // no more digits than the key type has.
    DDV_MaxChars(exchange, keyText, keyTextLength);
    DDX_Control(exchange, IDC_AUTHENT_KEY_LENGTH, keyLengthField);
    if (!loading) {
        StoreKeyInRequest();
    }
}

BOOL QSDM_FwUpdDlgReaderAuthent::OnInitDialog() {
    // Whatever key an earlier login left in the request fields is not offered to this one.
    WipeRequestKey();
    keyTextUnstored_ = false;
    CDialog::OnInitDialog();
    keyLengthField.SetWindowText("32");
    if (reader != nullptr) {
        reader->SetDataById(kKeyLengthField, static_cast<unsigned char>(32));
        reader->SetDataById(kKeyTypeField, static_cast<unsigned char>(2));
    }
    UpdateData(FALSE);
    UpdateData(TRUE);
    return TRUE;
}

void QSDM_FwUpdDlgReaderAuthent::OnSelchangeKeyType() {
    // Reads the new index, sets the lengths for it, shows the key as it may now be cut, and stores
    // it again.
    UpdateData(TRUE);
    ApplyKeyTypeLengths();
    UpdateData(FALSE);
    UpdateData(TRUE);
}

void QSDM_FwUpdDlgReaderAuthent::OnChangeKey() {
    if (fillingKeyField_) {
        return;
    }
    CWnd* field = GetDlgItem(IDC_AUTHENT_KEY);
    if (field == nullptr || QsdmIsHexString(field->GetWindowText())) {
        return;
    }
    platform::MessageBeep();
    MessageBox("No Hex String", nullptr, MB_OK | MB_ICONEXCLAMATION);
    if (auto* edit = dynamic_cast<CEdit*>(field)) {
        // Selecting the whole text lets the next keystroke replace it.
        edit->SetSel(0, -1);
    }
}

void QSDM_FwUpdDlgReaderAuthent::OnKillfocusKey() {
    // The round trip stores the key and shows it as the request now gives it back, cut to the key
    // type.
    UpdateData(TRUE);
    UpdateData(FALSE);
}

void QSDM_FwUpdDlgReaderAuthent::OnLogin() {
    // The login sends what the field holds now, also when Enter was pressed in the field.
    if (!UpdateData(TRUE)) {
        return;
    }
    // Example: AES 128 needs 32 digits; 31 digits fail here, and 30 fail the next check with "32
    // chars expected".
    if (keyText.size() % 2 != 0) {
        MessageBox("Key length must be even number of chars");
        return;
    }
    if (keyText.size() != static_cast<std::size_t>(keyTextLength)) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "Key has not enough chars.\n%d chars expected to build a valid authent key",
                      keyTextLength);
        MessageBox(text);
        return;
    }
    if (!QsdmIsHexString(keyText)) {
        MessageBox("No Hex String", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // UpdateData(TRUE) above has already stored the key in the request fields; without a reader
    // the result is -110.
    const int result = reader != nullptr ? reader->ExecuteCommand(kReaderAuthentCommand) : -110;
    if (result != 0) {
        Login(result);
        return;
    }
    CDialog::OnOK();
}

void QSDM_FwUpdDlgReaderAuthent::Login(int result) {
    std::string text;
    // A missing reader or reader handle is reported first, whatever `result` says.
    if (reader == nullptr || reader->GetReaderHandle() <= 0) {
        text = "Internal Error:\n\nNo Reader-Handle found";
    } else if (result < 0) {
        char errorText[kReaderTextCapacity] = {};
        reader->FormatErrorText(errorText, result);
        text = "Errorcode:..." + std::to_string(result) + errorText;
        if (result == kNoPortHandleError) {
            text += "\n\n";
            text += PortHint(reader->GetPortHandle());
        }
    } else {
        char status[8];
        // A positive result is shown as its low byte in hex, for example 0x19 as "0x19".
        std::snprintf(status, sizeof status, "0x%02X", static_cast<unsigned>(result & 0xFF));
        std::string lastState;
        GetLastStateText(reader->GetReaderHandle(), lastState);
        text = std::string("Statusbyte:...") + status + "\n\n" + lastState;
    }
    MessageBox(text);
}
