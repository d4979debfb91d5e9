// The makers of the reader file modules that the reader object works with: the reader
// configuration file and the reader profile file of this folder. The owner of a reader
// object hands them over when it makes one:
//     QSDM_VRXReaderModule reader(XmlReaderFileKinds());
//
// Thread-safety: pure function.
#pragma once

#include "datamodel/reader_file_module.h"

ReaderFileKinds XmlReaderFileKinds();
