// A small shared library with two entries of the serial-port library's names, which the
// library-loading tests open instead of the real one.
#include <cstring>

extern "C" {

__attribute__((visibility("default"))) int QSCOM_GetDLLVersion(char* version) {
    std::strcpy(version, "03.04.00");
    return 0;
}

__attribute__((visibility("default"))) int QSCOM_OpenPort(const char* portNumber) {
    return portNumber != nullptr && std::strcmp(portNumber, "1") == 0 ? 1 : -1000;
}

}  // extern "C"
