// A small shared library with three entries of the serial-port library's names, which the
// library-loading tests open instead of the real one.
#include <cstdio>
#include <cstring>

extern "C" {

__attribute__((visibility("default"))) int QSCOM_GetDLLVersion(char* version) {
    std::strcpy(version, "03.04.00");
    return 0;
}

__attribute__((visibility("default"))) int QSCOM_OpenPort(const char* portNumber) {
    return portNumber != nullptr && std::strcmp(portNumber, "1") == 0 ? 1 : -1000;
}

// Code -1099 gets the longest text the port libraries may write (255 characters).
__attribute__((visibility("default"))) int QSCOM_GetErrorText(int code, char* text) {
    if (code == -1099) {
        std::memset(text, 'x', 255);
        text[255] = '\0';
        return 0;
    }
    std::snprintf(text, 64, "test serial library: error %d", code);
    return code == -1098 ? -1001 : 0;
}

}  // extern "C"
