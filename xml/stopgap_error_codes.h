// Stopgap: the result codes the XML engine returns, until the data model's error-code header
// is available on this branch. Same names and values as that header; removed once it lands.
//
// Thread-safety: constants only.
#pragma once

enum QsdmError : int {
    kQsdmOk = 0,
    kQsdmErrArrayBoundary = -104,
    kQsdmErrParameterOutOfRange = -106,
    kQsdmErrStringLength = -107,
    kQsdmErrNoProtocolData = -109,
    kQsdmErrNotSupported = -118,
    kQsdmErrOutOfMemory = -119,
    kQsdmErrNullPointer = -121,
    kQsdmErrFileOpen = -129,
    kQsdmErrFileRead = -132,
    kQsdmErrFileWrite = -133,
};

enum XmlDocumentErrorCode : int {
    kXmlErrNotXmlDocument = -200,
    kXmlErrNoRootElement = -201,
    kXmlErrElementMissing = -203,
    kXmlErrNotWellFormed = -204,
    kXmlErrNoAttribute = -206,
    kXmlErrDocumentVersion = -207,
    kXmlErrFileType = -209,
};
