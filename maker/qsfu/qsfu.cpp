// Entry points of the function-unit library (reader/qsfu.h): only its version is read.
#include "reader/qsfu.h"

#include "maker/common/text.h"

extern "C" void QSFU_GetDLLVersion(char* version) {
    maker::CopyText(version, QSFU_MAX_TEXT, "02.02.00");
}
