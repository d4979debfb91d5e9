// ParameterNamespace: the reader object's map from a dotted configuration parameter name
// (such as "AirInterface.TimeLimit") to the AccessConstant text that locates its value in the
// reader configuration memory. Setting a reader type refills it from that type's built-in
// table (namespace/); the reader's named get and set resolve names through it.
//
// Keys are ordered byte by byte (std::string compares its characters as unsigned bytes), a
// name that is a prefix of another first. std::less<> lets a lookup take a std::string_view
// or a C string without building a std::string. An insert keeps the value already stored
// under a name (try_emplace / emplace).
//
// Not thread-safe: it belongs to one reader object, which one thread uses at a time.
#pragma once

#include <functional>
#include <map>
#include <string>

using ParameterNamespace = std::map<std::string, std::string, std::less<>>;
