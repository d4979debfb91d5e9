/* Function-unit library (libqsfu.so): of it the program reads only the version.
 * Thread-safety: safe from any thread.
 */
#ifndef VORN_READER_QSFU_H
#define VORN_READER_QSFU_H

#include "reader/qs_api.h"

#define QSFU_MAX_TEXT 256

QS_BEGIN_DECLS

QS_API void QSFU_GetDLLVersion(char* version); /* "02.02.00" */

QS_END_DECLS

#endif
