// For test programs that stand in for calls of the C library: their own definitions come
// first, and pass a call on to the definition that would have been used without them.
// Thread-safety: a pure function.
#pragma once

#include <dlfcn.h>

namespace vorn_test {

template <typename Function>
Function NextDefinition(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace vorn_test
