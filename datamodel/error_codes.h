// Result codes of the reader class library.
//
// Every operation of the class library, the XML documents and the update engine returns an
// int: 0 for success, a positive status byte that a reader answered, or one of the negative
// codes below. The class library owns -101 to -160 (QsdmError) and the XML documents -200 to
// -211 (XmlDocumentErrorCode); their texts come from QSDM_Base::GetErrorText. The maker's
// libraries and the firmware update service own further ranges and their own texts.
//
// Both enums are unscoped on purpose: the codes travel as plain ints and must convert
// implicitly wherever a result is returned or compared.
//
// Thread-safety: constants only.
#pragma once

enum QsdmError : int {
    kQsdmOk = 0,
    kQsdmErrBlockSize = -101,
    kQsdmErrBitBoundary = -102,
    kQsdmErrByteBoundary = -103,
    kQsdmErrArrayBoundary = -104,
    kQsdmErrBufferTooShort = -105,
    kQsdmErrParameterOutOfRange = -106,
    // The text speaks of a string that is too long; the code also answers an empty one.
    kQsdmErrStringLength = -107,
    kQsdmErrOddLength = -108,
    kQsdmErrNoProtocolData = -109,
    kQsdmErrNoReaderHandle = -110,
    kQsdmErrNoPortHandle = -111,
    kQsdmErrUnknownControlByte = -112,
    kQsdmErrUnknownMemoryId = -113,
    kQsdmErrUnknownPollMode = -114,
    kQsdmErrNoTableData = -115,
    kQsdmErrUnknownErrorCode = -116,
    kQsdmErrUnknownIsoHostCommand = -117,
    kQsdmErrNotSupported = -118,
    kQsdmErrOutOfMemory = -119,
    kQsdmErrNoReaderFound = -120,
    kQsdmErrNullPointer = -121,
    kQsdmErrUnknownReaderType = -122,
    kQsdmErrReaderTypeNotSupported = -123,
    kQsdmErrUnknownTable = -124,
    kQsdmErrUnknownLanguage = -125,
    kQsdmErrTableSizeZero = -126,
    kQsdmErrSendBufferFull = -127,
    kQsdmErrDataNotEqual = -128,
    kQsdmErrFileOpen = -129,
    kQsdmErrFileSave = -130,
    kQsdmErrUnknownTransponderType = -131,
    kQsdmErrFileRead = -132,
    kQsdmErrFileWrite = -133,
    kQsdmErrUnknownEpcType = -134,
    kQsdmErrDriverNotSupported = -135,
    kQsdmErrUnknownAddressMode = -136,
    kQsdmErrAlreadyConnected = -137,
    kQsdmErrNotConnected = -138,
    kQsdmErrNoModuleHandle = -139,
    kQsdmErrModuleListEmpty = -140,
    kQsdmErrModuleNotFound = -141,
    kQsdmErrRuntimeObjectsDiffer = -142,
    kQsdmErrIddNotEpc = -143,
    kQsdmErrOldLibraryVersion = -144,
    kQsdmErrWrongReaderType = -145,
    kQsdmErrChecksum = -146,
    kQsdmErrConfigBlockNotRead = -147,
    kQsdmErrControllerTypeNotSupported = -148,
    kQsdmErrLibraryVersionConflict = -149,
    kQsdmErrParameterNotSupported = -150,
    kQsdmErrTaskRunning = -151,
    kQsdmErrTagHandlerUnidentified = -152,
    kQsdmErrIddLengthRange = -153,
    kQsdmErrIddFormatRange = -154,
    kQsdmErrUnknownTagHandler = -155,
    kQsdmErrTransponderTypeNotSupported = -156,
    kQsdmErrPortInUse = -157,
    kQsdmErrTidMissing = -158,
    kQsdmErrTagHandlerNotFound = -159,
    kQsdmErrResponseLength = -160,
};

enum XmlDocumentErrorCode : int {
    kXmlErrNotXmlDocument = -200,
    kXmlErrNoRootElement = -201,
    kXmlErrNoSubElement = -202,
    kXmlErrElementMissing = -203,
    kXmlErrNotWellFormed = -204,
    kXmlErrNoElementContent = -205,
    kXmlErrNoAttribute = -206,
    kXmlErrDocumentVersion = -207,
    kXmlErrReaderFamily = -208,
    kXmlErrFileType = -209,
    kXmlErrControllerType = -210,
    kXmlErrMemoryBankType = -211,
};

// The first and last code of each range whose texts the class library holds.
inline constexpr int kQsdmFirstLibraryError = kQsdmErrBlockSize;
inline constexpr int kQsdmLastLibraryError = kQsdmErrResponseLength;
inline constexpr int kXmlFirstDocumentError = kXmlErrNotXmlDocument;
inline constexpr int kXmlLastDocumentError = kXmlErrMemoryBankType;
