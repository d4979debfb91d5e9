// Test helper: the parameter namespace that setting a reader type leaves in a fresh map.
#pragma once

#include <cstdint>

#include "namespace/namespace_dispatch.h"

inline ParameterNamespace NamespaceOfType(std::uint32_t readerType) {
    ParameterNamespace parameterNamespace;
    BuildNamespaceForReaderType(parameterNamespace, readerType);
    return parameterNamespace;
}
