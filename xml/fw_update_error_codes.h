// Result codes of the firmware update service, -400 to -428, and their texts.
//
// The file readers return -423, -424 and -428 and the parser selection -427; the others
// belong to the update engine and its flash procedures. The enum is unscoped on purpose: the
// codes travel as plain ints.
//
// Thread-safety: constants and a function without state.
#pragma once

enum FirmwareUpdateErrorCode : int {
    FwUpdErrChecksum = -400,
    FwUpdErrWrongControllerType = -401,
    FwUpdErrUnsupportedControllerType = -402,
    FwUpdErrFileCorruption = -403,
    FwUpdErrPackageTooLarge = -404,
    FwUpdErrThreadStart = -405,
    FwUpdErrMissingReaderInfo = -406,
    FwUpdErrFirmwareRequirement = -407,
    FwUpdErrDeviceInfoRequirement = -408,
    FwUpdErrSiliconRevision = -409,
    FwUpdErrActivation = -410,
    FwUpdErrUpload = -411,
    FwUpdErrDeleteFlash = -412,
    FwUpdErrFlash = -413,
    FwUpdErrWaitDeleteFlash = -414,
    FwUpdErrWaitFlash = -415,
    FwUpdErrReset = -416,
    FwUpdErrUserCanceled = -417,
    FwUpdErrPortType = -418,
    FwUpdErrReconnect = -419,
    FwUpdErrEnumeration = -420,
    FwUpdErrFileNotFound = -421,
    FwUpdErrMissingParts = -422,
    FwUpdErrMissingPartition = -423,
    FwUpdErrDuplicatePartition = -424,
    FwUpdErrMultipleBanks = -425,
    FwUpdErrIllegalVersionChange = -426,
    FwUpdErrNotSupported = -427,
    FwUpdErrNewerToolRequired = -428,
};

// The codes -449 to -400 belong to the service; those below -428 have no text of their own.
inline constexpr int kFwUpdFirstErrorCode = FwUpdErrChecksum;
inline constexpr int kFwUpdLastErrorCode = FwUpdErrNewerToolRequired;
inline constexpr int kFwUpdLastReservedCode = -449;

// FirmwareUpdateErrorText writes at most this many characters, terminator included.
inline constexpr int kFwUpdErrorTextCapacity = 128;

// Writes the text of `code` into `text` (at least kFwUpdErrorTextCapacity characters):
// "OK" for 0 and the code's text for -428 to -400, result 0; for -449 to -429 the
// unknown-code text, result -116; any other code leaves `text` alone, result -116. A null
// `text` gives -121.
int FirmwareUpdateErrorText(char* text, int code);
