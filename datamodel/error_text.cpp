/*
 * Turns a result code into an English or German text in a caller's buffer. kErrorTexts holds one
 * row per code with a text, in the order 0, -101 to -160, -200 to -211, and EntryIndexOf finds a
 * code's row by arithmetic alone. A compile-time check proves that every row sits where its code
 * points, that no row is missing and that every text fits kQsdmErrorTextCapacity.
 * GetErrorTextInLanguage settles the language, looks up the row and, when there is no row or no
 * text in that language, writes a generated text showing the code in decimal and hex. GetErrorText
 * checks the buffer pointer and then answers in the default language, returning 0 whatever the
 * lookup gave.
 */
#include <array>
#include <cstdio>
#include <string>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_base.h"

namespace {

// Only these two values pick a text set; GetErrorTextInLanguage turns every other nonzero language
// into English.
constexpr int kLanguageGerman = 7;
constexpr int kLanguageEnglish = 9;
// The language the library answers in when the caller asks for the default (0). Nothing
// in the system changes it.
constexpr int kDefaultLanguage = kLanguageEnglish;
// The text operations answer -125 for any other default; a fixed default never does.
static_assert(kDefaultLanguage == kLanguageGerman || kDefaultLanguage == kLanguageEnglish);

// A row's code is read only by the compile-time check, which compares it with the row's position;
// the lookup goes by position alone.
struct ErrorText {
    int code;
    const char* english;
    const char* german;  // null where the German set has no text
};

// Each prefix joins its text through adjacent-literal concatenation, so every table text is a
// single literal whose length the compile-time check can measure. The macros are undefined right
// after the table.
#define QSDM "Error in Module QSDM: "
#define QSDM_DE "Fehler in Modul QSDM: "
#define QSDM_XML "Error in Module QSDM_XML: "
#define QSDM_XML_DE "Fehler in Modul QSDM_XML: "

// Ordered as the codes run: 0, then -101 to -160, then -200 to -211, so that a code finds
// its entry by arithmetic (see EntryIndexOf).
constexpr std::array kErrorTexts = {
    ErrorText{0, "OK", "OK"},
    ErrorText{-101, QSDM "Block size in the access constant is incorrect",
              QSDM_DE "Blockgröße in der Zugriffskonstante ist falsch"},
    ErrorText{-102, QSDM "Bit boundary in the access constant is incorrect",
              QSDM_DE "Bitgrenze in der Zugriffskonstante ist falsch"},
    ErrorText{-103, QSDM "Byte boundary in the access constant is incorrect",
              QSDM_DE "Bytegrenze in der Zugriffskonstante ist falsch"},
    ErrorText{-104, QSDM "Array boundary of a data container was exceeded",
              QSDM_DE "Feldgrenze eines Datencontainers wurde überschritten"},
    ErrorText{-105, QSDM "Length of the data buffer is insufficient",
              QSDM_DE "Länge des Datenpuffers reicht nicht aus"},
    ErrorText{-106, QSDM "Unknown transfer parameter or parameter value is out of valid range",
              QSDM_DE "Unbekannter Übergabeparameter oder Parameterwert außerhalb des "
                      "gültigen Bereichs"},
    ErrorText{-107, QSDM "Transferred string is too long",
              QSDM_DE "Übergebene Zeichenkette ist zu lang"},
    ErrorText{-108,
              QSDM "Transferred string contains an odd number of characters. Even number of "
                   "characters expected",
              QSDM_DE "Übergebene Zeichenkette enthält eine ungerade Anzahl von Zeichen. "
                      "Gerade Anzahl erwartet"},
    ErrorText{-109, QSDM "No data in the protocol", QSDM_DE "Keine Daten im Protokoll"},
    ErrorText{-110, QSDM "No reader handle set", QSDM_DE "Kein Reader-Handle gesetzt"},
    ErrorText{-111, QSDM "No port handle set", QSDM_DE "Kein Port-Handle gesetzt"},
    ErrorText{-112, QSDM "Unknown control byte", QSDM_DE "Unbekanntes Steuerbyte"},
    ErrorText{-113, QSDM "Unknown memory ID", QSDM_DE "Unbekannte Speicher-ID"},
    ErrorText{-114, QSDM "Unknown poll mode", QSDM_DE "Unbekannter Poll-Modus"},
    ErrorText{-115, QSDM "No data in a table", QSDM_DE "Keine Daten in einer Tabelle"},
    ErrorText{-116, QSDM "Unknown error code", QSDM_DE "Unbekannter Fehlercode"},
    ErrorText{-117, QSDM "Unknown ISO-Host command", QSDM_DE "Unbekanntes ISO-Host-Kommando"},
    ErrorText{-118, QSDM "No support for this parameter or function",
              QSDM_DE "Dieser Parameter oder diese Funktion wird nicht unterstützt"},
    ErrorText{-119, QSDM "No more program memory available",
              QSDM_DE "Kein Programmspeicher mehr verfügbar"},
    ErrorText{-120, QSDM "No reader found", QSDM_DE "Kein Reader gefunden"},
    ErrorText{-121, QSDM "The transferred pointer is NULL",
              QSDM_DE "Der übergebene Zeiger ist NULL"},
    ErrorText{-122, QSDM "Unknown reader type", QSDM_DE "Unbekannter Readertyp"},
    ErrorText{-123, QSDM "The Function doesn't support this reader type",
              QSDM_DE "Die Funktion unterstützt diesen Readertyp nicht"},
    ErrorText{-124, QSDM "Unknown table constant", QSDM_DE "Unbekannte Tabellenkonstante"},
    ErrorText{-125, QSDM "Unknown language constant", QSDM_DE "Unbekannte Sprachkonstante"},
    ErrorText{-126, QSDM "The table has the size 0", QSDM_DE "Die Tabelle hat die Größe 0"},
    ErrorText{-127, QSDM "The Sendbuffer is full", QSDM_DE "Der Sendepuffer ist voll"},
    ErrorText{-128, QSDM "Data are not equal", QSDM_DE "Daten sind nicht gleich"},
    ErrorText{-129, QSDM "File open error", QSDM_DE "Fehler beim Öffnen der Datei"},
    ErrorText{-130, QSDM "File save error", QSDM_DE "Fehler beim Sichern der Datei"},
    ErrorText{-131, QSDM "Unknown transponder type", QSDM_DE "Unbekannter Transpondertyp"},
    ErrorText{-132, QSDM "File read error", QSDM_DE "Fehler beim Lesen der Datei"},
    ErrorText{-133, QSDM "File write error", QSDM_DE "Fehler beim Schreiben der Datei"},
    ErrorText{-134, QSDM "Unknown EPC type", QSDM_DE "Unbekannter EPC-Typ"},
    ErrorText{-135, QSDM "Function does not support the active communication driver",
              QSDM_DE "Die Funktion unterstützt den aktiven Kommunikationstreiber nicht"},
    ErrorText{-136, QSDM "Unknown address mode", QSDM_DE "Unbekannter Adressierungsmodus"},
    ErrorText{-137, QSDM "Reader object is already connected with a communication port",
              QSDM_DE "Reader-Objekt ist bereits mit einem Kommunikationsport verbunden"},
    ErrorText{-138, QSDM "Reader object is not connected with a communication port",
              QSDM_DE "Reader-Objekt ist nicht mit einem Kommunikationsport verbunden"},
    ErrorText{-139, QSDM "No module handle found", QSDM_DE "Kein Modul-Handle gefunden"},
    ErrorText{-140, QSDM "The module list is empty", QSDM_DE "Die Modulliste ist leer"},
    ErrorText{-141, QSDM "Module not found in module list",
              QSDM_DE "Modul nicht in der Modulliste gefunden"},
    ErrorText{-142, QSDM "Runtime objects are different",
              QSDM_DE "Laufzeitobjekte sind verschieden"},
    ErrorText{-143, QSDM "IDD of transponder is not an EPC",
              QSDM_DE "IDD des Transponders ist kein EPC"},
    ErrorText{-144, QSDM "Old library version. Function call not possible.",
              QSDM_DE "Alte Bibliotheksversion. Funktionsaufruf nicht möglich."},
    ErrorText{-145, QSDM "Wrong reader type", QSDM_DE "Falscher Readertyp"},
    ErrorText{-146, QSDM "Verification of file content terminates with checksum error",
              QSDM_DE "Prüfung des Dateiinhalts endet mit Prüfsummenfehler"},
    ErrorText{-147, QSDM "The CFG-Block must be first read before write",
              QSDM_DE "Der CFG-Block muss vor dem Schreiben zuerst gelesen werden"},
    ErrorText{-148, QSDM "Function does not support this controller type",
              QSDM_DE "Die Funktion unterstützt diesen Controllertyp nicht"},
    ErrorText{-149, QSDM "Version conflict with one or more dependent libraries",
              QSDM_DE "Versionskonflikt mit einer oder mehreren abhängigen Bibliotheken"},
    ErrorText{-150, QSDM "Connected reader does not support this parameter",
              QSDM_DE "Der angeschlossene Reader unterstützt diesen Parameter nicht"},
    ErrorText{-151, QSDM "Asynchronous task is still running",
              QSDM_DE "Asynchrone Aufgabe läuft noch"},
    ErrorText{-152, QSDM "TagHandler type could not be identified",
              QSDM_DE "TagHandler-Typ konnte nicht ermittelt werden"},
    ErrorText{-153, QSDM "Value of IDD-Length is out of range",
              QSDM_DE "Wert der IDD-Länge liegt außerhalb des Bereichs"},
    ErrorText{-154, QSDM "Value of IDD-Format is out of range",
              QSDM_DE "Wert des IDD-Formats liegt außerhalb des Bereichs"},
    ErrorText{-155, QSDM "Unknown TagHandler type", QSDM_DE "Unbekannter TagHandler-Typ"},
    ErrorText{-156, QSDM "Transponder type is not supported by the selected task",
              QSDM_DE "Transpondertyp wird von der gewählten Aufgabe nicht unterstützt"},
    ErrorText{-157, QSDM "Another Reader object is already connected with this communication port",
              QSDM_DE "Ein anderes Reader-Objekt ist bereits mit diesem Kommunikationsport "
                      "verbunden"},
    ErrorText{-158, QSDM "Inventory with return of UID = EPC + TID, but TID is missing",
              QSDM_DE "Inventory mit Rückgabe von UID = EPC + TID, aber TID fehlt"},
    ErrorText{-159, QSDM "TagHandler not found in the TagList",
              QSDM_DE "TagHandler nicht in der TagList gefunden"},
    ErrorText{-160, QSDM "Wrong protcol response length",
              QSDM_DE "Falsche Länge der Protokollantwort"},
    ErrorText{-200, QSDM_XML "File is not a XML document",
              QSDM_XML_DE "Datei ist kein XML-Dokument"},
    ErrorText{-201, QSDM_XML "File contains no element 'VORN'",
              QSDM_XML_DE "Datei enthält kein Element 'VORN'"},
    ErrorText{-202, QSDM_XML "No sub-element found", QSDM_XML_DE "Kein Unterelement gefunden"},
    ErrorText{-203, QSDM_XML "Element not in the document",
              QSDM_XML_DE "Element nicht im Dokument"},
    ErrorText{-204, QSDM_XML "XML document not well-formed",
              QSDM_XML_DE "XML-Dokument ist nicht wohlgeformt"},
    ErrorText{-205, QSDM_XML "No content of element found",
              QSDM_XML_DE "Kein Inhalt des Elements gefunden"},
    ErrorText{-206, QSDM_XML "No attribute found", QSDM_XML_DE "Kein Attribut gefunden"},
    ErrorText{-207, QSDM_XML "Unvalid document version", QSDM_XML_DE "Ungültige Dokumentversion"},
    ErrorText{-208, QSDM_XML "The Document is for another reader family",
              QSDM_XML_DE "Das Dokument ist für eine andere Readerfamilie"},
    ErrorText{-209, QSDM_XML "The document is not a valid VORN file type", nullptr},
    ErrorText{-210, QSDM_XML "Wrong controller type", QSDM_XML_DE "Falscher Controllertyp"},
    ErrorText{-211, QSDM_XML "Wrong memory bank type", QSDM_XML_DE "Falscher Speicherbanktyp"},
};

#undef QSDM
#undef QSDM_DE
#undef QSDM_XML
#undef QSDM_XML_DE

// The rows in each range: -101 - (-160) + 1 = 60 library texts and -200 - (-211) + 1 = 12 XML
// texts, so with the row for 0 the table has 73 rows.
constexpr int kLibraryTextCount = kQsdmFirstLibraryError - kQsdmLastLibraryError + 1;
constexpr int kXmlTextCount = kXmlFirstDocumentError - kXmlLastDocumentError + 1;

// The table's position of `code`, or -1 when the code has no text.
constexpr int EntryIndexOf(int code) {
    // 0 is the one positive-side code with a row, and it sits at position 0.
    if (code == 0) {
        return 0;
    }
    // The first code of a range is the larger number, so a code belongs to the range when it is at
    // most the first and at least the last. For example, -101 maps to 1 and -160 to 60.
    if (code <= kQsdmFirstLibraryError && code >= kQsdmLastLibraryError) {
        return 1 + (kQsdmFirstLibraryError - code);
    }
    // The XML rows follow the 60 library rows: -200 maps to 1 + 60 + 0 = 61 and -211 to 72.
    if (code <= kXmlFirstDocumentError && code >= kXmlLastDocumentError) {
        return 1 + kLibraryTextCount + (kXmlFirstDocumentError - code);
    }
    // Positive status bytes, the gap -161 to -199 and every code below -211 have no row.
    return -1;
}

// The length must be strictly below the capacity so that the terminating zero also fits, and
// WriteText then never cuts a table text short. A null text passes, because the lookup replaces it
// with the generated text.
constexpr bool FitsTextBuffer(const char* text) {
    return text == nullptr || std::char_traits<char>::length(text) < kQsdmErrorTextCapacity;
}

// Every row must map back to its own position, so a misnumbered or misplaced row fails. The size
// check then catches rows missing at the end, which would otherwise leave each present row in
// place.
constexpr bool EveryEntryIsInItsPlace() {
    for (int i = 0; i < static_cast<int>(kErrorTexts.size()); ++i) {
        const ErrorText& entry = kErrorTexts[i];
        if (EntryIndexOf(entry.code) != i || !FitsTextBuffer(entry.english) ||
            !FitsTextBuffer(entry.german)) {
            return false;
        }
    }
    return kErrorTexts.size() == 1 + kLibraryTextCount + kXmlTextCount;
}
// Checked at compile time, so a row out of order, a missing row or an overlong text stops the
// build instead of returning the wrong text.
static_assert(EveryEntryIsInItsPlace(), "error texts out of order or too long");

// The text is passed through "%s", so a percent sign in a table text would print as it is. The
// buffer must hold kQsdmErrorTextCapacity characters.
void WriteText(char* text, const char* source) {
    std::snprintf(text, kQsdmErrorTextCapacity, "%s", source);
}

// The caller has already settled the language, so only German needs a case of its own. Example:
// code -161 gives "(-161 | 0xFFFFFF5F)", because -161 read as unsigned 32 bits is 0xFFFFFF5F.
void WriteUnknownCodeText(char* text, int language, int code) {
    const char* format = language == kLanguageGerman
                             ? "Fehler in Modul QSDM: Unbekannter Fehlercode (%d | 0x%08X)"
                             : "Error in Module QSDM: unknown error code (%d | 0x%08X)";
    std::snprintf(text, kQsdmErrorTextCapacity, format, code, static_cast<unsigned>(code));
}

}  // namespace

// Writes one text into `text`, which must hold kQsdmErrorTextCapacity characters, and returns 0
// when the table held it or -116 when the generated text was used.
int QSDM_Base::GetErrorTextInLanguage(int language, char* text, int code) {
    // 0 stands for the library's default, which the static_assert above keeps to German or
    // English.
    if (language == 0) {
        language = kDefaultLanguage;
    }
    // Any other constant is answered in English rather than with -125, so a caller never gets an
    // empty buffer because of the language.
    if (language != kLanguageGerman) {
        language = kLanguageEnglish;
    }
    const int index = EntryIndexOf(code);
    const char* source = nullptr;
    // A code without a row leaves `source` null and takes the generated text below.
    if (index >= 0) {
        source =
            language == kLanguageGerman ? kErrorTexts[index].german : kErrorTexts[index].english;
    }
    // This also covers a row that exists but lacks the requested text. For example, language 7
    // with -209 finds a null German text, so it writes the generated German text and returns -116.
    if (source == nullptr) {
        WriteUnknownCodeText(text, language, code);
        return kQsdmErrUnknownErrorCode;
    }
    WriteText(text, source);
    return kQsdmOk;
}

// The lookup's own result is dropped, so an unknown code still returns 0, with the generated text
// in the buffer.
int QSDM_Base::GetErrorText(char* text, int code) {
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    GetErrorTextInLanguage(0, text, code);
    return kQsdmOk;
}
